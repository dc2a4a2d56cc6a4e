#pragma once
// The one way from a file to the pictures a front end shows or writes: the file checked
// and read, its candidates rated (with forcing), the engine chosen, the palette type,
// variant, calculation and pixel aspect chosen, the frame taken, the whole-factor
// enlargement, the grey rendering and the animations. The tool, the C interface and the
// Lister's thumbnails call these steps; none repeats one. A choice an
// engine does not offer raises EQoNotOffered with a message that lists what it offers;
// the front end decides what status that is.
//
// A window makes its choices through the same calls: the engine by TQoCandidates::Engine,
// the palette type, variant and calculation by QoSelectPaletteType, QoSelectPaletteVariant
// and QoSelectCalcMode (the lists to offer from QoPaletteTypeLabels, QoPaletteVariants and
// the engine's CalcModes), the aspect by QoSelectAspect (offered: QoAspectEntriesOffered),
// a frame and the export picture by QoPictureOf, grey by QoShownPicture, and what it
// animates by QoAnimationOf.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "color/QoBitmap.h"
#include "engine/QoLoadSource.h"
#include "export/QoAnimatedGif.h"
#include "export/QoExport.h"

// Limits

// Files, buffers and companions of this size or more are not taken; the C interface
// hands it on (orvalon_max_file_size) to the programs over it.
inline constexpr int64_t kQoMaxFileSize = TQoFileLoadSource::kMaxFileSize;
// The limit as messages name it: "10 MiB".
std::string QoMaxFileSizeText();
// Thumbnail boxes take sides of 0 to this many pixels.
inline constexpr int32_t kQoMaxThumbnailSide = 4096;

// Errors

// A choice the engine (or the file) does not offer: an engine, palette type, variant,
// calculation, aspect entry or frame. The message names the choice and lists those
// offered ("...; available: 0 (standard), 1 (linear)", "none" when there are none).
class EQoNotOffered : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A file that cannot be taken before any engine sees it: missing, not a regular file,
// unreadable, or too large. The message starts with the file's name.
class EQoUnreadable : public std::runtime_error {
 public:
  EQoUnreadable(const std::string& message, bool tooLarge)
      : std::runtime_error(message), TooLarge(tooLarge) {}
  bool TooLarge;
};

// "a, b, c", or "none" for no items: the lists of what is offered.
std::string QoJoinOffered(const std::vector<std::string>& items);

// Candidates

// A file or buffer read and rated: its source (with companions and any unwrapped inner
// source) and its ranked engines, best first. The engines read the source, so they are
// declared after it and go first.
struct TQoCandidates {
  std::unique_ptr<TQoLoadSource> Source;
  std::unique_ptr<TQoSourceEngineList> Engines;  // nil for an empty source
  TQoWrapper Wrapper = TQoWrapper::None;

  int Count() const { return Engines ? Engines->Count() : 0; }
  // Claims told by size alone that detection set aside (offered only when forced).
  int SetAsideCount() const { return Engines ? Engines->SetAside.Count() : 0; }
  // Engine index (0 = best); raises EQoNotOffered "engine N is out of range; available:
  // 0 (name), ...".
  TQoSourceEngine& Engine(int index) const;
};

// Reads the file at path (companions come from its folder) and rates it. Raises
// EQoUnreadable "PATH: cannot read: no such file" (or "not a regular file", "larger than
// 10 MiB", and "PATH: cannot read the file" when reading fails). A file no engine
// accepts is no error here: Count() is 0, and the front end says so in its own words.
TQoCandidates QoOpenFile(const std::string& path, const TQoEngineRegistry& registry,
                         const TQoDetectOptions& options);
// Rates a source already in memory (one level of wrapper taken off when nothing accepts
// it). Check its size first with QoCheckBufferSize.
TQoCandidates QoOpenSource(std::unique_ptr<TQoLoadSource> source, const TQoEngineRegistry& registry,
                           const TQoDetectOptions& options);
