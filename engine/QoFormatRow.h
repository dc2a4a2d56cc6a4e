#pragma once
// The shape every family uses for formats that differ only in numbers (sizes, offsets,
// load addresses, extensions), and the one way engines give the usual Detect answers.
//
// A family writes one engine class that decodes any row of its table, a constexpr row per
// format, and one line per registered class:
//
//   struct TQoFooFormat { const char* ClassName; std::size_t Size; TQoExtensions Extensions; };
//   class TQoFooScreenEngine : public TQoSourceEngine {
//     QO_ROW_FAMILY(TQoFooScreenEngine, TQoFooFormat);
//   };
//   QO_ROW_ENGINE(TQoFooPicEngine, TQoFooScreenEngine, TQoFooFormat, 8000, ".pic .pi");
//
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/QoLoadSource.h"
#include "engine/QoSourceEngine.h"

// What a format asks of a file before it is rated. Every field left at its default asks
// nothing; rules are written with designated initialisers:
//   QoDetect(source, {.Size = 6912, .Extensions = ".scr"})
//   QoDetect(source, {.MinSize = 34, .Signature = "FORM", .Extensions = ".iff"})
struct TQoDetectRule {
  std::size_t Size = 0;          // the exact size the file must have; 0 asks nothing
  std::size_t MinSize = 0;       // the size the file must at least have
  std::size_t MaxSize = 0;       // the size the file may at most have; 0 asks nothing
  std::string_view Signature{};  // bytes the file must hold at SignatureOffset
  std::size_t SignatureOffset = 0;
  bool Signed = false;         // the caller has checked a signature of its own
  bool SizeFlag = true;        // whether a passed size or structure test is part of the answer
  bool ExtensionOnly = false;  // declined unless the extension is one of Extensions
  TQoExtensions Extensions{};
};

// How the source's name names a format of these extensions: kQoDetectExtension when its
// extension is one of them; kQoDetectExtension | kQoDetectInnerExtension when its
// extension is a generic one (".bin", as disc-image tools name files of a type they do
// not know) and the extension before it is one of them ("PENGUIN.DHGR.BIN"), or when both
// are; 0 otherwise.
uint8_t QoExtensionFlags(const TQoLoadSource& source, const TQoExtensions& extensions);

// The flag byte of the load pipeline for rule over source: 0 when a size or signature
// test fails; otherwise kQoDetectSize (unless the rule says not), kQoDetectSignature for a
// signature, and the extension flags of QoExtensionFlags.
uint8_t QoDetect(const TQoLoadSource& source, const TQoDetectRule& rule);

// The answer for a format told by a header record that checks itself: 0 unless
// Header::Read finds a valid one at the start of the file, else rule's answer with the
// signature bit set.
template <class Header>
uint8_t QoDetectByHeader(const TQoLoadSource& source, TQoDetectRule rule) {
  Header header;
  if (!header.Read(source.Bytes())) return 0;
  rule.Signed = true;
  return QoDetect(source, rule);
}

// What every row says of its registered class: the class name, and the catalogue's format
// name and extensions (the first is the default extension). A row leaves FormatName null,
// or Extensions empty, where its family's engine class states them for every row.
struct TQoRowFacts {
  const char* ClassName;
  const char* FormatName;
  TQoExtensions Extensions;
};

namespace qo {

// Calls f with every extension of the lists that Members give in each row of Rows (the
// rows themselves when no member is named), row by row.
template <const auto& Rows, auto... Members, class F>
constexpr void ForEachRowExtension(F f) {
  const auto each = [&](TQoExtensions list) {
    std::string_view rest = list.List();
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      f(rest.substr(0, space));
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
  };
  for (const auto& row : Rows) {
    if constexpr (sizeof...(Members) == 0) {
      each(TQoExtensions(row));
    } else {
      (each(TQoExtensions(row.*Members)), ...);
    }
  }
}

template <const auto& Rows, auto... Members>
constexpr std::size_t ExtensionUnionCapacity() {
  std::size_t capacity = 1;
  ForEachRowExtension<Rows, Members...>(
      [&](std::string_view item) { capacity += item.size() + 1; });
  return capacity;
}

template <const auto& Rows, auto... Members>
constexpr auto ExtensionUnionText() {
  std::array<char, ExtensionUnionCapacity<Rows, Members...>()> text{};
  std::size_t used = 0;
  ForEachRowExtension<Rows, Members...>([&](std::string_view item) {
    if (item.empty() || TQoExtensions(std::string_view(text.data(), used)).Has(item)) return;
    if (used > 0) text[used++] = ' ';
    for (char c : item) text[used++] = c;
  });
  return text;
}

}  // namespace qo

