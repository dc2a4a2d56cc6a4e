/*
 * Finds the ZX Spectrum screen inside tape images, emulator snapshots and input recordings, and
 * shows it through a screen engine run as a sub-engine. Each format has a finder that walks the
 * file's blocks, chunks or pages and returns a TQoZxScreenFind that either points at bytes inside
 * the file or owns an unpacked copy. Detect runs the finder to accept a file, and the constructor
 * runs it again on Bytes() before WrapScreen builds an in-memory source around the result. TAP
 * tapes choose the screen engine class by detecting each data block against a private registry;
 * RZX recordings unpack their first embedded snapshot and hand it whole to the Z80 or SNA engine.
 */
#include "platforms/ZxSpectrum/QoOpenPlatformZxSpectrumSnapshots.h"

#include <algorithm>
#include <cctype>

#include "base/QoErrors.h"
#include "engine/QoInflate.h"
#include "platforms/ZxSpectrum/QoOpenPlatformZxSpectrum.h"

namespace {

constexpr std::size_t kScreen = kZxScreenBytes;
// One 16 KiB memory page: the buffer an SZX page is inflated into, and the Z80 page length that
// means "stored unpacked".
constexpr std::size_t kPage = 16384;
// A tape or TZX block holding exactly a screen: flag byte, 6,912 bytes, checksum.
constexpr std::size_t kScreenBlock = kScreen + 2;

// Points into the file without copying; Found stays false when fewer than size bytes remain at
// offset.
TQoZxScreenFind InFile(TQoByteView bytes, std::size_t offset, std::size_t size = kScreen) {
  TQoZxScreenFind found;
  if (!bytes.Has(offset, size)) return found;
  found.Found = true;
  found.InFile = bytes.Sub(offset, size);
  return found;
}

// The class every finder-based snapshot engine wraps its screen with; only the TAP engine picks
// its class per block.
const TQoEngineClass kColorScreen = QoEngineClassOf<TQoZxSpectrumColorEngine>();

}  // namespace

const TQoEngineRegistry& QoZxScreenRegistry() {
  // Built once on first use, and holding only the monochrome and colour screen engines, so a tape
  // block is judged only as a screen.
  static const TQoEngineRegistry registry = [] {
    TQoEngineRegistry r;
    r.RegisterEngine(QoEngineClassOf<TQoZxSpectrumBWEngine>());
    r.RegisterEngine(QoEngineClassOf<TQoZxSpectrumColorEngine>());
    return r;
  }();
  return registry;
}

void TQoBaseZxSpectrumSnapshotEngine::WrapScreen(TQoZxScreenFind found,
                                                 const TQoEngineClass& screenClass) {
  // Detect has already run the same finder, so a miss here means detection and construction saw
  // different results.
  if (!found.Found) qo::RaiseInternalError();
  std::unique_ptr<TQoMemoryLoadSource> screen;
  // An unpacked buffer is moved into the source; otherwise the source reads the 6,912 (or 6,144)
  // bytes in the file's own storage.
  if (!found.Unpacked.empty()) {
    screen = std::make_unique<TQoMemoryLoadSource>("screen.scr", std::move(found.Unpacked));
  } else {
    screen = std::make_unique<TQoMemoryLoadSource>(
        "screen.scr", found.InFile.Data(), static_cast<int32_t>(found.InFile.Size()), false);
  }
  std::unique_ptr<TQoSourceEngine> engine = screenClass.Create(*screen);
  // The memory source and the engine created on it are handed over together to SetSubEngine.
  SetSubEngine(std::move(screen), std::move(engine));
}

