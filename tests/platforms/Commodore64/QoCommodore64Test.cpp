/*
 * Tests for the Commodore 64 engine family, built on small synthetic files: program files with a
 * little-endian load address, bodies with one marked cell at a known place, and streams run-length
 * packed by one generic writer with a per-format run layout. Detect runs full detection over the
 * family's registry, optionally with a companion file. Claims stops before judgement, so it shows
 * the flags each engine sets by itself. Each test checks the engine class, detect flags, display
 * name, palette and a few decoded pixels worked out from the marked cell. The last test decodes
 * real sample files and pins each one's hash.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "platforms/Commodore64/QoOpenPlatformCommodore64.h"
#include "support/QoEngineChecks.h"
#include "support/QoSamples.h"
#include "support/QoTestHash.h"
#include "support/QoWholeRoad.h"

namespace {

using TBytes = std::vector<uint8_t>;

// A new registry is built on every call, so no test shares engine state with another.
TQoEngineRegistry C64Registry() {
  TQoEngineRegistry registry;
  RegisterCommodore64Engines(registry);
  return registry;
}

// The companion is a second file handed to detection beside the first; the text-screen test uses
// it for the colour file, and an empty vector means none.
std::unique_ptr<TQoDetected> Detect(const std::string& name, TBytes bytes, TBytes companion = {}) {
  return QoDetectIn(C64Registry(), name, std::move(bytes), std::move(companion));
}

// The claims as the engines make them, before detection measures those told by size
// alone (the synthetic pictures here are a few marks on black).
std::unique_ptr<TQoDetected> Claims(const std::string& name, TBytes bytes) {
  // The bytes are moved into the result before the source is made, because the memory source
  // points at d->Bytes.data(); the two must live and die together, and the vector must not be
  // resized while the source exists.
  auto d = std::make_unique<TQoDetected>();
  d->Bytes = std::move(bytes);
  d->Source = std::make_unique<TQoMemoryLoadSource>(name, d->Bytes.data(),
                                                    static_cast<int32_t>(d->Bytes.size()), false);
  // Judge = false returns each engine's own claim unranked, so DetectFlags is what the engine
  // itself set.
  d->Engines = DetectEngines(*d->Source, C64Registry(), {.Judge = false});
  return d;
}

// A program file: the load address, then the body.
TBytes Prg(uint16_t address, const TBytes& body) {
  // The address is written low byte first: 0x6000 gives the bytes 0x00, 0x60.
  TBytes file = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)};
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// The first vector is taken by value, so the caller's copy stays unchanged and the result is a new
// vector.
TBytes Cat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Run-length packing as the C64 packers do it: runs of four or more, and every escape
// byte, become escape sequences that run writes; other bytes stand for themselves.
using TRunWriter = std::function<void(TBytes&, uint8_t value, std::size_t count)>;
// maxRun caps each run at what the count field can hold. The run callback decides the byte order
// of the escape sequence, so one loop serves every packer below.
TBytes PackRuns(const TBytes& raw, const TBytes& escapes, std::size_t maxRun,
                const TRunWriter& run) {
  TBytes out;
  for (std::size_t i = 0; i < raw.size();) {
    // n counts the bytes equal to raw[i], stopping at the end of the data or at maxRun. For
    // {5,5,5,5,5,9} this gives one run of five 5s, then a literal 9.
    std::size_t n = 1;
    while (i + n < raw.size() && raw[i + n] == raw[i] && n < maxRun) ++n;
    // Any escape byte is written as a run, even a single one, so the unpacker never mistakes it
    // for a literal. A run of two or three other bytes comes out as literals one at a time,
    // because each pass advances by one and counts again.
    if (n >= 4 || std::find(escapes.begin(), escapes.end(), raw[i]) != escapes.end()) {
      run(out, raw[i], n);
      i += n;
    } else {
      out.push_back(raw[i++]);
    }
  }
  return out;
}
// The sequence is escape, value, count. Runs stop at 255 so the count fits one byte.
TBytes PackValueCount(const TBytes& raw, uint8_t escape) {
  return PackRuns(raw, {escape}, 255, [escape](TBytes& o, uint8_t v, std::size_t n) {
    o.insert(o.end(), {escape, v, static_cast<uint8_t>(n)});
  });
}
// maxRun 256 writes 256 as a count of 0.
TBytes PackCountValue(const TBytes& raw, uint8_t escape, std::size_t maxRun = 255) {
  // The sequence is escape, count, value, the reverse of PackValueCount; maxRun defaults to 255.
  return PackRuns(raw, {escape}, maxRun, [escape](TBytes& o, uint8_t v, std::size_t n) {
    o.insert(o.end(), {escape, static_cast<uint8_t>(n), v});
  });
}
TBytes PackWordCount(const TBytes& raw, uint8_t escape) {
  // The count takes two bytes, low first, before the value: a run of 8000 is written as 0x40,
  // 0x1F.
  return PackRuns(raw, {escape}, 65535, [escape](TBytes& o, uint8_t v, std::size_t n) {
    o.insert(o.end(), {escape, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), v});
  });
}

// A multicolour picture of size bytes with one marked cell (row 3, column 5, line 2):
// its pairs 00 01 10 11 show background 6, screen nibbles 4 and 7, colour 10. The rest is
// zero, in long runs broken by the escape bytes of the packers.
TBytes Multicolour(std::size_t size, const TQoC64Parts& p) {
  // Every part starts at zero, so unmarked cells decode to index 0 wherever a zero byte is read.
  TBytes raw(size, 0);
  // The 0xFE bytes land at bitmap offsets 0, 97, 194 and so on, and never on 1002, the marked byte
  // worked out below, so the marked cell keeps its value.
  for (std::size_t i = 0; i < 8000; i += 97) raw[static_cast<std::size_t>(p.Bitmap) + i] = 0xFE;
  raw[static_cast<std::size_t>(p.Bitmap) + 100] = 0xC2;
  raw[static_cast<std::size_t>(p.Bitmap) + (3 * 40 + 5) * 8 + 2] = 0x1B;
  // The high nibble 4 colours pair 01 and the low nibble 7 colours pair 10.
  raw[static_cast<std::size_t>(p.Screen) + 3 * 40 + 5] = 0x47;
  if (p.Color >= 0) raw[static_cast<std::size_t>(p.Color) + 3 * 40 + 5] = 0xFA;  // low nibble
  // A negative offset means the layout has no such part; then Multicolour writes nothing for it.
  if (p.Background >= 0) raw[static_cast<std::size_t>(p.Background)] = 0x16;
  return raw;
}
// The offsets run bitmap 0, screen 8000, colour 9000, background 10000, which makes a 10001-byte
// Koala body after the load address.
constexpr TQoC64Parts kKoalaBody = {0, 8000, 9000, 10000};

void ExpectMarkedMulticolourCell(const TQoBitmap& bmp, uint32_t background = 6) {
  EXPECT_EQ(background, bmp.GetPixel(20, 26));
  EXPECT_EQ(4u, bmp.GetPixel(21, 26));
  EXPECT_EQ(7u, bmp.GetPixel(22, 26));
  EXPECT_EQ(10u, bmp.GetPixel(23, 26));
}

// A hires picture with cell (row 2, column 7) line 5 = 0xA0 and screen byte 0x3E.
TBytes Hires(std::size_t size, std::size_t bitmap, std::size_t screen) {
  TBytes file(size, 0);
  file[bitmap + (2 * 40 + 7) * 8 + 5] = 0xA0;
  file[screen + 2 * 40 + 7] = 0x3E;
  return file;
}

// Set bits take the screen byte's high nibble (3 from 0x3E) and clear bits its low nibble (14).
void ExpectMarkedHiresCell(const TQoBitmap& bmp) {
  EXPECT_EQ(3u, bmp.GetPixel(56, 21));
  EXPECT_EQ(14u, bmp.GetPixel(57, 21));
  EXPECT_EQ(3u, bmp.GetPixel(58, 21));
}

// Returns 0 when nothing was detected, so callers can compare the flags without a null check.
uint8_t FirstFlags(const std::unique_ptr<TQoDetected>& d) {
  return d->First() ? d->First()->DetectFlags : 0;
}

}  // namespace

// The family's order matters: it is both the registry order and the order the whole default
// registry keeps.
TEST(QoCommodore64Test, RegistersTheFamilyInOrderAndDescribesIt) {
  const std::vector<std::string> expected = {"TQoCommodore64ScrColEngine",
                                             "TQoCommodore64PetEngine",
                                             "TQoCommodore64PdrEngine",
                                             "TQoCommodore64HiResBWEngine",
                                             "TQoCommodore64HiResBWBSEngine",
                                             "TQoCommodore64HiResBWGREngine",
                                             "TQoCommodore64LoResEngine",
                                             "TQoCommodore64LoResPmgEngine",
                                             "TQoCommodore64LoResBdpEngine",
                                             "TQoCommodore64LoResAmiEngine",
                                             "TQoCommodore64LoResGgEngine",
                                             "TQoCommodore64LoResDrpEngine",
                                             "TQoCommodore64LoResCleEngine",
                                             "TQoCommodore64LoResLp3Engine",
                                             "TQoCommodore64LoResGigascreenEngine",
                                             "TQoCommodore64LoResGigascreenDrlEngine",
                                             "TQoCommodore64LoResGigascreenMleEngine",
                                             "TQoCommodore64LoResFLIEngine",
                                             "TQoCommodore64LoResFLICfliEngine",
                                             "TQoCommodore64LoResFLIFbiEngine",
                                             "TQoCommodore64LoResFLIFprEngine",
                                             "TQoCommodore64LoResBFLIGigascreenEngine",
                                             "TQoCommodore64LoResFLIGigascreenEngine",
                                             "TQoCommodore64LoResFLIGigascreenPppEngine",
                                             "TQoCommodore64LoResFLIGigascreenGunEngine",
                                             "TQoCommodore64LoResFLIGigascreenFp2Engine",
                                             "TQoCommodore64HiResEngine",
                                             "TQoCommodore64HiResJJEngine",
                                             "TQoCommodore64HiResUflEngine",
                                             "TQoCommodore64LoHiResShpEngine",
                                             "TQoCommodore64LoHiRes4btEngine",
                                             "TQoCommodore64LoHiResClpEngine",
                                             "TQoCommodore64HiResGigascreenEngine",
                                             "TQoCommodore64HiResGigascreenIheEngine",
                                             "TQoCommodore64HiResGigascreenIshEngine",
                                             "TQoCommodore64HiResFLIEngine",
                                             "TQoCommodore64HiResFLIHimEngine",
                                             "TQoCommodore64HiResFLIGigascreenEngine",
                                             "TQoCommodore64HiResFLIGigascreenEcpEngine"};
  EXPECT_EQ(expected, QoClassNames(C64Registry()));
  // In the whole registry the family stands together, in its own order.
  const std::vector<std::string> all = QoClassNames(QoDefaultRegistry());
  // The family is located by its first class, then compared as one block of 39 names.
  const auto first = std::find(all.begin(), all.end(), expected.front());
  ASSERT_NE(all.end(), first);
  ASSERT_EQ(39u, expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(first, first + 39));
  // The class just before the block must not belong to Commodore 64, so the family starts exactly
  // where it was found.
  EXPECT_EQ(std::string::npos, (first - 1)->find("Commodore64"));

  std::vector<std::string> extensions;
  const TQoEngineRegistry registry = C64Registry();
  for (const TQoEngineClass& engineClass : registry.Classes()) {
    const TQoEngineClassInfo info = QoDescribeEngineClass(engineClass);
    EXPECT_EQ("Commodore 64", info.Platform) << engineClass.Name;
    // Default extensions are collected in registry order to compare against the list below.
    extensions.push_back(info.DefaultExtension);
  }
  // Two pairs of engines share an extension: both Gigascreen engines give .drl, and the hires FLI
  // engine and its Him variant both give .him.
  EXPECT_EQ((std::vector<std::string>{
                ".scr", ".pet",  ".pdr",  ".hir", ".bs",  ".gr",  ".koa", ".pmg", ".bdp",  ".ami",
                ".gg",  ".drp",  ".cle",  ".lp3", ".drl", ".drl", ".mle", ".fli", ".cfli", ".fbi",
                ".fpr", ".bfli", ".ffli", ".ppp", ".gun", ".fp2", ".iph", ".jj",  ".ufl",  ".shp",
                ".4bt", ".clp",  ".hlf",  ".ihe", ".ish", ".him", ".him", ".eci", ".ecs"}),
            extensions);
}

// One body, told apart by load address and extension: at 0x6000 named .kla it is Koala's own
// format.
TEST(QoCommodore64Test, KoalaLayoutsByAddressExtensionAndPalette) {
  const TBytes body = Multicolour(10001, kKoalaBody);
  auto kla = Detect("pic.kla", Prg(0x6000, body));
  TQoSourceEngine& engine = *kla->First();
  EXPECT_EQ(kQoC64Own, engine.DetectFlags);
  EXPECT_EQ("Commodore 64 160x200x4 Koala Painter image", engine.GetDisplayName());
  EXPECT_EQ(".koa", engine.DefaultExtension);
  EXPECT_EQ((std::vector<uint8_t>{ptCommandore64Dark, ptCommandore64Light}), engine.PaletteTypes);
  EXPECT_EQ(kQoC64MulticolourAspect, engine.AspectIndex);
  EXPECT_EQ(QoAspectBit(28) | QoAspectBit(39) | QoAspectBit(40) | QoAspectBit(44) |
                QoAspectBit(46) | QoAspectBit(47),
            engine.AspectMask);
  auto bmp = engine.Decode();
  ExpectMarkedMulticolourCell(*bmp);
  // The first of PaletteTypes, the dark palette, is used until PaletteType is changed.
  EXPECT_EQ(0x352879u, bmp->Palette->GetRGBQuad(6));
  // Setting PaletteType takes effect on the next Decode, which builds a new palette.
  engine.PaletteType = ptCommandore64Light;
  EXPECT_EQ(0x0000AAu, engine.Decode()->Palette->GetRGBQuad(6));
  engine.PaletteType = ptBW;
  // ptBW is not among this engine's PaletteTypes, so decoding with it throws.
  EXPECT_THROW(engine.Decode(), EQoError);

  // The same body at 0x2000 is named by its extension. Under .bin, with no telling name, it falls
  // to kQoC64Other.
  EXPECT_EQ("Gigapaint", Detect("pic.gig", Prg(0x2000, body))->First()->ModeName);
  EXPECT_EQ(kQoC64Other, FirstFlags(Detect("pic.bin", Prg(0x2000, body))));
  EXPECT_EQ("Interpaint", Detect("pic.ipt", Prg(0x4000, body))->First()->ModeName);
  // Load address 0: a Koala picture only by its own extension, as the weakest match.
  EXPECT_EQ(kQoDetectExtension, FirstFlags(Detect("pic.koa", Prg(0x0000, body))));
  // At address 0 only the .koa name is accepted. .kla is refused there, and .koa is refused at any
  // other address it does not expect, such as 0x1000.
  EXPECT_EQ(0, Detect("pic.kla", Prg(0x0000, body))->Engines->Count());
  EXPECT_EQ(0, Detect("pic.koa", Prg(0x1000, body))->Engines->Count());
}

// Screens kept as the memory holds them, without load address, are told by their length;
// a program file shorter than the layout its load address names is a picture saved
// partly, shown as far as it goes with colour 0 after it.
TEST(QoCommodore64Test, ScreensWithoutLoadAddressAndPicturesSavedPartly) {
  // The three lengths are 10000 bytes with no background byte, 10001 with Koala's layout, and
  // 10002 with the background one byte later; each size is given by QoC64PartsEnd.
  for (const TQoC64Parts& parts :
       {TQoC64Parts{0, 8000, 9000, -1}, TQoC64Parts{0, 8000, 9000, 10000},
        TQoC64Parts{0, 8000, 9000, 10001}}) {
    const TBytes raw = Multicolour(QoC64PartsEnd(parts), parts);
    SCOPED_TRACE(raw.size());
    auto d = Claims("title.bin", raw);
    ASSERT_EQ("TQoCommodore64LoResEngine", d->First()->EngineClass);
    // With no load address and no name, the claim rests on size alone.
    EXPECT_EQ(kQoDetectSize, d->First()->DetectFlags);
    // Without a background byte, pair 00 decodes as 0, not 6.
    ExpectMarkedMulticolourCell(*d->First()->Decode(), parts.Background < 0 ? 0 : 6);
  }

  // Koala's bitmap alone: its colours stand in as a grey ramp over the bit pairs.
  const TBytes koala = Prg(0x6000, Multicolour(10001, kKoalaBody));
  // 8002 bytes are the two load-address bytes plus the 8000-byte bitmap, with nothing after it.
  const TBytes bitmap(koala.begin(), koala.begin() + 8002);
  auto part = Claims("title_bitmap.prg", bitmap);
  TQoSourceEngine* lores = part->Find("TQoCommodore64LoResEngine");
  ASSERT_NE(nullptr, lores);
  EXPECT_EQ(kQoDetectSize, lores->DetectFlags);
  EXPECT_EQ("Commodore 64 160x200x4 Koala Painter partial image", lores->GetDisplayName());
  auto bmp = lores->Decode();
  // With no screen or colour parts, the pairs 00 01 10 11 map through the ramp to 0, 11, 15, 1.
  EXPECT_EQ((std::vector<uint32_t>{0, 11, 15, 1}),
            (std::vector<uint32_t>{bmp->GetPixel(20, 26), bmp->GetPixel(21, 26),
                                   bmp->GetPixel(22, 26), bmp->GetPixel(23, 26)}));
  // The Koala extension adds kQoDetectExtension to the size claim on the same bytes.
  EXPECT_EQ(kQoDetectSize | kQoDetectExtension,
            Claims("a.koa", bitmap)->Find("TQoCommodore64LoResEngine")->DetectFlags);
  // With its screen RAM but not the rest: what is missing is colour 0.
  bmp = Claims("a.prg", TBytes(koala.begin(), koala.begin() + 8502))
            ->Find("TQoCommodore64LoResEngine")
            ->Decode();
  // 8502 bytes hold 500 screen bytes. The marked cell's screen byte is at index 125, below 500, so
  // pairs 01 and 10 show 4 and 7, while pair 11, which needs the missing colour RAM, shows 0.
  EXPECT_EQ((std::vector<uint32_t>{0, 4, 7, 0}),
            (std::vector<uint32_t>{bmp->GetPixel(20, 26), bmp->GetPixel(21, 26),
                                   bmp->GetPixel(22, 26), bmp->GetPixel(23, 26)}));
  // One character row of bitmap at least, and never from address 0.
  EXPECT_NE(nullptr, Claims("a.prg", TBytes(koala.begin(), koala.begin() + 322))->First());
  // 322 bytes are the load address plus 320 bitmap bytes, one row of 40 cells of 8 bytes; 321
  // bytes fall one short and are refused.
  EXPECT_EQ(nullptr, Claims("a.prg", TBytes(koala.begin(), koala.begin() + 321))->First());
  TBytes zero = bitmap;
  // The low address byte from 0x6000 is already 0, so clearing the high byte makes the load
  // address 0.
  zero[1] = 0x00;
  EXPECT_EQ(nullptr, Claims("a.prg", zero)->First());

  // The bitmap under the KERNAL ROM is no paint program's, but may be saved partly: a
  // multicolour bitmap alone, its bit pairs through the grey ramp (10 is light grey).
  TBytes kernal(8000);
  kernal[(2 * 40 + 7) * 8 + 5] = 0xA0;
  auto e = Claims("b.prg", Prg(0xE000, kernal));
  // At 0xE000 only the LoRes engine claims the file.
  ASSERT_EQ((std::vector<std::string>{"TQoCommodore64LoResEngine"}), e->Classes());
  bmp = e->First()->Decode();
  EXPECT_EQ(
      (std::vector<uint32_t>{15, 15, 0}),
      (std::vector<uint32_t>{bmp->GetPixel(28, 21), bmp->GetPixel(29, 21), bmp->GetPixel(30, 21)}));
  // A full 10001-byte body at 0xE000 is refused; at that address only the bitmap alone is taken.
  EXPECT_EQ(nullptr, Claims("b.prg", Prg(0xE000, TBytes(10001)))->First());
}

// The Parts offsets count from the start of the file, load address included, so each case
// overwrites bytes 0 and 1 with its address.
TEST(QoCommodore64Test, OtherMulticolourLayoutsPlaceTheirParts) {
  struct TCase {
    const char* Name;
    uint16_t Address;
    std::size_t Size;
    TQoC64Parts Parts;  // in the file
    const char* Mode;
  };
  // Each entry gives the name, load address, file size, part offsets and the mode name the engine
  // must report.
  const TCase cases[] = {
      {"p.vid", 0x5800, 10050, {2050, 1026, 2, 2026}, "Vidcom 64"},
      {"p.mil", 0x18DC, 10022, {2022, 22, 1022, 8}, "Micro Illustrator"},
      {"p.ism", 0x3C00, 10218, {1026, 9218, 2, 9217}, "Image System"},
      {"p.sar", 0x7800, 10219, {1026, 2, 9218, 1010}, "Saracen Paint"},
      {"p.che", 0x8000, 20482, {2, 16898, 18434, 20479}, "Cheese"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes file = Multicolour(c.Size, c.Parts);
    file[0] = static_cast<uint8_t>(c.Address);
    file[1] = static_cast<uint8_t>(c.Address >> 8);
    auto d = Detect(c.Name, file);
    // The LoRes engine must be among the claims; it need not be the first.
    ASSERT_NE(nullptr, d->Find("TQoCommodore64LoResEngine"));
    EXPECT_EQ(c.Mode, d->Find("TQoCommodore64LoResEngine")->ModeName);
    ExpectMarkedMulticolourCell(*d->Find("TQoCommodore64LoResEngine")->Decode());
  }
  // Rainbow Painter keeps no background: pair 00 is black.
  TBytes rp = Multicolour(10242, {1026, 2, 9218, -1});
  // The load address is 0x5C00. The background offset is -1, so pair 00 is checked as 0.
  rp[0] = 0x00, rp[1] = 0x5C;
  ExpectMarkedMulticolourCell(*Detect("p.rp", rp)->First()->Decode(), 0);

  // Paint Magic: one colour byte for pair 11 of every cell.
  TBytes pmg = Multicolour(9332, {116, 8308, -1, 8116});
  // The load address is 0x3F8E. The layout has no colour RAM (Color is -1), so byte 8119 alone
  // supplies colour 10 for pair 11 in every cell.
  pmg[0] = 0x8E, pmg[1] = 0x3F, pmg[8119] = 0x0A;
  ExpectMarkedMulticolourCell(*Detect("p.pmg", pmg)->First()->Decode());
}

TEST(QoCommodore64Test, HiresLayoutsAndTheirNames) {
  // The offsets are inside the body behind the load address: bitmap at 0, screen at 8000.
  auto iph = Detect("p.iph", Prg(0x4000, Hires(9000, 0, 8000)));
  EXPECT_EQ("Commodore 64 320x200x4 Interpaint image", iph->First()->GetDisplayName());
  EXPECT_EQ(kQoC64HiresAspect, iph->First()->AspectIndex);
  ExpectMarkedHiresCell(*iph->First()->Decode());
  // Art Studio is told by its 9007-byte body at 0x2000.
  auto art = Detect("p.art", Prg(0x2000, Hires(9007, 0, 8000)));
  EXPECT_EQ("Art Studio", art->First()->ModeName);
  // At another address the file is no Art Studio picture (at most a part of another's).
  const auto elsewhere = Detect("p.art", Prg(0x4000, Hires(9007, 0, 8000)));
  // Every engine is checked, since at 0x4000 some other layout may still claim part of the file.
  for (const auto& engine : *elsewhere->Engines) EXPECT_NE("Art Studio", engine->ModeName);
  // Doodle keeps the screen before the bitmap.
  auto dd = Detect("p.dd", Prg(0x1C00, Hires(9216, 1024, 0)));
  EXPECT_EQ(kQoC64Own, dd->First()->DetectFlags);
  ExpectMarkedHiresCell(*dd->First()->Decode());
  // Hi-Eddi is named from address and length alone; the extension .x tells nothing.
  EXPECT_EQ("Hi-Eddi", Detect("p.x", Prg(0x2000, Hires(9216, 0, 8192)))->First()->ModeName);
}

TEST(QoCommodore64Test, MonochromeBitmapsNamedByExtension) {
  TBytes bitmap(8000, 0);
  bitmap[(1 * 40 + 2) * 8 + 3] = 0x80;  // cell (1, 2), line 3: the leftmost pixel
  auto hir = Detect("p.hir", Prg(0x2000, bitmap));
  TQoSourceEngine& engine = *hir->First();
  EXPECT_EQ("Commodore 64 320x200x1 Art Studio image", engine.GetDisplayName());
  EXPECT_EQ((std::vector<uint8_t>{ptBW, ptWB}), engine.PaletteTypes);
  auto bmp = engine.Decode();
  EXPECT_EQ(1u, bmp->GetPixel(16, 11));
  EXPECT_EQ(0x000000u, bmp->Palette->GetRGBQuad(0));
  // ptWB swaps the two colours, so index 0 turns white.
  engine.PaletteType = ptWB;
  EXPECT_EQ(0xFFFFFFu, engine.Decode()->Palette->GetRGBQuad(0));

  EXPECT_EQ("Fun Graphics Machine", Detect("p.fgs", Prg(0x2000, bitmap))->First()->ModeName);
  auto other = Detect("p.bin", Prg(0x2000, bitmap));
  // Without a telling name the engine still answers, with an empty mode name and .hir as its
  // extension.
  EXPECT_EQ(kQoC64Other, other->First()->DetectFlags);
  EXPECT_EQ("", other->First()->ModeName);
  EXPECT_EQ(".hir", other->First()->DefaultExtension);
  // An 8192-byte bitmap is named Gigacad by .gcd; under an unknown name the BW engine's extension
  // becomes .mon.
  TBytes big(8192, 0);
  EXPECT_EQ("Gigacad", Detect("p.gcd", Prg(0x2000, big))->First()->ModeName);
  EXPECT_EQ(".mon",
            Detect("p.x", Prg(0x2000, big))->Find("TQoCommodore64HiResBWEngine")->DefaultExtension);

  // Star Painter: 3 x 2 cells, black on white whatever is selected.
  TBytes gr = {3, 2};
  // The body holds 3 * 2 cells of 8 bytes after the two size bytes.
  gr.resize(2 + 3 * 2 * 8, 0);
  gr[2 + (1 * 3 + 2) * 8 + 7] = 0x01;
  auto g = Detect("p.gr", gr);
  ASSERT_EQ("TQoCommodore64HiResBWGREngine", g->First()->EngineClass);
  // No palette choice is offered, and index 0 is white.
  EXPECT_TRUE(g->First()->PaletteTypes.empty());
  bmp = g->First()->Decode();
  EXPECT_EQ(24, bmp->Width);
  EXPECT_EQ(1u, bmp->GetPixel(23, 15));
  EXPECT_EQ(0xFFFFFFu, bmp->Palette->GetRGBQuad(0));
}

TEST(QoCommodore64Test, TextScreensUseTheCharacterRom) {
  // Screen code 1 is "A"; its second row is 0x3C. Reversed codes have the glyph inverted.
  EXPECT_EQ(0x3C, kQoCommodore64Charset[8 * 1 + 1]);
  // Code 129 is 128 + 1, the reversed form of code 1: its row 0x3C is inverted to 0xC3.
  EXPECT_EQ(0xC3, kQoCommodore64Charset[8 * 129 + 1]);
  TBytes pet(2026, 0);
  // The load address is 0x3000. Screen codes start at offset 2 and colours at 1026, 1024 bytes
  // later.
  pet[0] = 0x00, pet[1] = 0x30;
  // Row 1, column 3 places the character at x 24, y 8, so glyph row 1 is y 9. The row 0x3C sets
  // glyph pixels 2 to 5, which makes x 25 paper and x 26 ink.
  pet[2 + 40 + 3] = 1;        // row 1, column 3
  pet[1026 + 40 + 3] = 0xF2;  // red ink
  pet[1003] = 0x16;           // blue paper
  auto d = Detect("p.pet", pet);
  EXPECT_EQ("Commodore 64 320x200x4 PETSCII Editor image", d->First()->GetDisplayName());
  auto bmp = d->First()->Decode();
  EXPECT_EQ(6u, bmp->GetPixel(24 + 1, 9));
  EXPECT_EQ(2u, bmp->GetPixel(24 + 2, 9));
  EXPECT_EQ(6u, bmp->GetPixel(0, 0));

  // The screen file and its colour file.
  TBytes scr = Prg(0x3000, TBytes(1000, 1));
  // The colour file must load at 0x3400 and hold 1000 bytes.
  TBytes col = Prg(0x3400, TBytes(1000, 7));
  auto pair = Detect("p.scr", scr, col);
  ASSERT_EQ("TQoCommodore64ScrColEngine", pair->First()->EngineClass);
  EXPECT_EQ(7u, pair->First()->Decode()->GetPixel(2, 1));
  // The screen alone is refused, and so is a companion that is 999 bytes long, one at the wrong
  // address, or a main file not named .scr.
  EXPECT_EQ(0, Detect("p.scr", scr)->Engines->Count());
  EXPECT_EQ(0, Detect("p.scr", scr, Prg(0x3400, TBytes(999, 7)))->Engines->Count());
  EXPECT_EQ(0, Detect("p.scr", scr, Prg(0x3000, TBytes(1000, 7)))->Engines->Count());
  EXPECT_EQ(0, Detect("p.txt", scr, col)->Engines->Count());
}

TEST(QoCommodore64Test, LogoFormatsWithFixedColours) {
  // Centauri Logo-Editor: four colours for the picture, a palette of four.
  TBytes cle(8194, 0);
  // The load address is 0x6000 and the bitmap starts at offset 2.
  cle[0] = 0x00, cle[1] = 0x60;
  // Cell (0, 1) covers multicolour x 4 to 7; the pairs 00 01 10 11 give 0, 1, 2, 3 there.
  cle[2 + 8] = 0x1B;  // cell (0, 1), line 0
  cle[8002] = 0x5E, cle[8003] = 0x07, cle[8004] = 0x02;
  auto c = Detect("p.cle", cle);
  ASSERT_EQ("TQoCommodore64LoResCleEngine", c->First()->EngineClass);
  // A depth of 2 bits gives a 4-entry palette, not the 16 colours of the machine.
  EXPECT_EQ(2, c->First()->ColorDepth);
  auto bmp = c->First()->Decode();
  ASSERT_EQ(4, bmp->Palette->GetCount());
  EXPECT_EQ((std::vector<uint32_t>{0x68372B, 0x588D43, 0x6C5EB5, 0xB8C76F}),
            (std::vector<uint32_t>{bmp->Palette->GetRGBQuad(0), bmp->Palette->GetRGBQuad(1),
                                   bmp->Palette->GetRGBQuad(2), bmp->Palette->GetRGBQuad(3)}));
  EXPECT_EQ(1u, bmp->GetPixel(5, 0));
  EXPECT_EQ(3u, bmp->GetPixel(7, 0));

  // Logo-Painter: 50 character rows over its own character set.
  TBytes lp3(4098, 0);
  // The load address is 0x1800. Screen codes take offsets 2 to 2001 (50 * 40) and the character
  // set starts at 2050.
  lp3[0] = 0x00, lp3[1] = 0x18;
  lp3[2 + 49 * 40 + 39] = 5;     // the last character of the last row
  lp3[2050 + 5 * 8 + 7] = 0x6C;  // its last line: pairs 01 10 11 00
  auto l = Detect("p.lp3", lp3);
  ASSERT_EQ("TQoCommodore64LoResLp3Engine", l->First()->EngineClass);
  bmp = l->First()->Decode();
  EXPECT_EQ(400, bmp->Height);
  EXPECT_EQ((std::vector<uint32_t>{10, 2, 1, 0}),
            (std::vector<uint32_t>{bmp->GetPixel(156, 399), bmp->GetPixel(157, 399),
                                   bmp->GetPixel(158, 399), bmp->GetPixel(159, 399)}));
  // At 4174 bytes under .gfx, the bytes before the character set colour the pairs, and the same
  // four pixels change from 10, 2, 1, 0 to 3, 4, 7, 6.
  lp3.resize(4174, 0);
  lp3[2045] = 0x06, lp3[2046] = 0x0F, lp3[2047] = 0x03, lp3[2048] = 0x04;
  bmp = Detect("p.gfx", lp3)->First()->Decode();
  EXPECT_EQ((std::vector<uint32_t>{3, 4, 7, 6}),
            (std::vector<uint32_t>{bmp->GetPixel(156, 399), bmp->GetPixel(157, 399),
                                   bmp->GetPixel(158, 399), bmp->GetPixel(159, 399)}));
}

TEST(QoCommodore64Test, EscapePackedKoalaAndDoodleVariants) {
  const TBytes body = Multicolour(10001, kKoalaBody);
  // The end mark is the escape with value 0 and count 0.
  const TBytes end = {0xFE, 0, 0};
  auto gg = Detect("p.gg", Prg(0x6000, Cat(PackValueCount(body, 0xFE), end)));
  ASSERT_EQ("TQoCommodore64LoResGgEngine", gg->First()->EngineClass);
  EXPECT_EQ(kQoC64Own, gg->First()->DetectFlags);
  ExpectMarkedMulticolourCell(*gg->First()->Decode());
  // A longer stream is taken only with the own extension; a short one not at all.
  TBytes longer = Cat(body, TBytes(5, 1));
  EXPECT_EQ(kQoDetectSignature | kQoDetectExtension,
            FirstFlags(Detect("p.gg", Prg(0x6000, PackValueCount(longer, 0xFE)))));
  EXPECT_EQ(nullptr, Detect("p.x", Prg(0x6000, PackValueCount(longer, 0xFE)))
                         ->Find("TQoCommodore64LoResGgEngine"));
  // A stream that unpacks one byte short is refused even under its own name.
  EXPECT_EQ(nullptr,
            Detect("p.gg", Prg(0x6000, PackValueCount(TBytes(body.begin(), body.end() - 1), 0xFE)))
                ->Find("TQoCommodore64LoResGgEngine"));
  // A packed picture is not the first bytes of the layout it unpacks to.
  EXPECT_EQ((std::vector<std::string>{"TQoCommodore64LoResGgEngine"}),
            Claims("p.gg", Prg(0x6000, Cat(PackValueCount(body, 0xFE), end)))->Classes());

  // Amica Paint: count before value, named by its extension only.
  const TBytes ami = Prg(0x4000, Cat(PackCountValue(body, 0xC2), {0xC2, 0, 0}));
  auto a = Detect("p.ami", ami);
  ASSERT_EQ("TQoCommodore64LoResAmiEngine", a->First()->EngineClass);
  ExpectMarkedMulticolourCell(*a->First()->Decode());
  // A name ending in [b] also leads to the Amica engine.
  EXPECT_EQ(1, Detect("pic.[b]", ami)->Engines->Count());
  EXPECT_EQ(nullptr, Detect("p.koa", ami)->Find("TQoCommodore64LoResAmiEngine"));

  // Doodle packed: the screen first; 9024 bytes are enough for the picture.
  TBytes doodle = Hires(9216, 1024, 0);
  // Doodle's body packs with 0xFE behind load address 0x5C00.
  auto jj = Detect("p.jj", Prg(0x5C00, PackValueCount(doodle, 0xFE)));
  EXPECT_EQ(kQoC64Own, jj->First()->DetectFlags);
  ExpectMarkedHiresCell(*jj->First()->Decode());
  // 9024 bytes are the 1024-byte screen plus the 8000 bitmap bytes the picture uses, less than the
  // full 9216. The match weakens to signature and extension, yet still decodes; 9023 bytes are
  // refused.
  doodle.resize(9024);
  auto shortJJ = Detect("p.jj", Prg(0x5C00, PackValueCount(doodle, 0xFE)));
  EXPECT_EQ(kQoDetectSignature | kQoDetectExtension, FirstFlags(shortJJ));
  ExpectMarkedHiresCell(*shortJJ->First()->Decode());
  doodle.resize(9023);
  EXPECT_EQ(0, Detect("p.jj", Prg(0x5C00, PackValueCount(doodle, 0xFE)))->Engines->Count());
}

TEST(QoCommodore64Test, SignedPackedFormats) {
  // Boogie Down Paint: a short escape with a byte count, a long one with a word count.
  const TBytes body = Multicolour(10001, kKoalaBody);
  // After the text come the two escape bytes the stream uses: 0xFE for short runs and 0xC2 for
  // long ones.
  TBytes bdp = Prg(0x5000, {'B', 'D', 'P', ' ', '5', '.', '0', '0', 0xFE, 0xC2});
  const TBytes stream =
      PackRuns(body, {0xFE, 0xC2}, 65535, [](TBytes& o, uint8_t v, std::size_t n) {
        if (n <= 256) {
          o.insert(o.end(), {0xFE, static_cast<uint8_t>(n), v});
        } else {
          o.insert(o.end(), {0xC2, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), v});
        }
      });
  // The stream ends with the long escape and a word count of 0.
  auto b = Detect("p.bdp", Cat(Cat(bdp, stream), {0xC2, 0, 0}));
  ASSERT_EQ("TQoCommodore64LoResBdpEngine", b->First()->EngineClass);
  EXPECT_EQ(kQoC64Own, b->First()->DetectFlags);
  ExpectMarkedMulticolourCell(*b->First()->Decode());
  // A 0x01 where the end mark belongs is refused, and so is a header with a changed signature
  // character.
  EXPECT_EQ(0, Detect("p.bdp", Cat(bdp, Cat(stream, {0x01})))->Engines->Count());
  bdp[3] = 'X';
  EXPECT_EQ(0, Detect("p.bdp", Cat(bdp, stream))->Engines->Count());

  // Drazpaint packed: the colour RAM first, unpacked behind the load address.
  const TBytes drz = Multicolour(10049, {2048, 1024, 0, 10048});
  // The load address is 0x5800, then the text signature, then the escape 0x77 that the stream
  // uses.
  TBytes drp = Prg(0x5800, {'D', 'R', 'A', 'Z', 'P', 'A', 'I', 'N', 'T', ' ', '1', '.', '4', 0x77});
  // This layout has colour RAM at 0, screen at 1024, bitmap at 2048 and background at 10048.
  auto d = Detect("p.drp", Cat(drp, PackCountValue(drz, 0x77)));
  ASSERT_EQ("TQoCommodore64LoResDrpEngine", d->First()->EngineClass);
  ExpectMarkedMulticolourCell(*d->First()->Decode());
  // Without the extension, the signature still earns a kQoC64Other claim.
  EXPECT_EQ(kQoC64Other, FirstFlags(Detect("p.x", Cat(drp, PackCountValue(drz, 0x77)))));
}

TEST(QoCommodore64Test, PrintfoxAndPagefoxPages) {
  TBytes page(8000, 0);
  page[(2 * 40 + 1) * 8 + 4] = 0x40;  // cell (2, 1), line 4, second pixel
  // The file is a 'B' byte, then the word-count stream with escape 0x9B, and no load address.
  const TBytes printfox = Cat({'B'}, PackWordCount(page, 0x9B));
  auto b = Detect("p.bs", printfox);
  ASSERT_EQ("TQoCommodore64HiResBWBSEngine", b->First()->EngineClass);
  EXPECT_EQ(kQoDetectSignature | kQoDetectExtension, b->First()->DetectFlags);
  EXPECT_EQ("Commodore 64 320x200x1 Printfox image", b->First()->GetDisplayName());
  auto bmp = b->First()->Decode();
  EXPECT_EQ(1u, bmp->GetPixel(9, 20));
  EXPECT_EQ(0xFFFFFFu, bmp->Palette->GetRGBQuad(0));
  // The .gb name is refused; so is a stream cut by 4 bytes, which can no longer fill the page.
  EXPECT_EQ(0, Detect("p.gb", printfox)->Engines->Count());
  EXPECT_EQ(0, Detect("p.bs", TBytes(printfox.begin(), printfox.end() - 4))->Engines->Count());

  // Pagefox: 2 rows of 3 cells, header bytes up to a zero, byte counts with 0 for 256.
  TBytes pg = {'P', 2, 3, 0x55, 0x00};
  // 47 bytes of 0xFF pack as one escape run and the last byte 0x01 stands alone. Decoded, set bits
  // show as 1, so only pixel 22 of the bottom line is 0.
  TBytes cells(48, 0xFF);
  cells[47] = 0x01;
  pg = Cat(pg, PackCountValue(cells, 0x9B, 256));
  auto p = Detect("p.pg", pg);
  ASSERT_EQ("TQoCommodore64HiResBWBSEngine", p->First()->EngineClass);
  EXPECT_EQ("Pagefox", p->First()->ModeName);
  bmp = p->First()->Decode();
  // 3 cells across and 2 down make 24 x 16 pixels.
  EXPECT_EQ(24, bmp->Width);
  EXPECT_EQ(16, bmp->Height);
  EXPECT_EQ(0u, bmp->GetPixel(22, 15));
  EXPECT_EQ(1u, bmp->GetPixel(23, 15));
  EXPECT_EQ(1u, bmp->GetPixel(0, 0));
}

namespace {

// A Loadstar file: the header, then each section packed on its own.
TBytes Loadstar(const TBytes& header, uint8_t escape, const TBytes& bitmap, const TBytes& screen,
                const TBytes& colourPart) {
  // The header sits behind load address 0x2000. The bitmap runs up to 256 use the given escape;
  // the screen uses escape 0x00, so each of its zero bytes becomes a run. The colour part is
  // appended as it is.
  TBytes file = Cat(Prg(0x2000, header), PackCountValue(bitmap, escape, 256));
  file = Cat(file, PackCountValue(screen, 0x00, 256));
  return Cat(file, colourPart);
}

}  // namespace

TEST(QoCommodore64Test, LoadstarSectionsAndKinds) {
  // Multicolour, 12 rows: 160 x 96, a marker byte before the colour RAM.
  TBytes bitmap(12 * 40 * 8, 0x55), screen(480, 0x47), colour(480, 0x0A);
  // 0x55 fills every pair with 01, so unmarked pixels show the screen's high nibble 4. The
  // bottom-right pixel (159, 95) checks this.
  bitmap[(3 * 40 + 5) * 8 + 2] = 0x1B;
  // A 0xFF mark byte precedes the colour RAM, which is packed with escape 0xD8.
  const TBytes e8Colour = Cat({0xFF}, PackCountValue(colour, 0xD8, 256));
  // The second header byte gives 12 rows, and the last byte is the bitmap escape 0x99.
  auto e8 = Detect("p.shp", Loadstar({0xE8, 12, 0x06, 0x99}, 0x99, bitmap, screen, e8Colour));
  ASSERT_EQ("TQoCommodore64LoHiResShpEngine", e8->First()->EngineClass);
  TQoSourceEngine& engine = *e8->First();
  // 12 rows of 8 lines give the height 96.
  EXPECT_EQ("Commodore 64 160x96x4 Loadstar image", engine.GetDisplayName());
  EXPECT_EQ(kQoC64MulticolourAspect, engine.AspectIndex);
  auto bmp = engine.Decode();
  ExpectMarkedMulticolourCell(*bmp);
  EXPECT_EQ(4u, bmp->GetPixel(159, 95));
  // Without the marker, or with more than 3 bytes left over, it is not a Loadstar file.
  EXPECT_EQ(0, Detect("p.shp", Loadstar({0xE8, 12, 0x06, 0x99}, 0x99, bitmap, screen,
                                        PackCountValue(colour, 0xD8, 256)))
                   ->Engines->Count());
  EXPECT_EQ(0, Detect("p.shp", Cat(Loadstar({0xE8, 12, 0x06, 0x99}, 0x99, bitmap, screen, e8Colour),
                                   {1, 2, 3, 4}))
                   ->Engines->Count());

  // Hires, 39 columns and 2 rows; a run that goes on into the screen section declines.
  TBytes hiresBitmap(2 * 39 * 8, 0), hiresScreen(78, 0x3E);
  // With 39 columns the cell sits at (1 * 39 + 38) * 8 + 7, that is x = 38 * 8 = 304, y = 15; 0x80
  // sets that leftmost pixel to 3 and the next reads 14.
  hiresBitmap[(1 * 39 + 38) * 8 + 7] = 0x80;
  auto a7 = Detect("p.x", Loadstar({0xA7, 2, 0x42}, 0x42, hiresBitmap, hiresScreen, {}));
  ASSERT_EQ("TQoCommodore64LoHiResShpEngine", a7->First()->EngineClass);
  // Under the name .x the claim is kQoC64Other.
  EXPECT_EQ(kQoC64Other, a7->First()->DetectFlags);
  bmp = a7->First()->Decode();
  // The width is 39 * 8 = 312.
  EXPECT_EQ(312, bmp->Width);
  EXPECT_EQ(3u, bmp->GetPixel(38 * 8, 15));
  EXPECT_EQ(14u, bmp->GetPixel(38 * 8 + 1, 15));
  // One row: 256 + 64 bitmap bytes, then 40 screen bytes; one more in the run spoils it.
  const TBytes row = Prg(0x2000, {0xA8, 1, 0x42, 0x42, 0, 0, 0x42, 64, 0, 0x00, 40, 0x3E});
  EXPECT_EQ(1, Detect("p.shp", row)->Engines->Count());
  TBytes across = row;
  // Byte 9 is the count of the second bitmap run. 65 makes 321 bitmap bytes, one more than a
  // 320-byte row.
  across[9] = 65;
  EXPECT_EQ(0, Detect("p.shp", across)->Engines->Count());
  // 26 rows, 8320 bitmap bytes, are more than a 200-line screen holds, so the file is refused.
  EXPECT_EQ(0, Detect("p.shp",
                      Loadstar({0xA8, 26, 0x42}, 0x42, TBytes(26 * 320, 0), TBytes(26 * 40, 0), {}))
                   ->Engines->Count());
}

TEST(QoCommodore64Test, GoDotPicturesThroughTheColourMap) {
  TBytes pixels(32000, 0);
  pixels[(1 * 40 + 2) * 32 + 3 * 4 + 1] = 0x3F;  // cell (1, 2), line 3, pixels 2 and 3
  const TBytes packed = PackCountValue(pixels, 0xAD, 256);
  // The file is the signature, the packed pixels, and the escape byte as the last byte.
  TBytes file = Cat(Cat({'G', 'O', 'D', '0'}, packed), {0xAD});
  auto d = Detect("p.4bt", file);
  ASSERT_EQ("TQoCommodore64LoHiRes4btEngine", d->First()->EngineClass);
  EXPECT_EQ("Commodore 64 320x200x4 GoDot image", d->First()->GetDisplayName());
  auto bmp = d->First()->Decode();
  EXPECT_EQ(11u, bmp->GetPixel(18, 11));  // GoDot 3 is dark grey
  EXPECT_EQ(1u, bmp->GetPixel(19, 11));   // GoDot 15 is white
  // With the last byte no longer the escape, the file is refused.
  file.back() = 0x00;
  EXPECT_EQ(0, Detect("p.4bt", file)->Engines->Count());

  // Bytes 6 and 7 give 2 cells wide and 1 high, which decodes to 16 x 8.
  TBytes clip = {'G', 'O', 'D', '1', 0, 0, 2, 1};
  clip = Cat(Cat(clip, PackCountValue(TBytes(64, 0x99), 0xAD, 256)), {0xAD});
  auto c = Detect("p.clp", clip);
  ASSERT_EQ("TQoCommodore64LoHiResClpEngine", c->First()->EngineClass);
  bmp = c->First()->Decode();
  EXPECT_EQ(16, bmp->Width);
  EXPECT_EQ(8, bmp->Height);
  EXPECT_EQ(10u, bmp->GetPixel(15, 7));  // GoDot 9 is light red
  // 41 cells would be 328 pixels, wider than 40 columns.
  clip[6] = 41;                          // wider than the screen
  EXPECT_EQ(0, Detect("p.clp", clip)->Engines->Count());
}

TEST(QoCommodore64Test, CutPackedFilesEndCleanly) {
  const TBytes body = Multicolour(10001, kKoalaBody);
  // Each entry is a packed file of a different kind, cut below at several lengths.
  const std::vector<std::pair<std::string, TBytes>> files = {
      {"p.gg", Prg(0x6000, Cat(PackValueCount(body, 0xFE), {0xFE, 0, 0}))},
      {"p.ami", Prg(0x4000, PackCountValue(body, 0xC2))},
      {"p.bs", Cat({'B'}, PackWordCount(TBytes(8000, 0x11), 0x9B))},
      {"p.shp", Loadstar({0x00, 0x33, 0x01}, 0x33, TBytes(8000, 1), TBytes(1000, 2),
                         PackCountValue(TBytes(1000, 3), 0xFF, 256))},
      {"p.4bt",
       Cat(Cat({'G', 'O', 'D', '0'}, PackCountValue(TBytes(32000, 7), 0xAD, 256)), {0xAD})},
  };
  for (const auto& [name, file] : files) {
    // The cuts cover the first byte, mid-header, the middle, the last two bytes and the full
    // length.
    for (std::size_t cut : {std::size_t{1}, std::size_t{3}, file.size() / 2, file.size() - 2,
                            file.size() - 1, file.size()}) {
      SCOPED_TRACE(name + " cut at " + std::to_string(cut));
      // The length given is the cut, while the pointer is the whole file, so reading stops at the
      // cut.
      TQoMemoryLoadSource source(name, file.data(), static_cast<int32_t>(cut), false);
      const TQoRoadResult road = QoRunWholeRoad(source, C64Registry());
      // Only the full-length file must decode; for cut files the check is that the whole road runs
      // through without an error failing the test.
      if (cut == file.size()) {
        EXPECT_GT(road.Decodes, 0);
      }
    }
  }
}

TEST(QoCommodore64Test, RealPicturesAreRecognisedAndDecode) {
  QO_REQUIRE_SAMPLES();
  const std::map<std::string, std::string> expectedEngine = {
      {"c64-koala", "TQoCommodore64LoResEngine"},
      {"c64-rainbowpainter", "TQoCommodore64LoResEngine"},
      {"c64-advartstudio-mc", "TQoCommodore64LoResEngine"},
      {"c64-artist64", "TQoCommodore64LoResEngine"},
      {"c64-runpaint", "TQoCommodore64LoResEngine"},
      {"c64-vidcom", "TQoCommodore64LoResEngine"},
      {"c64-saracen", "TQoCommodore64LoResEngine"},
      {"c64-imagesystem", "TQoCommodore64LoResEngine"},
      {"c64-blazingpaddles", "TQoCommodore64LoResEngine"},
      {"c64-amica", "TQoCommodore64LoResAmiEngine"},
      {"c64-koala-packed", "TQoCommodore64LoResGgEngine"},
      {"c64-artstudio-hires", "TQoCommodore64HiResEngine"},
      {"c64-interpaint-hires", "TQoCommodore64HiResEngine"},
      {"c64-hieddi", "TQoCommodore64HiResEngine"},
      {"c64-doodle", "TQoCommodore64HiResEngine"},
      {"c64-doodle-packed", "TQoCommodore64HiResJJEngine"},
      {"c64-multicolor-raw", "TQoCommodore64LoResEngine"},
      {"c64-bitmap-partial", "TQoCommodore64LoResEngine"},
  };
  // Pinned after checking each picture by eye. The Koala and Rainbow Painter files, and the
  // Art Studio and Interpaint files, hold the same pictures.
  const std::map<std::string, std::string> pinned = {
      {"c64/Cyber30a-x.koa", "56584c631de492d2"},
      {"c64/Cyber30a-x.rp", "56584c631de492d2"},
      {"c64/Frontpic.art", "bc5ef672da31295e"},
      {"c64/Frontpic.iph", "bc5ef672da31295e"},
      {"c64/Hii-Eddi.hed", "06a998e12562f255"},
      {"c64/JJMACROSS.JJ", "cfb45e597ed0a766"},
      {"c64/NavySeals.ocp.mpic", "8df08e9d17e5a0de"},
      {"c64/PIC_COS1.koa", "e4ec60961f104b74"},
      {"c64/PIC_GDC.koa", "e120b68a6884394f"},
      {"c64/PPA3BYI.A64", "82ae751cf2abf3e3"},
      {"c64/STILLIFE.rpm", "76cc00ea131e6f9a"},
      {"c64/_b_faraon.ami", "59d99a92dfe81e56"},
      {"c64/albert.dd", "460ff40f8655be66"},
      {"c64/apo343.vid", "2815960532d29ea4"},
      {"c64/carlotta.koa", "e91a5dfdf7520b80"},
      {"c64/cobra.sar", "db86933df8948fe1"},
      {"c64/gglumlite.gg", "5f51755d17ffdcbb"},
      {"c64/imagesys_test_multi.ism", "adab5baeb108046d"},
      {"c64/worldmap.pi", "61d4e47068d5b9f4"},
      // Without load address; and the bitmap of the second alone, in the grey ramp.
      {"c64/adastra_title.bin", "017abf719ac3f980"},
      {"c64/monsterhunter_title.multi.bin", "0cf26d8eafba4b63"},
      {"c64/monsterhunter_title_bitmap.prg", "fec19f7684e8b093"},
  };
  const int decoded = QoCheckRealPictures(C64Registry(), expectedEngine, pinned);
  // 22 equals the number of pinned files, so every pinned picture must decode.
  EXPECT_EQ(22, decoded);
}
