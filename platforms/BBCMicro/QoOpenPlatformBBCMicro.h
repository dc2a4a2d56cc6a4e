#pragma once
// The BBC Micro module: screen dumps of modes 0, 1, 2, 4, 5 and 8 (some with the logical
// palette in front, some saved partly), teletext pages of mode 7, NuLA 16-colour mode 2
// pictures and packed LdPic pictures.

#include <array>
#include <memory>
#include <vector>

#include "engine/QoFormatRow.h"
#include "platforms/BBCMicro/QoPlatformBBCMicro.h"
#include "platforms/BBCMicro/QoPlatformBBCMicroTeletext.h"

// One size a mode's dump comes in: where the screen starts, whether four logical palette
// bytes lead, whether only the format's default extension names a file of that size (the
// other names belong to a program that saves the bare screen alone), and whether other
// modes' dumps share the size, so that under a name of none of them the packing the data
// favours (QoBBCFavouredBits) ranks its mode first.
struct TQoBBCDumpSize {
  std::size_t Size = 0;  // 0 ends the list
  std::size_t ScreenAt = 0;
  bool PaletteBytes = false;
  bool DefaultNameOnly = false;
  bool OrderedByData = false;
};

struct TQoBBCMicroFormat : TQoRowFacts {
  int Mode;
  int Columns;  // byte-wide cells a line: 80 for 20 KB screens, 40 for 10 KB
  int Bits;     // bits a pixel
  std::array<TQoBBCDumpSize, 3> Sizes;
  // Whether a file of whole character rows (Columns * 8 bytes each) short of the whole
  // screen is taken too: a screen saved partly, from its top. A size that is a whole
  // screen of another mode stays that mode's.
  bool WholeRows;
};

// What every BBC engine shares: the platform, the picture geometry of a mode, the aspect
// choices of its pixel width, and the decoding of a screen.
class TQoBBCMicroEngine : public TQoSourceEngine {
 public:
  TQoBBCMicroEngine(TQoLoadSource& source, const char* className);

 protected:
  // Width, height, depth, description and aspect choices of a screen of that layout.
  void SetMode(int mode, int columns, int bits, int32_t depth);
  std::unique_ptr<TQoBitmap> DecodeScreen(TQoByteView data, std::size_t at, int columns, int bits,
                                          uint32_t mask);
  // Black, red, yellow, white, or the four logical colours given.
  void SetFourColors(const uint8_t* logical);
  void SetEightColors();
};

class TQoBBCMicroScreenEngine : public TQoBBCMicroEngine {
  QO_ROW_FAMILY(TQoBBCMicroScreenEngine, TQoBBCMicroFormat);
  static constexpr TQoToldBy ToldBy = tbSize;

 private:
  const TQoBBCMicroFormat& format_;
  TQoBBCDumpSize size_;  // the size of the file's kind (Size 0: none)
};

// clang-format off
QO_ROW_ENGINE(TQoBBCMicro0Engine, TQoBBCMicroScreenEngine, TQoBBCMicroFormat, "BBC Micro screen (mode 0)", ".bb0 .as0", 0, 80, 1, {{{20480, 0, false, false, true}}}, true);
QO_ROW_ENGINE(TQoBBCMicro1Engine, TQoBBCMicroScreenEngine, TQoBBCMicroFormat, "BBC Micro screen (mode 1)", ".bb1 .as1", 1, 80, 2, {{{20480, 0, false, false, true}, {21248, 768, false, true, false}, {20484, 4, true, true, false}}}, true);
QO_ROW_ENGINE(TQoBBCMicro2Engine, TQoBBCMicroScreenEngine, TQoBBCMicroFormat, "BBC Micro screen (mode 2)", ".bb2 .as2", 2, 80, 4, {{{20480, 0, false, false, true}}}, true);
QO_ROW_ENGINE(TQoBBCMicro4Engine, TQoBBCMicroScreenEngine, TQoBBCMicroFormat, "BBC Micro screen (mode 4)", ".bb4 .as4", 4, 40, 1, {{{10240, 0, false, false, false}}}, true);
QO_ROW_ENGINE(TQoBBCMicro5Engine, TQoBBCMicroScreenEngine, TQoBBCMicroFormat, "BBC Micro screen (mode 5)", ".bb5 .as5", 5, 40, 2, {{{10240, 0, false, false, false}, {10244, 4, true, true, false}}}, true);
QO_ROW_ENGINE(TQoBBCMicro8Engine, TQoBBCMicroScreenEngine, TQoBBCMicroFormat, "BBC Micro screen (mode 8)", ".bb8", 8, 40, 4, {{{10240, 0, false, false, false}}}, false);
// clang-format on

class TQoBBCMicro2NulaEngine : public TQoBBCMicroEngine {
  QO_ENGINE_CLASS(TQoBBCMicro2NulaEngine, "BBC Micro NuLA screen (mode 2)", ".bbc", tbSignature);
};

// A MODE 7 screen: a teletext page of 40 x 25 characters, shown as the SAA5050 draws it.
// A page that flashes has two frames, the flashing characters shown and hidden.
class TQoBBCMicro7Engine : public TQoBBCMicroEngine {
  // Told by its size and by what a page holds (QoLooksLikeTeletextPage), unless named.
  QO_ENGINE_CLASS(TQoBBCMicro7Engine, "BBC Micro screen (mode 7, teletext)", ".m7 .ttx", tbSize);

 private:
  std::vector<TQoTeletextCell> cells_;
};

class TQoBBCMicroLdPicEngine : public TQoBBCMicroEngine {
  // Told by the layout of its header and packed data.
  QO_ENGINE_CLASS(TQoBBCMicroLdPicEngine, "LdPic", ".bbg", tbSignature);

  TQoBBCLdPicHeader Header;
  std::vector<uint8_t> Screen;  // unpacked on the first decode
};

void RegisterBBCMicroEngines(TQoEngineRegistry& registry);