// Example: "ED ED 05 AA" writes five 0xAA bytes, while "ED 01" writes 0xED and 0x01 as they are. A
// run with count 0 writes nothing, and input left over once out is full is ignored.
bool QoUnpackZ80Block(TQoByteView packed, uint8_t* out, std::size_t size) {
  TQoByteCursor in(packed);
  std::size_t n = 0;
  uint8_t b = 0;
  while (n < size) {
    if (!in.TryNext(b)) return false;
    if (b != 0xED) {
      out[n++] = b;
      continue;
    }
    uint8_t next = 0;
    if (!in.TryNext(next)) return false;
    // A lone 0xED is a literal, and so is the byte after it, which is never taken as the start of
    // a run, so "ED 00 ED ED 02 11" gives ED 00 11 11.
    if (next != 0xED) {
      out[n++] = 0xED;
      // With one byte of room left, the second literal is dropped rather than written past the
      // end.
      if (n < size) out[n++] = next;
      continue;
    }
    uint8_t count = 0, value = 0;
    if (!in.TryNext(count) || !in.TryNext(value)) return false;
    // Clipped to the room left, so a run that overshoots fills out exactly and ends the loop.
    const std::size_t run = std::min<std::size_t>(count, size - n);
    std::fill_n(out + n, run, value);
    n += run;
  }
  return true;
}

// TAP: blocks of a length word, a flag byte, data and an XOR checksum.

namespace {

// Class keeps its default value unless a registry class carries the detected engine's name.
struct TQoTapeScreen {
  TQoZxScreenFind Find;
  TQoEngineClass Class;
};

// Walks length-prefixed blocks from the start and stops at the first block that is shorter than 2
// bytes, overruns the file, fails its XOR checksum (over every byte but the last, flag included)
// or has a flag other than 0 or 255. The first data block that a screen engine accepts wins;
// header blocks are stepped over.
TQoTapeScreen FindTapeScreen(TQoByteView bytes) {
  TQoTapeScreen result;
  std::size_t pos = 0;
  while (bytes.Has(pos, 2)) {
    const std::size_t n = bytes.LE16(pos);
    if (n < 2 || !bytes.Has(pos + 2, n)) break;
    const TQoByteView block = bytes.Sub(pos + 2, n);
    uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) sum ^= block.U8(i);
    if (sum != block.U8(n - 1)) break;
    const uint8_t flag = block.U8(0);
    if (flag != 0 && flag != 255) break;
    // n >= 3 leaves at least one byte once the flag and checksum are cut off; a 6,914-byte block
    // gives 6,912 bytes of data.
    if (flag == 255 && n >= 3) {
      const TQoByteView data = block.Sub(1, n - 2);
      TQoMemoryLoadSource probe("screen.scr", data.Data(), static_cast<int32_t>(data.Size()),
                                false);
      // The tape says where the screen is; its picture is not judged again.
      auto engines = DetectEngines(probe, QoZxScreenRegistry(), {.Judge = false});
      if (engines && engines->Count() > 0) {
        // The first engine of the detection result is taken as the best, and its class object is
        // recovered by name from the registry.
        const std::string& best = engines->GetEngine(0)->EngineClass;
        for (const TQoEngineClass& c : QoZxScreenRegistry().Classes()) {
          if (best == c.Name) result.Class = c;
        }
        result.Find.Found = true;
        result.Find.InFile = data;
        return result;
      }
    }
    // Skips the 2-byte length word and the block it counts.
    pos += 2 + n;
  }
  return result;
}

}  // namespace

uint8_t TQoZxSpectrumTAPEngine::Detect(TQoLoadSource& source) {
  const uint8_t flags =
      QoDetect(source, {.Signed = true, .ExtensionOnly = true, .Extensions = Extensions});
  // The && stops the tape from being scanned unless the name check has already passed.
  return flags && FindTapeScreen(source.Bytes()).Find.Found ? flags : 0;
}

TQoZxSpectrumTAPEngine::TQoZxSpectrumTAPEngine(TQoLoadSource& source)
    : TQoBaseZxSpectrumSnapshotEngine(source, ClassName) {
  // The tape is scanned again in the constructor because Detect keeps nothing.
  TQoTapeScreen screen = FindTapeScreen(Bytes());
  WrapScreen(std::move(screen.Find), screen.Class);
  DefaultExtension = std::string(Extensions.First());
}