// Raises EQoUnreadable "WHAT: larger than 10 MiB" for a buffer of the limit or more.
void QoCheckBufferSize(std::size_t size, const std::string& what);
// The name a buffer is known by: the file name it had without any folder part (either
// separator, as a name may come from another system), so that its extension counts and
// no companion is looked for beside it.
std::string QoBufferName(const std::string& name);

// Choices of an engine, as the viewer offers them

// The labels of the palette types offered, in the engine's order.
std::vector<std::string> QoPaletteTypeLabels(const TQoSourceEngine& engine);
// The variants of the selected palette type.
std::vector<std::string> QoPaletteVariants(const TQoSourceEngine& engine);
// The pixel-aspect entries offered, in index order (the engine's own among them).
std::vector<int> QoAspectEntriesOffered(const TQoSourceEngine& engine);

// The calculation modes by name: 0 "standard", 1 "linear".
const char* QoCalcModeName(int mode);
// How a front end names calculation modes in its messages: the tool by name
// (calculation "linear"), the C interface by number (calculation 1, "1 (linear)").
enum class TQoCalcSpelling { Name, Number };

// Each writes a choice into the engine for its next decodes, or raises EQoNotOffered
// and changes nothing.
void QoSelectPaletteType(TQoSourceEngine& engine, const std::string& label);
void QoSelectPaletteVariant(TQoSourceEngine& engine, const std::string& name);
void QoSelectCalcMode(TQoSourceEngine& engine, int mode, TQoCalcSpelling spelling);
// The aspect entry a picture is made for: the engine's own for -1, else one it offers.
int QoSelectAspect(const TQoSourceEngine& engine, int aspect);

// What a front end asks of a file: empty texts and -1 keep the engine's own choice.
struct TQoChoices {
  int Engine = 0;
  std::string PaletteType;  // a label, "Pulsar (205)"
  std::string Variant;
  int CalcMode = -1;  // 0 standard, 1 linear
  int Aspect = -1;
  int Frame = -1;       // -1: the picture as shown; K: screen K of a multi-screen picture
  bool Enlarge = true;  // the export picture's whole-factor enlargement for the aspect
};

// The chosen engine with the palette type, variant and calculation of choices written
// into it; the aspect entry is checked. Raises EQoNotOffered (calculations spelled by
// name).
TQoSourceEngine& QoChooseEngine(const TQoCandidates& candidates, const TQoChoices& choices);

// Pictures

// What a front end shows or writes: the decoded picture (or one of its screens), enlarged
// by whole factors for the aspect entry unless the native size is asked for.
struct TQoPicture {
  std::unique_ptr<TQoBitmap> Bitmap;
  int FrameCount = 0;  // screens the decoded picture held
  int AspectIndex = 0;
  // The enlargement applied: none when the native size was asked for or when the
  // enlarged picture would be too large; PixelAspect is the shape left to each pixel.
  TQoExportRepeat Repeat;
};
// Decodes the engine with its current choices. Raises what decoding raises, EQoNotOffered
// for an aspect entry not offered or a frame beyond the picture's screens ("frame K is
// out of range; the picture has N frames").
TQoPicture QoPictureOf(TQoSourceEngine& engine, int aspect, int frame, bool enlarge);

// The picture as a window shows it at its own size: 32-bit, grey when asked.
std::unique_ptr<TQoBitmap32> QoShownPicture(const TQoBitmap& decoded, bool grey);

// The palette file of the engine's picture with its current choices (JASC-PAL text);
// raises EQoError "the picture has no palette" for a true-colour picture.
std::string QoPaletteFileOf(TQoSourceEngine& engine);

// What the viewer animates, as an animation to write: colour cycling where the engine has
// moving ranges, else the two screens of a flicker picture in turn, each enlarged for the
// aspect entry unless enlarge is false. Raises EQoError when there is nothing to animate.
TQoAnimation QoAnimationOf(TQoSourceEngine& engine, int aspect, bool enlarge);