// The extensions of a class whose rows (sizes, layouts, modes) each have a list of their
// own: every extension of the lists, once, in the order of the rows, so that the first
// row's first is the default. Detect keeps using the rows' lists; the class declares
//   static constexpr TQoExtensions Extensions = kQoExtensionUnion<kRows, &TRow::Extensions>;
template <const auto& Rows, auto... Members>
inline constexpr auto kQoExtensionUnionText = qo::ExtensionUnionText<Rows, Members...>();
template <const auto& Rows, auto... Members>
inline constexpr TQoExtensions kQoExtensionUnion{
    std::string_view(kQoExtensionUnionText<Rows, Members...>.data())};

// An engine class made of one row of a family's table. Base decodes every row of its
// table; it offers
//   static uint8_t Detect(TQoLoadSource& source, const Row& row);
//   Base(TQoLoadSource& source, const Row& row);   // passes row.ClassName on
// and the row names the registered class in its ClassName. The row carries the class's
// catalogue entry too: its FormatName and Extensions (the list its Detect uses), and its
// ToldBy (a field, or a function of the row's other fields) where the rows of the table
// are not all told the same way (otherwise Base declares it).
template <class Base, const auto& Row>
class TQoRowEngine : public Base {
 public:
  static constexpr const char* ClassName = Row.ClassName;
  static constexpr const char* FormatName = [] {
    if constexpr (requires { Row.FormatName; }) {
      if (Row.FormatName != nullptr) return Row.FormatName;
    }
    if constexpr (requires { Base::FormatName; }) {
      return Base::FormatName;
    } else {
      return "";
    }
  }();
  static constexpr TQoExtensions Extensions = [] {
    if constexpr (requires { Row.Extensions; }) {
      if (!TQoExtensions(Row.Extensions).List().empty()) return TQoExtensions(Row.Extensions);
    }
    if constexpr (requires { Base::Extensions; }) {
      return Base::Extensions;
    } else {
      return TQoExtensions();
    }
  }();
  static constexpr TQoToldBy ToldBy = [] {
    if constexpr (requires { Row.ToldBy(); }) {
      return Row.ToldBy();
    } else if constexpr (requires { TQoToldBy(Row.ToldBy); }) {
      return Row.ToldBy;
    } else if constexpr (requires { Base::ToldBy; }) {
      return Base::ToldBy;
    } else {
      return tbUnknown;
    }
  }();
  static uint8_t Detect(TQoLoadSource& source) { return Base::Detect(source, Row); }
  explicit TQoRowEngine(TQoLoadSource& source) : Base(source, Row) {}
};

// Declares the registered class Class as a row of type RowType (a TQoRowFacts) decoded by
// Family: the class name is written once, naming the alias and filling the row's
// ClassName; the format name and extensions follow (nullptr and {} where Family states
// them), then the row's own fields. The row itself is qo::rows::Class, for code that reads
// a row's numbers.
#define QO_ROW_ENGINE(Class, Family, RowType, Format, ExtensionList, ...)       \
  namespace qo::rows {                                                          \
  inline constexpr RowType Class{{#Class, Format, ExtensionList}, __VA_ARGS__}; \
  }                                                                             \
  using Class = TQoRowEngine<Family, qo::rows::Class>

// Opens the body of the engine class that decodes every row of type RowType: the Detect
// and the constructor that take the row, and Decode, public. A family whose base decodes
// (the class only tells its rows apart, or sets the base up) opens with
// QO_ROW_FAMILY_DECODED_BY_BASE instead, which leaves Decode out.
#define QO_ROW_FAMILY_DECODED_BY_BASE(Class, RowType)               \
 public:                                                            \
  static uint8_t Detect(TQoLoadSource& source, const RowType& row); \
  Class(TQoLoadSource& source, const RowType& row)
#define QO_ROW_FAMILY(Class, RowType)            \
  QO_ROW_FAMILY_DECODED_BY_BASE(Class, RowType); \
  std::unique_ptr<TQoBitmap> Decode() override