// TZX: a signature and blocks of many kinds; the first standard or turbo data block of a
// screen's length holds it.

namespace {

// Little-endian 24-bit value; the caller has checked that the three bytes exist.
uint32_t LE24(TQoByteView bytes, std::size_t at) {
  return bytes.U8(at) | static_cast<uint32_t>(bytes.U8(at + 1)) << 8 |
         static_cast<uint32_t>(bytes.U8(at + 2)) << 16;
}

}  // namespace

TQoZxScreenFind QoFindTzxScreen(TQoByteView bytes) {
  // The 10-byte header needs "ZXTape!" and a 0x1A or 0 byte at 7; bytes 8 and 9 are not read.
  if (bytes.Size() <= 10 || !bytes.Matches(0, "ZXTape!") ||
      (bytes.U8(7) != 0x1A && bytes.U8(7) != 0)) {
    return {};
  }
  std::size_t pos = 10;
  // Moves past a head of `head` bytes and a body of `length` more; false when the data
  // ends first.
  auto skip = [&](std::size_t head, std::size_t length) {
    if (!bytes.Has(pos, head) || !bytes.Has(pos + head, length)) return false;
    pos += head + length;
    return true;
  };
  while (pos < bytes.Size()) {
    const uint8_t id = bytes.U8(pos++);
    bool ok = true;
    switch (id) {
      case 0x10:
      case 0x11: {
        // Block 0x10 has a 4-byte head with its length word at offset 2; block 0x11 has an 18-byte
        // head with a 24-bit length at offset 15.
        const std::size_t head = id == 0x10 ? 4 : 18;
        if (!bytes.Has(pos, head)) return {};
        const std::size_t length = id == 0x10 ? bytes.LE16(pos + 2) : LE24(bytes, pos + 15);
        // The screen follows the block's flag byte: a 0x10 block at pos p with length 6,914 gives
        // the screen at p + 5.
        if (length == kScreenBlock) return InFile(bytes, pos + head + 1);
        ok = skip(head, length);
        break;
      }
      case 0x12:
        ok = skip(4, 0);
        break;
      case 0x13:
        // Where the head holds a count of fixed-size items, the body is the count times the item
        // size: a count of 5 for block 0x13 skips 1 + 10 bytes.
        ok = bytes.Has(pos, 1) && skip(1, 2u * bytes.U8(pos));
        break;
      case 0x14:
        ok = bytes.Has(pos, 10) && skip(10, LE24(bytes, pos + 7));
        break;
      case 0x15:
        ok = bytes.Has(pos, 8) && skip(8, LE24(bytes, pos + 5));
        break;
      case 0x16:
      case 0x17:
      case 0x18:
      case 0x19:
      case 0x2A:
      case 0x2B:
        ok = bytes.Has(pos, 4) && skip(4, bytes.LE32(pos));
        break;
      case 0x20:
      case 0x23:
      case 0x24:
        ok = skip(2, 0);
        break;
      // These blocks have nothing after their id byte.
      case 0x22:
      case 0x25:
      case 0x27:
        break;
      case 0x26:
        ok = bytes.Has(pos, 2) && skip(2, 2u * bytes.LE16(pos));
        break;
      case 0x28:
      case 0x32:
        ok = bytes.Has(pos, 2) && skip(2, bytes.LE16(pos));
        break;
      case 0x21:
      case 0x30:
        ok = bytes.Has(pos, 1) && skip(1, bytes.U8(pos));
        break;
      case 0x31:
        ok = bytes.Has(pos, 2) && skip(2, bytes.U8(pos + 1));
        break;
      case 0x33:
        ok = bytes.Has(pos, 1) && skip(1, 3u * bytes.U8(pos));
        break;
      case 0x35:
        ok = bytes.Has(pos, 20) && skip(20, bytes.LE32(pos + 16));
        break;
      case 0x5A:
        ok = skip(9, 0);
        break;
      // The length of an unknown block cannot be told, so the walk stops here.
      default:
        ok = false;
    }
    // A block that overruns the file ends the search with nothing found.
    if (!ok) break;
  }
  return {};
}

