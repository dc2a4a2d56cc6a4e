/*
 * Shows Sega Master System mode 4 screens from MSBMP files and MEKA snapshots. Each constructor
 * reads its header once more, raising an internal error if it no longer reads, and hands the video
 * state to SetUp. The shared Decode then builds the palette from the state's CRAM and lets
 * QoSMSRender draw into an 8-bit bitmap.
 */
#include "platforms/SegaMasterSystem/QoOpenPlatformSegaMasterSystem.h"

#include "base/QoErrors.h"
#include "color/QoAspect.h"
#include "engine/QoFormatRow.h"

TQoBaseSegaMasterSystemEngine::TQoBaseSegaMasterSystemEngine(TQoLoadSource& source,
                                                             const char* className)
    : TQoSourceEngine(source, className) {
  PlatformName = "Sega Master System";
}

void TQoBaseSegaMasterSystemEngine::SetUp(const TQoSMSVideoState& state) {
  State = state;
  Width = State.Width();
  Height = 192;
  ColorDepth = 5;
  AspectIndex = kQoAspect1138to1;
  AspectMask |= QoAspectBit(AspectIndex);
}

std::unique_ptr<TQoBitmap> TQoBaseSegaMasterSystemEngine::Decode() {
  EnsureSourcePalette();
  QoSMSColors(*SourcePalette);
  Palette->Clear();
  // Palette entry i comes from CRAM byte i, whose low 6 bits pick one of the SMS colours in
  // SourcePalette, so the indices QoSMSRender writes land on the colours the CRAM gives.
  for (std::size_t i = 0; i < TQoSMSVideoState::kCramSize; ++i) {
    Palette->Add(SourcePalette->GetStdRGB(State.Cram.U8(i) & 63));
  }
  auto bmp = std::make_unique<TQoBitmap8>(Width, Height, Palette.get());
  QoSMSRender(State, *bmp);
  return bmp;
}

uint8_t TQoSegaMasterSystemEngine::Detect(TQoLoadSource& source) {
  return QoDetectByHeader<TQoMSBMPHeader>(source, {.Extensions = Extensions});
}

TQoSegaMasterSystemEngine::TQoSegaMasterSystemEngine(TQoLoadSource& source)
    : TQoBaseSegaMasterSystemEngine(source, ClassName) {
  TQoMSBMPHeader header;
  if (!header.Read(Bytes())) qo::RaiseInternalError();
  DefaultExtension = Extensions.First();
  InfoTitle = header.Title(Bytes());
  SetUp(header.State(Bytes()));
}

uint8_t TQoMekaSnapshotEngine::Detect(TQoLoadSource& source) {
  TQoMekaSnapshot snapshot;
  // Any file whose snapshot reads counts as signed, whatever its extension.
  return snapshot.Read(source.Bytes()) ? kQoDetectSignature : 0;
}

TQoMekaSnapshotEngine::TQoMekaSnapshotEngine(TQoLoadSource& source)
    : TQoBaseSegaMasterSystemEngine(source, ClassName) {
  TQoMekaSnapshot snapshot;
  if (!snapshot.Read(Bytes())) qo::RaiseInternalError();
  // Keeps the file's own extension, so a save slot such as .s03 keeps its number.
  DefaultExtension = source.Extension;
  SetUp(snapshot.State(Bytes()));
}

void RegisterSegaMasterSystemEngines(TQoEngineRegistry& registry) {
  QoRegisterEngines<TQoSegaMasterSystemEngine, TQoMekaSnapshotEngine>(registry);
}
