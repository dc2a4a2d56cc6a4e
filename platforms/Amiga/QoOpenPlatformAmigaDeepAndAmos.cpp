// DEEP true-colour pictures, and the picture and sprite banks of AMOS BASIC.

#include <algorithm>
#include <string>

#include "base/QoErrors.h"
#include "engine/QoStreamReaders.h"
#include "platforms/Amiga/QoOpenPlatformAmiga.h"

namespace {

constexpr TQoExtensions kAMOSExtensions = kQoAmigaAMOSExtensions;
// A bank set is saved as a bank file too, or with its own extension.
constexpr TQoExtensions kAMOSSetExtensions = TQoAmigaAMOSBankSetEngine::Extensions;
// Where a sprite or icon bank that lends its colours to a picture bank saved without its
// screen is looked for: the picture's name with one of these extensions.
constexpr const char* kAMOSCompanionExtensions[] = {".abk", ".bnk", ".spr", ".icn", ""};

// Detection of the banks rests on their signatures, not on a size.
uint8_t BankAnswer(const TQoLoadSource& source, const TQoExtensions& extensions = kAMOSExtensions) {
  return QoDetect(source, {.Signed = true, .SizeFlag = false, .Extensions = extensions});
}

// The indexed bitmap of a screen of 1 to 8 planes.
std::unique_ptr<TQoBitmap> IndexedBitmap(int planes, int32_t width, int32_t height,
                                         TQoPalette256* palette) {
  if (planes == 1) return std::make_unique<TQoBitmap1>(width, height, palette);
  if (planes >= 2 && planes <= 4) return std::make_unique<TQoBitmap4>(width, height, palette);
  if (planes >= 5 && planes <= 8) return std::make_unique<TQoBitmap8>(width, height, palette);
  qo::RaiseInternalError();
}

// How many colours a screen of this depth takes from its table: 32 for six planes of
// extra half-brite (their halves follow), else one per value.
int ScreenColorCount(int planes) {
  return planes == 6 ? 32 : 1 << planes;
}

// The palette of an AMOS screen or bank, with the halves of extra half-brite.
void LoadScreenPalette(const TQoAMOSColors& colors, int planes, TQoPalette256& palette) {
  colors.Load(ScreenColorCount(planes), palette);
  if (planes == 6) QoExtendHalfBrite(palette);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// DEEP

uint8_t TQoAmigaDEEPEngine::Detect(TQoLoadSource& source) {
  TQoDEEPChunks chunks;
  if (!chunks.Read(source.Bytes())) return 0;
  return QoDetect(source, {.Signed = true, .Extensions = kQoAmigaIFFExtensions});
}

TQoAmigaDEEPEngine::TQoAmigaDEEPEngine(TQoLoadSource& source)
    : TQoAmigaIFFEngine(source, ClassName) {
  if (!chunks_.Read(Bytes())) qo::RaiseInternalError();
  ANNOChunk = chunks_.ANNO;
  AUTHChunk = chunks_.AUTH;
  BodyChunk = chunks_.DBOD;
  SetTexts();
  Width = chunks_.Width;
  Height = chunks_.Height;
  ColorDepth = 0;
  for (const TQoDEEPElement& e : chunks_.Elements) ColorDepth += e.Depth;
  Description = " image";
  // The display size stands for the page, as the BMHD's does in an ILBM.
  Header.PageWidth = chunks_.DisplayWidth;
  Header.PageHeight = chunks_.DisplayHeight;
  Header.XAspect = chunks_.XAspect;
  Header.YAspect = chunks_.YAspect;
  SelectAspect();
}

TQoByteView TQoAmigaDEEPEngine::PixelBytes() {
  if (unpacked_) return pixelData_;
  const TQoByteView body = chunks_.DBOD.Data;
  const std::size_t size = chunks_.PixelBytes();
  switch (chunks_.Compression) {
    case 0:
      pixelData_ = body;
      break;
    case 1:
      // The runs count whole pixels, one byte per element.
      pixels_.assign(size, 0);
      QoUnpackDEEPPixelRuns(body, chunks_.Elements.size(), pixels_.data(), size);
      pixelData_ = TQoByteView(pixels_.data(), size);
      break;
    case 5:
      pixels_.assign(size, 0);
      QoUnpackDEEPDeltas(body, chunks_.TVDC.Data, Width, Height,
                         static_cast<int>(chunks_.Elements.size()), pixels_.data());
      pixelData_ = TQoByteView(pixels_.data(), size);
      break;
    default:
      qo::RaiseInternalError();
  }
  unpacked_ = true;
  return pixelData_;
}

std::unique_ptr<TQoBitmap> TQoAmigaDEEPEngine::Decode() {
  const TQoByteView data = PixelBytes();
  Palette->Clear();
  auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
  TQoByteCursor in(data);
  std::vector<uint32_t> row(static_cast<std::size_t>(Width), 0);
  for (int y = 0; y < Height; ++y) {
    std::fill(row.begin(), row.end(), 0u);
    bool ended = false;
    for (int x = 0; x < Width && !ended; ++x) {
      uint32_t r = 0, g = 0, b = 0;
      for (const TQoDEEPElement& e : chunks_.Elements) {
        uint8_t v = 0;
        if (!in.TryNext(v)) {
          ended = true;
          break;
        }
        if (e.Type == 1) r = v;
        if (e.Type == 2) g = v;
        if (e.Type == 3) b = v;
      }
      if (!ended) row[static_cast<std::size_t>(x)] = r << 16 | g << 8 | b;
    }
    bmp->SetRow(y, row.data(), Width);
    if (ended) break;
  }
  return bmp;
}

// ---------------------------------------------------------------------------------------
// AMOS picture banks

uint8_t TQoAmigaAMOSEngine::Detect(TQoLoadSource& source) {
  TQoAMOSPicture picture;
  return picture.Read(source.Bytes()) ? BankAnswer(source) : 0;
}

TQoAmigaAMOSEngine::TQoAmigaAMOSEngine(TQoLoadSource& source)
    : TQoAmigaAMOSEngine(source, TQoAMOSColors()) {}

TQoAmigaAMOSEngine::TQoAmigaAMOSEngine(TQoLoadSource& source, const TQoAMOSColors& setColors)
    : TQoAmigaIFFEngine(source, ClassName) {
  if (!picture_.Read(Bytes())) qo::RaiseInternalError();
  if (picture_.HasScreen) {
    colors_ = picture_.Colors;
  } else {
    colors_ = setColors.Count() > 0 ? setColors : CompanionColors();
  }
  ModeName = "AMOS";
  DefaultExtension = std::string(kAMOSExtensions.First());
  Width = 8 * static_cast<int32_t>(picture_.RowBytes);
  Height = picture_.Height();
  ColorDepth = picture_.Planes;
  displayMode_ = picture_.DisplayMode();
  Camg = displayMode_;
  if (picture_.IsHam()) {
    Description = picture_.Planes == 8 ? " HAM8 image" : " HAM6 image";
  } else {
    Description = picture_.Planes == 6 ? " EHB image" : " image";
  }
  Header.PageWidth = picture_.ScreenWidth;
  Header.PageHeight = picture_.ScreenHeight;
  Header.XAspect = 1;
  Header.YAspect = 1;
  AspectIndex = QoAmigaAspectIndex(true, displayMode_, Header, AspectIndex);
}

TQoAMOSColors TQoAmigaAMOSEngine::CompanionColors() {
  for (const char* extension : kAMOSCompanionExtensions) {
    TQoAMOSSpriteBank bank;
    if (bank.Read(Source->CompanionWithExtension(extension))) return bank.Colors;
  }
  return TQoAMOSColors();
}

void TQoAmigaAMOSEngine::LoadPalette(int count) {
  if (colors_.Count() > 0) {
    colors_.Load(count, *Palette);
    return;
  }
  // No colours anywhere: a ramp from black to white.
  QoAmigaGreyRamp(*Palette, count);
}

std::unique_ptr<TQoBitmap> TQoAmigaAMOSEngine::Decode() {
  if (!unpacked_) {
    const std::size_t size = picture_.PlanarSize();
    if (size > qo::kMaxAllocation) throw EOutOfResources();
    planes_.assign(size, 0);
    QoUnpackAMOSPicture(Bytes(), picture_, planes_.data());
    unpacked_ = true;
  }
  const TQoByteView data(planes_.data(), planes_.size());
  const int planes = picture_.Planes;
  const std::size_t rowBytes = picture_.RowBytes;
  const std::size_t planeSize = rowBytes * static_cast<std::size_t>(Height);
  std::vector<uint32_t> values(static_cast<std::size_t>(Width));
  if (picture_.IsHam()) {
    const bool ham8 = planes == 8;
    LoadPalette(ham8 ? 64 : 16);
    auto bmp = std::make_unique<TQoBitmap24>(Width, Height);
    std::vector<uint32_t> colors(values.size());
    for (int y = 0; y < Height; ++y) {
      QoReadPlanarRow(data, static_cast<std::size_t>(y) * rowBytes, planeSize, planes, Width,
                      values.data());
      if (ham8) {
        QoDecodeHam8Row(values.data(), Width, *Palette, colors.data());
      } else {
        QoDecodeHam6Row(values.data(), Width, *Palette, colors.data());
      }
      bmp->SetRow(y, colors.data(), Width);
    }
    // A hold-and-modify picture has no palette to show.
    Palette->Clear();
    return bmp;
  }
  LoadPalette(ScreenColorCount(planes));
  if (planes == 6) QoExtendHalfBrite(*Palette);
  auto bmp = IndexedBitmap(planes, Width, Height, Palette.get());
  for (int y = 0; y < Height; ++y) {
    QoReadPlanarRow(data, static_cast<std::size_t>(y) * rowBytes, planeSize, planes, Width,
                    values.data());
    bmp->SetRow(y, values.data(), Width);
  }
  return bmp;
}

// ---------------------------------------------------------------------------------------
// AMOS sprite and icon banks

uint8_t TQoAmigaAMOSSpriteBankEngine::Detect(TQoLoadSource& source) {
  TQoAMOSSpriteBank bank;
  return bank.Read(source.Bytes()) ? BankAnswer(source) : 0;
}

TQoAmigaAMOSSpriteBankEngine::TQoAmigaAMOSSpriteBankEngine(TQoLoadSource& source)
    : TQoAmigaIFFEngine(source, ClassName) {
  if (!bank_.Read(Bytes())) qo::RaiseInternalError();
  ModeName = "AMOS";
  DefaultExtension = std::string(kAMOSExtensions.First());
  ColorDepth = bank_.MaxPlanes;
  if (bank_.Sprites.size() == 1) {
    Width = bank_.Sprites[0].Width();
    Height = bank_.Sprites[0].Height;
    Description = bank_.Icons ? " icon" : " sprite";
  } else {
    positions_ = std::make_unique<TQoSpritePositions>();
    for (const TQoAMOSSprite& sprite : bank_.Sprites) {
      if (!sprite.Empty()) positions_->AddSprite(sprite.Width(), sprite.Height);
    }
    positions_->Layout();
    Width = positions_->SheetWidth;
    Height = positions_->SheetHeight;
    const std::string count = std::to_string(bank_.NonEmpty);
    Description =
        bank_.Icons ? " icon bank (" + count + " icons)" : " sprite bank (" + count + " sprites)";
  }
}

std::unique_ptr<TQoBitmap> TQoAmigaAMOSSpriteBankEngine::Decode() {
  LoadScreenPalette(bank_.Colors, ColorDepth, *Palette);
  auto bmp = IndexedBitmap(ColorDepth, Width, Height, Palette.get());
  int k = 0;
  for (const TQoAMOSSprite& sprite : bank_.Sprites) {
    if (sprite.Empty()) continue;
    int32_t left = 0, top = 0;
    if (positions_) {
      const TQoSprite* place = positions_->GetSprite(k);
      left = place->X;
      top = place->Y;
    }
    ++k;
    const std::size_t rowBytes = 2 * static_cast<std::size_t>(sprite.Words);
    const std::size_t planeSize = rowBytes * sprite.Height;
    std::vector<uint32_t> values(static_cast<std::size_t>(sprite.Width()));
    for (int y = 0; y < sprite.Height; ++y) {
      QoReadPlanarRow(sprite.Data, static_cast<std::size_t>(y) * rowBytes, planeSize, sprite.Planes,
                      sprite.Width(), values.data());
      for (int x = 0; x < sprite.Width(); ++x) {
        bmp->SetPixel(left + x, top + y, values[static_cast<std::size_t>(x)]);
      }
    }
  }
  return bmp;
}

// ---------------------------------------------------------------------------------------
// AMOS bank sets

namespace {

// A bank of a set that shows a picture.
struct TSetPicture {
  TQoByteView Bank;
  bool Sprites = false;
};

// A set shows at most this many pictures, whose packed banks unpack to no more than one
// allocation may hold together; a set of thousands of tiny banks (real ones hold a few)
// must not make thousands of engines and pictures.
constexpr std::size_t kMaxSetPictures = 64;

// The picture banks and sprite or icon banks of a set, in the set's order, within the
// limits above, and the colours of its first sprite or icon bank.
std::vector<TSetPicture> SetPictures(TQoByteView file, TQoAMOSColors& spriteColors) {
  std::vector<TSetPicture> pictures;
  std::vector<TQoByteView> banks;
  if (!QoReadAMOSBankSet(file, banks)) return pictures;
  std::size_t unpacked = 0;
  for (const TQoByteView& bank : banks) {
    if (pictures.size() == kMaxSetPictures) break;
    TQoAMOSPicture picture;
    TQoAMOSSpriteBank sprites;
    if (picture.Read(bank)) {
      unpacked += picture.PlanarSize();
      if (unpacked > qo::kMaxAllocation) break;
      pictures.push_back({bank, false});
    } else if (sprites.Read(bank)) {
      if (spriteColors.Count() == 0) spriteColors = sprites.Colors;
      pictures.push_back({bank, true});
    }
  }
  return pictures;
}

}  // namespace

uint8_t TQoAmigaAMOSBankSetEngine::Detect(TQoLoadSource& source) {
  TQoAMOSColors colors;
  return SetPictures(source.Bytes(), colors).empty() ? 0 : BankAnswer(source, kAMOSSetExtensions);
}

TQoAmigaAMOSBankSetEngine::TQoAmigaAMOSBankSetEngine(TQoLoadSource& source)
    : TQoSourceEngineWithSubEngine(source, ClassName) {
  TQoAMOSColors colors;
  const std::vector<TSetPicture> pictures = SetPictures(Bytes(), colors);
  if (pictures.empty()) qo::RaiseInternalError();
  std::unique_ptr<TQoMemoryLoadSource> firstSource;
  std::unique_ptr<TQoSourceEngine> firstEngine;
  for (const TSetPicture& picture : pictures) {
    // The bank stays in the file's data, which outlives the engines.
    auto bank = std::make_unique<TQoMemoryLoadSource>(
        source.Name, picture.Bank.Data(), static_cast<int32_t>(picture.Bank.Size()), false);
    std::unique_ptr<TQoSourceEngine> engine;
    if (picture.Sprites) {
      engine = std::make_unique<TQoAmigaAMOSSpriteBankEngine>(*bank);
    } else {
      engine = std::make_unique<TQoAmigaAMOSEngine>(*bank, colors);
    }
    if (!firstEngine) {
      firstSource = std::move(bank);
      firstEngine = std::move(engine);
    } else {
      sources_.push_back(std::move(bank));
      pictures_.push_back(std::move(engine));
    }
  }
  SetSubEngine(std::move(firstSource), std::move(firstEngine));
  FrameCount = static_cast<int32_t>(pictures.size());
}

std::unique_ptr<TQoBitmap> TQoAmigaAMOSBankSetEngine::Decode() {
  std::unique_ptr<TQoBitmap> bmp = TQoSourceEngineWithSubEngine::Decode();
  if (!bmp || pictures_.empty()) return bmp;
  // Every picture of the set, at its own size and with its own colours.
  bmp->Frames = std::make_unique<TQoBitmapList>();
  bmp->Frames->Add(SubEngine->Decode());
  for (const auto& picture : pictures_) bmp->Frames->Add(picture->Decode());
  return bmp;
}