// SZX: chunks; the screen page is a RAMP chunk, stored or deflated.

TQoZxScreenFind QoFindSzxScreen(TQoByteView bytes) {
  // After an 8-byte header come chunks of a 4-byte id, a 32-bit length and a body. The screen page
  // is 5 unless an SPCR chunk with bit 3 of its second byte set comes first and switches it to 7,
  // so the order of the chunks matters. A RAMP body holds a flags word (bit 0 set means deflated),
  // the page number, and then the data.
  if (bytes.Size() <= 8 || !bytes.Matches(0, "ZXST")) return {};
  std::size_t pos = 8;
  uint8_t screenPage = 5;
  while (bytes.Has(pos, 8)) {
    const std::size_t size = bytes.LE32(pos + 4);
    const std::size_t body = pos + 8;
    if (!bytes.Has(body, size)) break;
    if (bytes.Matches(pos, "SPCR") && size >= 4 && (bytes.U8(body + 1) & 0x08)) screenPage = 7;
    if (bytes.Matches(pos, "RAMP") && size > 2 && bytes.U8(body + 2) == screenPage) {
      const TQoByteView data = bytes.Sub(body + 3, size - 3);
      // A stored page must hold at least the 6,912 screen bytes at its start, or nothing is found.
      if (!(bytes.LE16(body) & 1)) return InFile(data, 0);
      // A whole 16 KiB page deflated; the screen is its start.
      TQoZxScreenFind found;
      std::vector<uint8_t> page(kPage);
      std::size_t produced = 0;
      // Fails when inflation fails or yields fewer than 6,912 bytes; the page is then trimmed to
      // the screen alone.
      if (!QoInflate(data.Data(), data.Size(), page.data(), page.size(), produced) ||
          produced < kScreen) {
        return {};
      }
      page.resize(kScreen);
      found.Found = true;
      found.Unpacked = std::move(page);
      return found;
    }
    pos = body + size;
  }
  return {};
}

// SP: a 38-byte header and the memory from 0x4000.

TQoZxScreenFind QoFindSpScreen(TQoByteView bytes) {
  // Accepts only a length word of 0x4000 or 0xC000, a start of 0x4000, zero at 32-33 and 35, and a
  // size of exactly length + 38 bytes (49,190 for 0xC000). Because memory starts at 0x4000, the
  // screen starts right after the header.
  if (bytes.Size() < 38 || !bytes.Matches(0, "SP")) return {};
  const uint16_t length = bytes.LE16(2);
  if ((length != 0x4000 && length != 0xC000) || bytes.LE16(4) != 0x4000 || bytes.LE16(32) != 0 ||
      bytes.U8(35) != 0 || bytes.Size() != length + 38u) {
    return {};
  }
  return InFile(bytes, 38);
}

// SNA: a 27-byte register block and the memory from 0x4000.

TQoZxScreenFind QoFindSnaScreen(TQoByteView bytes) {
  const std::size_t size = bytes.Size();
  // 49,179 is the 27-byte header plus 49,152 bytes of memory; in every accepted size the screen
  // starts at offset 27. Only the size is checked here.
  if (size != 49179 && size != 131103 && size != 147487) return {};
  return InFile(bytes, 27);
}

// Z80: versions 1 to 3, memory stored whole or in pages, packed or not.

namespace {

// Decodes only the first 6,912 bytes of the block, the screen at the start of memory or of the
// page.
TQoZxScreenFind Unpack(TQoByteView packed) {
  TQoZxScreenFind found;
  std::vector<uint8_t> screen(kScreen);
  if (!QoUnpackZ80Block(packed, screen.data(), screen.size())) return found;
  found.Found = true;
  found.Unpacked = std::move(screen);
  return found;
}

}  // namespace

