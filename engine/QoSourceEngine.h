#pragma once
// The common base of every format engine. An engine is one file format, or one video
// mode of one format: it rates a loaded file (Detect), describes the picture (size,
// depth, texts, palette choices, pixel aspect, colour cycling) and decodes it into an
// indexed bitmap with its palette.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "color/QoBitmap.h"
#include "color/QoColor.h"
#include "engine/QoByteView.h"

class TQoLoadSource;
class TQoSourceEngine;

// Detect flag bits, as every engine uses them; detection turns them into a rating.
enum : uint8_t {
  kQoDetectSignature = 1,       // a signature, magic word or header check passed
  kQoDetectExtension = 2,       // the source's extension is the format's own
  kQoDetectInnerExtension = 4,  // a second, inner extension matched too (".flash.scr")
  kQoDetectSize = 8,            // acceptable on size or structure
};

// The aspect-table entry every engine starts with: square pixels.
inline constexpr uint8_t kQoAspect1to1 = 28;

// One colour-cycling range. Delay counts 1/60-second ticks; 0 is taken as 1.
struct TQoCycleRange {
  int32_t Low = 0;
  int32_t High = 0;
  uint8_t Reverse = 0;  // non-zero rotates towards the lower index
  int32_t Delay = 0;
  int32_t Counter = 0;  // kept by the cycling code; engines leave it 0
};

struct TQoCycleRanges {
  int32_t Count = 0;
  std::array<TQoCycleRange, 256> Items{};
};

using TQoPaletteVariantList = std::vector<std::string>;

// A format's own extensions: lower case, each with its dot, separated by single spaces
// (".sc2 .s02 .grp"). The first is the format's default extension.
class TQoExtensions {
 public:
  constexpr TQoExtensions() = default;
  constexpr TQoExtensions(const char* list)
      : list_(list ? list : "") {}  // NOLINT: rows spell lists as literals
  constexpr explicit TQoExtensions(std::string_view list) : list_(list) {}

  constexpr bool Empty() const { return list_.empty(); }
  // True when extension (lower case, with its dot) is one of the list.
  constexpr bool Has(std::string_view extension) const {
    if (extension.empty()) return false;
    std::string_view rest = list_;
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      const std::string_view item = rest.substr(0, space);
      if (item == extension) return true;
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    return false;
  }
  constexpr std::string_view First() const { return list_.substr(0, list_.find(' ')); }
  constexpr std::string_view List() const { return list_; }
  // Each extension on its own, in the order of the list.
  std::vector<std::string> Items() const;

 private:
  std::string_view list_;
};

// How a file of a format is told before anything else is known of it: by a signature
// (a magic word or a header check) whatever its length, by its length alone (exact
// sizes, or a length that fits the layout), or by a signature and an exact length
// together. A class says which so that people can tell whether a renamed file is found.
enum TQoToldBy : uint8_t { tbUnknown, tbSignature, tbSize, tbBoth };
// "signature", "size", "both"; "" for tbUnknown.
const char* QoToldByName(TQoToldBy toldBy);

// What an engine class tells of itself; see QoDescribeEngineClass.
struct TQoEngineClassInfo {
  std::string Platform;
  std::string DefaultExtension;
  std::string Description;
  // The catalogue entry the class declares before it sees a file: the format's name as
  // its users call it, every extension it takes as its own (lower case, with the dot,
  // the default first), and how a file of it is told: "signature", "size" or "both".
  std::string FormatName;
  std::vector<std::string> Extensions;
  std::string ToldBy;
};

class TQoSourceEngine {
 public:
  TQoSourceEngine(TQoLoadSource& source, const char* className);
  virtual ~TQoSourceEngine();
  TQoSourceEngine(const TQoSourceEngine&) = delete;
  TQoSourceEngine& operator=(const TQoSourceEngine&) = delete;

  // Class-level rating of a file; 0 means "not this format". Every engine class hides
  // this with its own.
  static uint8_t Detect(TQoLoadSource& source);

  // A new bitmap whose palette is Palette at the time of the call, or nil. Rebuilds
  // Palette from PaletteType, PaletteVariant and CalcMode on every call.
  virtual std::unique_ptr<TQoBitmap> Decode();

