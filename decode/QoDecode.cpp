/*
 * Turns a path or an in-memory source into rated candidates, then into an engine with the front
 * end's choices written into it, and finally into pictures, palette text or animations. QoOpenFile
 * rejects missing, non-regular, oversized and unreadable files, then hands the source to
 * QoOpenSource, which runs detection only when the source holds bytes. Each Select function checks
 * a choice against what the engine offers. It then either writes the choice into the engine or
 * raises EQoNotOffered, whose message lists the offered values through QoJoinOffered. QoPictureOf,
 * QoPaletteFileOf and QoAnimationOf decode with whatever choices the engine holds at that moment,
 * so the selections must come first.
 */
#include "decode/QoDecode.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "export/QoScaling.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void RaiseNotOffered(const std::string& choice,
                                  const std::vector<std::string>& offered) {
  // The message reads, for example, `variant "x" is not offered; available: a, b`, or ends in
  // "none" when nothing is offered.
  throw EQoNotOffered(choice + " is not offered; available: " + QoJoinOffered(offered));
}

// Number spelling gives "1 (linear)" for mode 1; Name spelling gives just "linear".
std::string CalcModeSpelled(int mode, TQoCalcSpelling spelling) {
  if (spelling == TQoCalcSpelling::Number) {
    return std::to_string(mode) + " (" + QoCalcModeName(mode) + ")";
  }
  return QoCalcModeName(mode);
}

std::unique_ptr<TQoBitmap> Decoded(TQoSourceEngine& engine) {
  std::unique_ptr<TQoBitmap> bmp = engine.Decode();
  // A null bitmap is turned into an internal error, so every caller can dereference the result
  // without checking.
  if (!bmp) qo::RaiseInternalError();
  return bmp;
}

}  // namespace

std::string QoMaxFileSizeText() {
  // Integer division: a limit of 10 × 1024 × 1024 bytes gives "10 MiB", and any part of a MiB is
  // dropped.
  return std::to_string(kQoMaxFileSize / (1024 * 1024)) + " MiB";
}