TQoZxScreenFind QoFindZ80Screen(TQoByteView bytes) {
  if (bytes.Size() <= 30) return {};
  // A flags byte of 255 is read as 1; bit 5 marks a packed version 1 dump.
  const uint8_t flags = bytes.U8(12) == 255 ? 1 : bytes.U8(12);
  // A nonzero word at offset 6 marks version 1; versions 2 and 3 leave it zero and add an extra
  // header.
  if (bytes.LE16(6) != 0) {
    // Version 1: one 48K dump after the header.
    return (flags & 0x20) ? Unpack(bytes.From(30)) : InFile(bytes, 30);
  }
  // The extra header's length is at 30 and its body starts at 32; the hardware byte is at 34. When
  // the header is shorter than 23 bytes or overruns the file, page 8 is looked for, but the pages
  // are still read from 32 + extra.
  const std::size_t extra = bytes.LE16(30);
  uint8_t wanted = 8;
  if (extra >= 23 && bytes.Has(32, extra)) {
    const uint8_t hardware = bytes.U8(34);
    const bool is128 = (hardware == 3 && (extra == 23 || (bytes.U8(37) & 0x80))) ||
                       (hardware >= 4 && hardware <= 16);
    if (is128 && (bytes.U8(35) & 0x08)) wanted = 10;  // the shadow screen is shown
  }
  std::size_t pos = 32 + extra;
  while (bytes.Has(pos, 3)) {
    const std::size_t stored = bytes.LE16(pos);
    // A stored length of 0xFFFF means 16,384 bytes unpacked; a page of exactly 16,384 bytes is
    // taken as unpacked either way.
    const std::size_t length = stored == 0xFFFF ? kPage : stored;
    const uint8_t page = bytes.U8(pos + 2);
    if (!bytes.Has(pos + 3, length)) return {};
    if (page == wanted) {
      const TQoByteView data = bytes.Sub(pos + 3, length);
      return length == kPage ? InFile(data, 0) : Unpack(data);
    }
    pos += 3 + length;
  }
  return {};
}

// The snapshots and tapes whose screen a function finds.

uint8_t TQoZxSpectrumSnapshotEngine::Detect(TQoLoadSource& source,
                                            const TQoZxSnapshotFormat& format) {
  // The finder runs first, and the name and signature check only runs when a screen was found.
  if (!format.Find(source.Bytes()).Found) return 0;
  return QoDetect(
      source, {.Signed = true, .ExtensionOnly = format.NameOnly, .Extensions = format.Extensions});
}

TQoZxSpectrumSnapshotEngine::TQoZxSpectrumSnapshotEngine(TQoLoadSource& source,
                                                         const TQoZxSnapshotFormat& format)
    : TQoBaseZxSpectrumSnapshotEngine(source, format.ClassName) {
  WrapScreen(format.Find(Bytes()), kColorScreen);
  // A .slt file keeps .slt as its default, while any name outside the list falls back to the first
  // extension.
  DefaultExtension = format.Extensions.Has(source.Extension)
                         ? source.Extension
                         : std::string(format.Extensions.First());
}

// RZX: an input recording; its first embedded snapshot holds the screen.