  // The engine's class name, as registered ("TQoZxSpectrumColorEngine").
  std::string EngineClass;
  TQoLoadSource* Source = nullptr;
  uint8_t DetectFlags = 0;
  int32_t Rating = 0;
  // For a claim told by size or structure alone: how much the decoded picture looks like
  // a picture (0 to 100, see QoPictureLikeness); -1 when detection did not measure it.
  int32_t Likeness = -1;
  // Why detection set this candidate aside (empty while it is offered); set-aside
  // candidates are offered only when the user forces them, after the others.
  std::string DropReason;
  std::string FileName;
  std::string DefaultExtension;
  std::string PlatformName;
  std::string ModeName;
  std::string Description;
  std::string InfoName;
  std::string InfoTitle;
  std::string InfoComment;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t ColorDepth = 0;
  int32_t FrameCount = 0;
  uint8_t HasColorCycling = 0;
  TQoCycleRanges CycleRanges;
  std::unique_ptr<TQoPalette256> Palette;
  std::unique_ptr<TQoPalette256> SourcePalette;
  std::unique_ptr<TQoPalette256> ExtraPalette;
  int32_t PaletteColumns = 0;
  uint64_t AspectMask = 0;
  uint8_t AspectIndex = 0;
  std::vector<uint8_t> PaletteTypes;
  uint8_t PaletteType = 0;
  // Shared, not copied, by wrapping engines; nil when the palette has no variants.
  std::shared_ptr<TQoPaletteVariantList> PaletteVariants;
  std::string PaletteVariant;
  uint8_t CalcModes = 0;  // bit 0 "Standard", bit 1 "Linear"
  uint8_t CalcMode = 0;   // 0 "Standard", 1 "Linear"

  // The name in the viewer's list of image types, e.g. "ZX Spectrum 256x192x4 image".
  std::string GetDisplayName() const;
  uint8_t GetPaletteType(int index) const { return PaletteTypes.at(static_cast<size_t>(index)); }
  int GetPaletteTypeCount() const { return static_cast<int>(PaletteTypes.size()); }
  const std::string& GetPaletteVariant(int index) const;
  int GetPaletteVariantCount() const {
    return PaletteVariants ? static_cast<int>(PaletteVariants->size()) : 0;
  }

  // Palettes stored in the file are offered as variants named "Variant 1", "Variant 2",
  // ... by their position; the number of the selected one, or 0 when none is selected
  // or the name is not of that form.
  static std::string VariantName(int number);
  int SelectedVariantNumber() const;

  // Appends a range (up to 256; further calls do nothing).
  void AddCycleRange(int32_t low, int32_t high, uint8_t reverse, int32_t delay);

  // The whole file this engine was created on, for bounds-checked reads.
  TQoByteView Bytes() const;

  // While set (on this thread), every engine destroyed, also one whose constructor
  // raised, leaves what it had set of its platform, extension and description in sink.
  static void CaptureDescriptions(TQoEngineClassInfo* sink);

 protected:
  // Palette set-up.
  void SetMonoPalette(bool inverted);
  void SetGrayPalette(bool reversed);
  void EnsureSourcePalette();
  void EnsureExtraPalette();
  void BuildMixedPalette();
  void SetMonoMixedPalette();
  void SetSpectrumPalette16(uint8_t level);
  static void SplitSpectrumAttribute(uint8_t attribute, int& ink, int& paper);
  uint8_t SetDefaultSpectrumPaletteTypes();
  void AddPaletteType(uint8_t type) { PaletteTypes.push_back(type); }
  static void ReadBlock(uint8_t* dest, TQoByteCursor& cursor, std::size_t n);
  static void ReadBlockReversed(uint8_t* dest, TQoByteCursor& cursor, std::size_t n);

  // Drawing: column is the byte-wide cell of the row (x = column * pixels per byte),
  // n the number of pixels to write, clipped to what one byte yields; the leftmost
  // pixel comes from the most significant bits unless the name says otherwise.
  static void PlotMono8(TQoBitmap& bmp, uint8_t value, uint32_t paper, uint32_t ink, int column,
                        int y, int n = 8);
  static void PlotMono4(TQoBitmap& bmp, uint8_t value, uint32_t paper, uint32_t ink, int column,
                        int y, int n = 4);
  static void Plot2bpp(TQoBitmap& bmp, uint8_t value, int column, int y, int n = 4);
  static void Plot2bppRun(TQoBitmap& bmp, TQoByteCursor& cursor, int column, int y, int count);
  static void Plot4bppLowFirst(TQoBitmap& bmp, uint8_t value, int column, int y, int n = 2);

  // Two screens: the combined value goes to the first bitmap, the single-screen values
  // to the frames (skipped when nil); a is from the first screen, b from the second.
  static void PlotPair1LsbFirst(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2,
                                uint8_t a, uint8_t b, int column, int y, int n = 8);
  static void PlotPair1(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2, uint8_t a,
                        uint8_t b, int column, int y, int n = 8);
  static void PlotPair1Run(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2,
                           TQoByteCursor& a, TQoByteCursor& b, int column, int y, int count);
  static void PlotPair2(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2, uint8_t a,
                        uint8_t b, int column, int y, int n = 4);
  static void PlotPair2Run(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2,
                           TQoByteCursor& a, TQoByteCursor& b, int column, int y, int count);
  static void PlotPair3(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2, uint8_t a,
                        uint8_t b, int column, int y, int n = 2);
  static void PlotPair3Run(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2,
                           TQoByteCursor& a, TQoByteCursor& b, int column, int y, int count);
  static void PlotPair4(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2, uint8_t a,
                        uint8_t b, int column, int y, int n = 2);
  static void PlotPair4Run(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2,
                           TQoByteCursor& a, TQoByteCursor& b, int column, int y, int count);
  static void PlotAttrPair(TQoBitmap& combined, TQoBitmap* frame1, TQoBitmap* frame2, uint8_t a,
                           uint8_t b, uint32_t paperA, uint32_t inkA, uint32_t paperB,
                           uint32_t inkB, int column, int y, int n = 8);

