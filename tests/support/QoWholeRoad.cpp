/*
 * Runs every engine that claims a source through each decode the viewer can reach, and packs
 * fuzzer bytes into a file name, a body and an optional companion. TQoCarvedSource serves the body
 * from memory and hands out one companion record under whatever name is asked. QoRunWholeRoad
 * detects with forcing on. For each engine it decodes once with the defaults, then once per other
 * palette type, variant and offered calculation mode, restoring each default before the next kind;
 * all decodes draw on one shared budget. QoRegistryExtensions builds, once per registry address,
 * the sorted list that QoDecodeFuzzInput indexes and QoEncodeFuzzInput inverts.
 */
#include "support/QoWholeRoad.h"

#include <algorithm>

#include "export/QoExport.h"

TQoCarvedSource::TQoCarvedSource(const std::string& name, const uint8_t* data, int32_t size,
                                 const uint8_t* companion, int32_t companionSize)
    : TQoMemoryLoadSource(name, data, size, false) {
  // A null pointer or a size of zero or less leaves hasCompanion_ false, so GetCompanion answers
  // null for every name.
  if (companion && companionSize > 0) {
    companion_.Name = "companion";
    companion_.Data = companion;
    companion_.Size = companionSize;
    hasCompanion_ = true;
  }
}

// Answers the single stored companion for any requested name, renaming it and taking the
// lowercased extension of that name each time; the pointer is into this object, and the next call
// rewrites the record it points at.
const TQoLoadSourceRec* TQoCarvedSource::GetCompanion(const std::string& name) {
  if (!hasCompanion_) return nullptr;
  companion_.Name = name;
  companion_.Extension = QoLowerExtension(name);
  return &companion_;
}

namespace {

// One decode with the engine's current choices; EQoError is a clean refusal.
bool DecodeOnce(TQoSourceEngine& engine, int& budget) {
  // A spent budget refuses before decoding and counts as no decode; every attempt, successful or
  // failing, costs one unit.
  if (budget <= 0) return false;
  --budget;
  try {
    std::unique_ptr<TQoBitmap> bmp = engine.Decode();
    if (!bmp) return false;
    // Runs the 32-bit conversion of the picture and of every frame; the converted bitmaps
    // themselves are discarded.
    std::unique_ptr<TQoBitmap32> picture = bmp->ToBitmap32();
    for (int i = 0; i < bmp->FrameCount(); ++i) bmp->Frames->GetBitmap(i)->ToBitmap32();
    // Enlarges by the repeat for the engine's aspect and encodes the result as PNG, so the export
    // path runs too; the PNG bytes are not kept.
    std::unique_ptr<TQoBitmap> exported =
        QoEnlarge(std::move(bmp), QoExportRepeat(engine.AspectIndex));
    QoEncodePng(*exported);
    return true;
  } catch (const EQoError&) {
    return false;
  }
}

}  // namespace

TQoRoadResult QoRunWholeRoad(TQoLoadSource& source, const TQoEngineRegistry& registry,
                             int maxDecodes) {
  TQoRoadResult result;
  // Every claim, also those the picture measure sets aside: the viewer offers them when
  // the user forces the file.
  std::unique_ptr<TQoSourceEngineList> engines =
      DetectWithUnwrap(source, registry, nullptr, {.Force = true});
  // With no claims the result keeps zero engines and zero decodes.
  if (!engines) return result;
  result.Engines = engines->Count();
  // One budget serves all engines and all choices: with maxDecodes 3 and two engines offering two
  // palette types each, the first engine uses 2 and the second gets only its default decode.
  int budget = maxDecodes;
  for (int e = 0; e < engines->Count(); ++e) {
    TQoSourceEngine& engine = *engines->GetEngine(e);
    if (DecodeOnce(engine, budget)) ++result.Decodes;
    // Every other choice the viewer offers, one at a time from the defaults.
    const uint8_t defaultType = engine.PaletteType;
    // Skips the default type so it is not decoded twice; the variant and calculation mode stay at
    // their defaults meanwhile.
    for (int t = 0; t < engine.GetPaletteTypeCount(); ++t) {
      if (engine.GetPaletteType(t) == defaultType) continue;
      engine.PaletteType = engine.GetPaletteType(t);
      if (DecodeOnce(engine, budget)) ++result.Decodes;
    }
    // Restored before the variants, so each variant decodes with the default type and not with the
    // last type tried.
    engine.PaletteType = defaultType;
    const std::string defaultVariant = engine.PaletteVariant;
    for (int v = 0; v < engine.GetPaletteVariantCount(); ++v) {
      if (engine.GetPaletteVariant(v) == defaultVariant) continue;
      engine.PaletteVariant = engine.GetPaletteVariant(v);
      if (DecodeOnce(engine, budget)) ++result.Decodes;
    }
    engine.PaletteVariant = defaultVariant;
    const uint8_t defaultCalc = engine.CalcMode;
    // Calculation modes are bits 0 and 1 of CalcModes: with CalcModes 3 and default 0 only mode 1
    // is tried, and with CalcModes 1 none is.
    for (uint8_t calc = 0; calc < 2; ++calc) {
      if (calc == defaultCalc || !(engine.CalcModes & (1u << calc))) continue;
      engine.CalcMode = calc;
      if (DecodeOnce(engine, budget)) ++result.Decodes;
    }
    // Leaves the engine with its default choices once its round is over.
    engine.CalcMode = defaultCalc;
  }
  return result;
}