namespace {

struct TQoRzxSnapshot {
  bool Found = false;
  std::string Extension;  // ".z80" or ".sna"
  std::vector<uint8_t> Data;
};

// After a 10-byte header come blocks of an id byte and a 32-bit length that counts the 5-byte
// head. Only the first 0x30 snapshot block is tried: its flags are at the body's start, a
// NUL-ended extension of up to 4 characters at +4, the unpacked size at +8 and the data at +12. A
// set flag bit 0 gives nothing found, and bit 1 marks deflated data.
TQoRzxSnapshot FindRzxSnapshot(TQoByteView bytes) {
  TQoRzxSnapshot result;
  if (bytes.Size() <= 10 || !bytes.Matches(0, "RZX!")) return result;
  std::size_t pos = 10;
  while (bytes.Has(pos, 5)) {
    const uint8_t id = bytes.U8(pos);
    const std::size_t length = bytes.LE32(pos + 1);
    // A length under 5 would leave pos where it is and loop forever, so it ends the search.
    if (length < 5 || !bytes.Has(pos, length)) return result;
    const std::size_t bodySize = length - 5;
    const std::size_t body = pos + 5;
    if (id == 0x10 && bodySize < 24) return result;
    if (id == 0x30) {
      if (bodySize <= 12) return result;
      const uint32_t flags = bytes.LE32(body);
      const std::size_t unpacked = bytes.LE32(body + 8);
      // The declared size is limited before any buffer of that size is allocated.
      if ((flags & 1) || unpacked == 0 || unpacked > qo::kMaxAllocation) return result;
      std::string extension;
      for (std::size_t i = 0; i < 4 && bytes.U8(body + 4 + i) != 0; ++i) {
        extension += static_cast<char>(std::tolower(bytes.U8(body + 4 + i)));
      }
      if (extension != "z80" && extension != "sna") return result;
      const TQoByteView data = bytes.Sub(body + 12, bodySize - 12);
      if (flags & 2) {
        result.Data.resize(unpacked);
        // On failure the whole result is reset, so Found is false again.
        if (!QoInflateExact(data.Data(), data.Size(), result.Data.data(), unpacked)) return {};
      } else {
        result.Data.assign(data.Data(), data.Data() + data.Size());
      }
      result.Extension = "." + extension;
      result.Found = true;
      return result;
    }
    pos += length;
  }
  return result;
}

// The snapshot engine class that accepts the embedded snapshot, or none.
const TQoEngineClass* RzxInnerClass(TQoLoadSource& snapshot) {
  // Created once on first call; Z80 is tried before SNA and the first that accepts wins.
  static const TQoEngineClass kZ80 = QoEngineClassOf<TQoZxSpectrumZ80Engine>();
  static const TQoEngineClass kSna = QoEngineClassOf<TQoZxSpectrumSNAEngine>();
  if (kZ80.Detect(snapshot)) return &kZ80;
  if (kSna.Detect(snapshot)) return &kSna;
  return nullptr;
}

}  // namespace

uint8_t TQoZxSpectrumRZXEngine::Detect(TQoLoadSource& source) {
  TQoRzxSnapshot snapshot = FindRzxSnapshot(source.Bytes());
  if (!snapshot.Found) return 0;
  // The "Snapshot" name gives the inner source the extension that the Z80 and SNA engines need,
  // because both accept only under their own names.
  TQoMemoryLoadSource inner("Snapshot" + snapshot.Extension, std::move(snapshot.Data));
  return RzxInnerClass(inner) ? QoDetect(source, {.Signed = true, .Extensions = Extensions}) : 0;
}

TQoZxSpectrumRZXEngine::TQoZxSpectrumRZXEngine(TQoLoadSource& source)
    : TQoBaseZxSpectrumSnapshotEngine(source, ClassName) {
  // Unlike the other engines, the sub-engine is a whole snapshot engine, which in turn wraps the
  // screen.
  TQoRzxSnapshot snapshot = FindRzxSnapshot(Bytes());
  if (!snapshot.Found) qo::RaiseInternalError();
  auto inner = std::make_unique<TQoMemoryLoadSource>("Snapshot" + snapshot.Extension,
                                                     std::move(snapshot.Data));
  const TQoEngineClass* innerClass = RzxInnerClass(*inner);
  if (!innerClass) qo::RaiseInternalError();
  std::unique_ptr<TQoSourceEngine> engine = innerClass->Create(*inner);
  SetSubEngine(std::move(inner), std::move(engine));
  DefaultExtension = std::string(Extensions.First());
}

void RegisterZxSpectrumSnapshotEngines(TQoEngineRegistry& registry) {
  // Registers all seven engines of this file.
  QoRegisterEngines<TQoZxSpectrumTAPEngine, TQoZxSpectrumTZXEngine, TQoZxSpectrumSZXEngine,
                    TQoZxSpectrumRZXEngine, TQoZxSpectrumSPEngine, TQoZxSpectrumSNAEngine,
                    TQoZxSpectrumZ80Engine>(registry);
}