  // Whole-bitmap operations over the engine's Width x Height.
  void ShiftRows(TQoBitmap& bmp, int count, uint32_t fill) const;
  void ComposeFrames(TQoBitmap& bmp) const;
  void ReduceTrueColor(std::unique_ptr<TQoBitmap>& bmp);
};

// A class reference: the name, the class-level Detect and the virtual constructor, and
// the class's catalogue entry: the format's name as its users call it, the extensions
// it takes as its own and how a file of it is told.
using TQoDetectFunction = uint8_t (*)(TQoLoadSource& source);
using TQoCreateFunction = std::unique_ptr<TQoSourceEngine> (*)(TQoLoadSource& source);

struct TQoEngineClass {
  const char* Name = "";
  TQoDetectFunction Detect = nullptr;
  TQoCreateFunction Create = nullptr;
  const char* FormatName = "";
  TQoExtensions Extensions{};
  TQoToldBy ToldBy = tbUnknown;
};

// The class reference of an engine class E, which declares
//   static constexpr const char* ClassName = "TQo...Engine";
//   static uint8_t Detect(TQoLoadSource&);
//   explicit E(TQoLoadSource&);
// and its catalogue entry, which its Detect uses where it checks extensions:
//   static constexpr const char* FormatName = "Tiny Stuff";
//   static constexpr TQoExtensions Extensions = ".tny .tn1 .tn2 .tn3";
//   static constexpr TQoToldBy ToldBy = tbSignature;
template <class E>
TQoEngineClass QoEngineClassOf() {
  TQoEngineClass engineClass{E::ClassName, &E::Detect,
                             [](TQoLoadSource& source) -> std::unique_ptr<TQoSourceEngine> {
                               return std::make_unique<E>(source);
                             }};
  if constexpr (requires { E::FormatName; }) engineClass.FormatName = E::FormatName;
  if constexpr (requires { E::Extensions; }) engineClass.Extensions = E::Extensions;
  if constexpr (requires { E::ToldBy; }) engineClass.ToldBy = E::ToldBy;
  return engineClass;
}

// Opens the body of a hand-written engine class with everything QoEngineClassOf asks of
// it, each fact stated once: the class name (registered as the class is spelt), the
// catalogue entry (format name, extensions, how a file of it is told), Detect, the
// constructor from a source and Decode. What the class adds follows, public unless it
// says otherwise:
//   class TQoFooEngine : public TQoFooBaseEngine {
//     QO_ENGINE_CLASS(TQoFooEngine, "Foo Paint", ".foo .fo2", tbSignature);
//   };
// A class whose base does the decoding (it only tells its files apart, or sets the base
// up) opens with QO_ENGINE_CLASS_DECODED_BY_BASE instead, which leaves Decode out.
// Formats that differ only in numbers are rows (engine/QoFormatRow.h), not classes.
#define QO_ENGINE_CLASS_DECODED_BY_BASE(Class, Format, ExtensionList, Told) \
 public:                                                                    \
  static constexpr const char* ClassName = #Class;                          \
  static constexpr const char* FormatName = Format;                         \
  static constexpr TQoExtensions Extensions = ExtensionList;                \
  static constexpr TQoToldBy ToldBy = Told;                                 \
  static uint8_t Detect(TQoLoadSource& source);                             \
  explicit Class(TQoLoadSource& source)
#define QO_ENGINE_CLASS(Class, Format, ExtensionList, Told)            \
  QO_ENGINE_CLASS_DECODED_BY_BASE(Class, Format, ExtensionList, Told); \
  std::unique_ptr<TQoBitmap> Decode() override

// The ordered, owning list that detection produces.
class TQoSourceEngineList : public TQoOwningList<TQoSourceEngine> {
 public:
  TQoSourceEngine* GetEngine(int index) const { return Get(index); }
  // Highest rating first; a stable bubble sort, so equal ratings keep registry order.
  void Sort();

  // The candidates detection set aside because their pictures do not look like pictures,
  // each with its DropReason; offered only when forced (then moved to the end of the list).
  TQoOwningList<TQoSourceEngine> SetAside;
};
