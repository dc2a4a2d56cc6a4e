#pragma once
// UTF-16 text from the host (Total Commander's wide functions, the shell's stream names)
// to the core's UTF-8. Portable: the Lister plug-in is built for Linux hosts too, where
// the host's 16-bit units arrive as char16_t.

#include <cstdint>
#include <string>

// NUL-terminated UTF-16 (16-bit units) to UTF-8; an unpaired surrogate becomes U+FFFD.
template <class Unit>
std::string QoUtf8OfUtf16(const Unit* text) {
  static_assert(sizeof(Unit) == 2, "UTF-16 units");
  std::string utf8;
  if (!text) return utf8;
  for (std::size_t i = 0; text[i]; ++i) {
    uint32_t c = static_cast<uint16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF) {
      const auto low = static_cast<uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}