// Caches in statics keyed by the registry's address, so a repeat call with the same registry
// returns the same vector untouched; another registry rebuilds it in place, and a reference kept
// from an earlier call then sees the new list.
const std::vector<std::string>& QoRegistryExtensions(const TQoEngineRegistry& registry) {
  static const TQoEngineRegistry* cachedFor = nullptr;
  static std::vector<std::string> extensions;
  if (cachedFor == &registry) return extensions;
  extensions.clear();
  for (const TQoEngineClass& engineClass : registry.Classes()) {
    // Engines that need data to be built are reached through the other extensions.
    const std::string extension = QoDescribeEngineClass(engineClass).DefaultExtension;
    // Classes whose description gives no default extension add nothing.
    if (!extension.empty()) extensions.push_back(extension);
  }
  // Wrapper and inner extensions that no engine names as its default.
  for (const char* extra : {".bin", ".$c", ".flash.scr", ".zxb"}) extensions.push_back(extra);
  // Sorting and removing duplicates fixes each extension's index, which the fuzz input carries in
  // its first two bytes.
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  cachedFor = &registry;
  return extensions;
}

// Byte 0 and the upper seven bits of byte 1 form an index into the extensions, taken modulo their
// count; bit 0 of byte 1 asks for a companion whose length is bytes 2 and 3, little-endian.
// Example: 03 01 05 00 followed by 10 bytes picks extension 3, takes the last 5 bytes as the
// companion and bytes 4 to 8 as data.
TQoFuzzInput QoDecodeFuzzInput(const uint8_t* data, std::size_t size,
                               const std::vector<std::string>& extensions) {
  TQoFuzzInput input;
  input.Name = "fuzz";
  // Fewer than two bytes: the input comes back with only the bare name set.
  if (size < 2) return input;
  const std::size_t pick = data[0] | static_cast<std::size_t>(data[1] >> 1) << 8;
  if (!extensions.empty()) input.Name += extensions[pick % extensions.size()];
  std::size_t start = 2, end = size;
  // With the flag set but fewer than four bytes, the flag is ignored and everything after byte 1
  // is data.
  if ((data[1] & 1) && size >= 4) {
    const std::size_t wanted = data[2] | (static_cast<std::size_t>(data[3]) << 8);
    start = 4;
    // min keeps the companion inside the remaining bytes: a wanted 65535 on 10 remaining bytes
    // takes all 10 and leaves the data empty.
    const std::size_t companion = std::min(wanted, end - start);
    // The companion is cut from the end, so the data runs from byte 4 up to where the companion
    // begins.
    input.Companion = data + end - companion;
    input.CompanionSize = static_cast<int32_t>(companion);
    end -= companion;
  }
  input.Data = data + start;
  input.Size = static_cast<int32_t>(end - start);
  return input;
}

// Builds input that QoDecodeFuzzInput reads back as the given extension and file. Byte 1 keeps bit
// 0 clear, so no companion is read. An extension not in the list leaves both bytes zero, which
// decodes as index 0.
std::vector<uint8_t> QoEncodeFuzzInput(const std::string& extension,
                                       const std::vector<uint8_t>& file,
                                       const std::vector<std::string>& extensions) {
  std::vector<uint8_t> input(2 + file.size(), 0);
  std::copy(file.begin(), file.end(), input.begin() + 2);
  const auto found = std::find(extensions.begin(), extensions.end(), extension);
  if (found != extensions.end()) {
    const std::size_t pick = static_cast<std::size_t>(found - extensions.begin());
    // Index 300 gives byte 0 = 44 and byte 1 = 1 shifted left = 2, which decodes as 44 | 1 << 8 =
    // 300.
    input[0] = static_cast<uint8_t>(pick);
    input[1] = static_cast<uint8_t>((pick >> 8) << 1);
  }
  return input;
}