std::string QoJoinOffered(const std::vector<std::string>& items) {
  if (items.empty()) return "none";
  std::string text;
  // The separator goes before every item except the first, so {"a", "b"} becomes "a, b".
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

TQoSourceEngine& TQoCandidates::Engine(int index) const {
  // An out-of-range index lists every engine as "index (display name)"; with no engines the list
  // after "available: " is empty.
  if (index < 0 || index >= Count()) {
    std::ostringstream list;
    for (int i = 0; i < Count(); ++i) {
      list << (i ? ", " : "") << i << " (" << Engines->GetEngine(i)->GetDisplayName() << ")";
    }
    throw EQoNotOffered("engine " + std::to_string(index) +
                        " is out of range; available: " + list.str());
  }
  return *Engines->GetEngine(index);
}

TQoCandidates QoOpenFile(const std::string& path, const TQoEngineRegistry& registry,
                         const TQoDetectOptions& options) {
  // A file that is not there, or too large to take, is a read error rather than a file
  // nobody recognises.
  std::error_code error;
  // The error_code overloads do not throw, and a failed query yields false, so a missing path and
  // a directory both land here; fs::exists then tells them apart.
  if (!fs::is_regular_file(path, error)) {
    throw EQoUnreadable(path + ": cannot read: " +
                            (fs::exists(path, error) ? "not a regular file" : "no such file"),
                        false);
  }
  const auto size = fs::file_size(path, error);
  // The limit itself counts as too large. If file_size failed, this check is skipped and the read
  // is still attempted.
  if (!error && size >= static_cast<uintmax_t>(kQoMaxFileSize)) {
    throw EQoUnreadable(path + ": cannot read: larger than " + QoMaxFileSizeText(), true);
  }
  auto source = std::make_unique<TQoFileLoadSource>(path);
  // A source that read zero bytes from a file reporting a non-zero size means the read failed. A
  // truly empty file passes on and ends with zero candidates.
  if (source->Size == 0 && !error && size > 0) {
    throw EQoUnreadable(path + ": cannot read the file", false);
  }
  return QoOpenSource(std::move(source), registry, options);
}

TQoCandidates QoOpenSource(std::unique_ptr<TQoLoadSource> source, const TQoEngineRegistry& registry,
                           const TQoDetectOptions& options) {
  TQoCandidates candidates;
  candidates.Source = std::move(source);
  // For an empty source, Engines stays null and Count() gives 0; detection may also record in
  // Wrapper the wrapper it took off.
  if (candidates.Source->Size > 0) {
    candidates.Engines =
        DetectWithUnwrap(*candidates.Source, registry, &candidates.Wrapper, options);
  }
  return candidates;
}

std::string QoBufferName(const std::string& name) {
  // Either separator cuts, so "dir\\pic.ext" and "dir/pic.ext" both give "pic.ext". A name ending
  // in a separator gives "".
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

void QoCheckBufferSize(std::size_t size, const std::string& what) {
  if (size >= static_cast<std::size_t>(kQoMaxFileSize)) {
    throw EQoUnreadable(what + ": larger than " + QoMaxFileSizeText(), true);
  }
}

std::vector<std::string> QoPaletteTypeLabels(const TQoSourceEngine& engine) {
  std::vector<std::string> labels;
  for (uint8_t type : engine.PaletteTypes) labels.push_back(QoPaletteTypeLabel(type));
  return labels;
}

std::vector<std::string> QoPaletteVariants(const TQoSourceEngine& engine) {
  std::vector<std::string> names;
  for (int i = 0; i < engine.GetPaletteVariantCount(); ++i) {
    names.push_back(engine.GetPaletteVariant(i));
  }
  return names;
}

std::vector<int> QoAspectEntriesOffered(const TQoSourceEngine& engine) {
  // Bit i of the combined mask marks aspect entry i as offered, so the entries come out in index
  // order.
  const uint64_t offered = QoOfferedAspects(engine.AspectMask, engine.AspectIndex);
  std::vector<int> entries;
  for (int i = 0; i < kQoAspectCount; ++i) {
    if (offered & QoAspectBit(i)) entries.push_back(i);
  }
  return entries;
}

const char* QoCalcModeName(int mode) {
  // Any value other than 1 is named "standard".
  return mode == 1 ? "linear" : "standard";
}

void QoSelectPaletteType(TQoSourceEngine& engine, const std::string& label) {
  // Choices are matched by label text, and the first palette type whose label equals it wins.
  const auto it = std::find_if(engine.PaletteTypes.begin(), engine.PaletteTypes.end(),
                               [&](uint8_t type) { return label == QoPaletteTypeLabel(type); });
  if (it == engine.PaletteTypes.end()) {
    RaiseNotOffered("palette \"" + label + "\"", QoPaletteTypeLabels(engine));
  }
  engine.PaletteType = *it;
}

void QoSelectPaletteVariant(TQoSourceEngine& engine, const std::string& name) {
  // The list comes from the currently selected palette type, so a variant must be chosen after its
  // type.
  const std::vector<std::string> names = QoPaletteVariants(engine);
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    RaiseNotOffered("variant \"" + name + "\"", names);
  }
  engine.PaletteVariant = name;
}

void QoSelectCalcMode(TQoSourceEngine& engine, int mode, TQoCalcSpelling spelling) {
  // Checking known first keeps the shift from running with a negative or too-large count when the
  // mode is outside 0 and 1.
  const bool known = mode == 0 || mode == 1;
  if (!known || !(engine.CalcModes & (1u << mode))) {
    std::vector<std::string> modes;
    for (int offered = 0; offered < 2; ++offered) {
      if (engine.CalcModes & (1u << offered)) modes.push_back(CalcModeSpelled(offered, spelling));
    }
    const std::string asked = spelling == TQoCalcSpelling::Number
                                  ? std::to_string(mode)
                                  : "\"" + std::string(QoCalcModeName(mode)) + "\"";
    RaiseNotOffered("calculation " + asked, modes);
  }
  engine.CalcMode = static_cast<uint8_t>(mode);
}

int QoSelectAspect(const TQoSourceEngine& engine, int aspect) {
  // -1 returns the engine's own entry without checking it against the offered list.
  if (aspect == -1) return engine.AspectIndex;
  const std::vector<int> offered = QoAspectEntriesOffered(engine);
  if (std::find(offered.begin(), offered.end(), aspect) == offered.end()) {
    std::vector<std::string> entries;
    for (int i : offered)
      entries.push_back(std::to_string(i) + " (" + QoAspectEntry(i).Label + ")");
    RaiseNotOffered("aspect entry " + std::to_string(aspect), entries);
  }
  return aspect;
}

TQoSourceEngine& QoChooseEngine(const TQoCandidates& candidates, const TQoChoices& choices) {
  // Order matters: the variant list depends on the palette type chosen just before it.
  TQoSourceEngine& engine = candidates.Engine(choices.Engine);
  if (!choices.PaletteType.empty()) QoSelectPaletteType(engine, choices.PaletteType);
  if (!choices.Variant.empty()) QoSelectPaletteVariant(engine, choices.Variant);
  if (choices.CalcMode >= 0) QoSelectCalcMode(engine, choices.CalcMode, TQoCalcSpelling::Name);
  // The result is discarded; the call only raises for an aspect not offered and leaves the engine
  // unchanged.
  QoSelectAspect(engine, choices.Aspect);
  return engine;
}

TQoPicture QoPictureOf(TQoSourceEngine& engine, int aspect, int frame, bool enlarge) {
  TQoPicture picture;
  picture.AspectIndex = QoSelectAspect(engine, aspect);
  std::unique_ptr<TQoBitmap> bmp = Decoded(engine);
  picture.FrameCount = bmp->FrameCount();
  // A negative frame keeps every screen, and FrameCount still reports the decoded total.
  if (frame >= 0) {
    const int frames = picture.FrameCount;
    if (frame >= frames) {
      throw EQoNotOffered("frame " + std::to_string(frame) + " is out of range; the picture has " +
                          std::to_string(frames) + (frames == 1 ? " frame" : " frames"));
    }
    bmp = bmp->Frames->Extract(frame);
  }
  const TQoExportRepeat repeat =
      enlarge ? QoExportRepeat(picture.AspectIndex) : QoNativeRepeat(picture.AspectIndex);
  // The sizes are taken before bmp is moved into QoEnlarge, so a fallback can be detected
  // afterwards.
  const int32_t decodedWidth = bmp->Width, decodedHeight = bmp->Height;
  picture.Bitmap = QoEnlarge(std::move(bmp), repeat);
  // QoEnlarge keeps the picture as decoded when the enlargement would be too large.
  const bool enlarged = picture.Bitmap->Width == decodedWidth * repeat.RepeatX &&
                        picture.Bitmap->Height == decodedHeight * repeat.RepeatY;
  // Decoded 320×200 with repeat 2×1 gives 640×200 when enlarged; if QoEnlarge returned 320×200
  // instead, Repeat reverts to the native one.
  picture.Repeat = enlarged ? repeat : QoNativeRepeat(picture.AspectIndex);
  return picture;
}

std::unique_ptr<TQoBitmap32> QoShownPicture(const TQoBitmap& decoded, bool grey) {
  std::unique_ptr<TQoBitmap32> shown = decoded.ToBitmap32();
  // The conversion works in place on the 32-bit copy, so decoded itself is left unchanged.
  if (grey) QoConvertToGray(*shown);
  return shown;
}

std::string QoPaletteFileOf(TQoSourceEngine& engine) {
  // The bitmap is not used; Palette is read only after Decode has run with the engine's current
  // choices.
  const std::unique_ptr<TQoBitmap> bmp = Decoded(engine);
  if (engine.Palette->GetCount() == 0) throw EQoError("the picture has no palette");
  return QoPaletteToText(*engine.Palette);
}

TQoAnimation QoAnimationOf(TQoSourceEngine& engine, int aspect, bool enlarge) {
  const int aspectIndex = QoSelectAspect(engine, aspect);
  const TQoExportRepeat repeat =
      enlarge ? QoExportRepeat(aspectIndex) : QoNativeRepeat(aspectIndex);
  std::unique_ptr<TQoBitmap> bmp = Decoded(engine);
  // Moving cycle ranges take precedence over screens, even for a picture with two frames.
  if (QoHasMovingCycleRange(engine.CycleRanges)) {
    return QoCycleAnimation(QoEnlarge(std::move(bmp), repeat), engine.CycleRanges);
  }
  // With exactly two frames, each Extract(0) takes the first screen that remains, so the loop
  // yields screen 0 and then screen 1.
  if (bmp->FrameCount() == 2) {
    std::vector<std::unique_ptr<TQoBitmap>> screens;
    for (int k = 0; k < 2; ++k) {  // Extract hands over the first remaining screen
      screens.push_back(QoEnlarge(bmp->Frames->Extract(0), repeat));
    }
    return QoScreenAnimation(std::move(screens));
  }
  // More than two screens raise here; a single screen without cycling falls through to the final
  // error.
  if (bmp->FrameCount() > 2) {
    throw EQoError("the picture has " + std::to_string(bmp->FrameCount()) +
                   " screens and no colour cycling; --animate loops two screens (--frame K "
                   "writes one)");
  }
  throw EQoError(
      "nothing to animate: the picture has no colour cycling and is not made of two screens");
}
