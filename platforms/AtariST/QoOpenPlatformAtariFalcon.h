#pragma once
// The Falcon's paint programs: dumps of its 256-colour mode (eight interleaved planes
// with 4-byte palette entries) and of its 16-bit true-colour mode (RGB565 words), with
// small headers and sometimes packed.

#include <memory>
#include <span>
#include <vector>

#include "engine/QoFormatRow.h"
#include "platforms/AtariST/QoOpenPlatformAtariST.h"
#include "platforms/AtariST/QoPlatformAtariFalcon.h"

class TQoAtariFalconEngine : public TQoAtariSTBaseEngine {
 public:
  TQoAtariFalconEngine(TQoLoadSource& source, const char* className, TQoExtensions extensions);

 protected:
  // A 640 x 200 picture of 2 planes has the ST's tall medium-resolution pixels, a
  // 320 x 480 one of 8 planes the Falcon's wide ones.
  void SetFalconAspect();
  void SetAspect(uint8_t index);
  // A buffer of size zero bytes, kept for later decodes; false when it already existed.
  bool EnsureBuffer(std::size_t size);
  std::vector<uint8_t> buffer_;
};

// DelmPaint: Crack Art blocks holding palette and pixels.
struct TQoAtariFalconDelmPaintFormat : TQoRowFacts {
  int ListedBlocks;
  bool TrailingBlock;
  bool Quarters;  // 640 x 480 stored as four 320 x 240 pictures one below the other
};

class TQoAtariFalconDelmPaintEngine : public TQoAtariFalconEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariFalconDelmPaintEngine, TQoAtariFalconDelmPaintFormat);
  static constexpr TQoToldBy ToldBy = tbSize;
};

QO_ROW_ENGINE(TQoAtariFalconDelmPaintDelEngine, TQoAtariFalconDelmPaintEngine,
              TQoAtariFalconDelmPaintFormat, "DelmPaint", ".del", 2, true, false);
QO_ROW_ENGINE(TQoAtariFalconDelmPaintDphEngine, TQoAtariFalconDelmPaintEngine,
              TQoAtariFalconDelmPaintFormat, "DelmPaint (640x480)", ".dph", 10, false, true);

// Bare screens of the Falcon's modes, told by their length: Fuckpaint's 256-colour
// palette and planes, the XGA and FTC RGB565 words.
struct TQoFalconScreenSize {
  int32_t FileSize, Width, Height;
  TQoExtensions Extension;
};

inline constexpr TQoFalconScreenSize kQoFuckpaintSizes[] = {
    {65024, 320, 200, ".pi4"}, {77824, 320, 240, ".pi4"}, {308224, 640, 480, ".pi7"}};
inline constexpr TQoFalconScreenSize kQoXGASizes[] = {
    {153600, 320, 240, ".xga"}, {368640, 384, 480, ".xga"}, {184320, 384, 240, ".ftc"}};

struct TQoAtariFalconBareScreenFormat : TQoRowFacts {
  std::span<const TQoFalconScreenSize> Sizes;
  int32_t ColorDepth;    // 8: the palette's 256 entries, then the planes; 16: RGB565 words
  const char* ModeName;  // "" for none
};

class TQoAtariFalconBareScreenEngine : public TQoAtariFalconEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariFalconBareScreenEngine, TQoAtariFalconBareScreenFormat);
  static constexpr TQoToldBy ToldBy = tbSize;
};

QO_ROW_ENGINE(TQoAtariFalconFuckpaintEngine, TQoAtariFalconBareScreenEngine,
              TQoAtariFalconBareScreenFormat, "Fuckpaint",
              (kQoExtensionUnion<kQoFuckpaintSizes, &TQoFalconScreenSize::Extension>),
              kQoFuckpaintSizes, 8, "Fuckpaint");
QO_ROW_ENGINE(TQoAtariFalconXGAEngine, TQoAtariFalconBareScreenEngine,
              TQoAtariFalconBareScreenFormat, "Falcon true-colour screen (XGA, FTC)",
              (kQoExtensionUnion<kQoXGASizes, &TQoFalconScreenSize::Extension>), kQoXGASizes, 16,
              "");

class TQoAtariFalconTruePaintEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS(TQoAtariFalconTruePaintEngine, "TruePaint / Prism Paint", ".tpi .pnt",
                  tbSignature);

 private:
  TQoTruePaintHeader header_;
};

// DuneGraph: 256 colours, plain (DG1) or in runs filling the planes one after the other
// (DC1, which may also hold them plain).
struct TQoAtariFalconDuneGraphFormat : TQoRowFacts {
  bool Compressed;
};

class TQoAtariFalconDuneGraphEngine : public TQoAtariFalconEngine {
  QO_ROW_FAMILY(TQoAtariFalconDuneGraphEngine, TQoAtariFalconDuneGraphFormat);
  static constexpr TQoToldBy ToldBy = tbSignature;

 private:
  TQoDuneGraphHeader header_;
};

QO_ROW_ENGINE(TQoAtariFalconDuneDG1GraphEngine, TQoAtariFalconDuneGraphEngine,
              TQoAtariFalconDuneGraphFormat, "DuneGraph", ".dg1", false);
QO_ROW_ENGINE(TQoAtariFalconDuneDC1GraphEngine, TQoAtariFalconDuneGraphEngine,
              TQoAtariFalconDuneGraphFormat, "DuneGraph (compressed)", ".dc1", true);

class TQoAtariFalconTmSCranachEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS(TQoAtariFalconTmSCranachEngine, "TmS Cranach", ".esm", tbSignature);
};

class TQoAtariFalconFunnyPaintEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS(TQoAtariFalconFunnyPaintEngine, "Funny Paint", ".fun", tbSignature);
};

// GodPaint, EggPaint, COKE and IndyPaint: a header in front of RGB565 words.
class TQoAtariFalconHighColorEngine : public TQoAtariFalconEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat);
};

// clang-format off
QO_ROW_ENGINE(TQoAtariFalconGodPaintEngine, TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat, "GodPaint", ".god", {}, {}, 2, 4, 6, 0, "GodPaint", nullptr);
QO_ROW_ENGINE(TQoAtariFalconCOKEEngine, TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat, "COKE", ".tg1", "COKE format.", {}, 12, 14, 0, 16, "COKE", nullptr);
QO_ROW_ENGINE(TQoAtariFalconEggPaintEngine, TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat, "EggPaint", ".trp", "TRUP", "tru?", 4, 6, 8, 0, "EggPaint", "Spooky Sprites");
QO_ROW_ENGINE(TQoAtariFalconIndyPaintEngine, TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat, "IndyPaint", ".tru", "Indy", {}, 4, 6, 256, 0, "IndyPaint", nullptr);
// clang-format on

class TQoAtariFalconInShapeEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS(TQoAtariFalconInShapeEngine, "InShape", ".iim", tbSignature);
};

class TQoAtariFalconPixArtEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS(TQoAtariFalconPixArtEngine, "PixArt", ".pix", tbSignature);

 private:
  TQoPixArtHeader header_;
};

class TQoAtariFalconRembrandtEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariFalconRembrandtEngine, "Rembrandt", ".tcp", tbSignature);
};

class TQoAtariFalconSpookySpritesEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS(TQoAtariFalconSpookySpritesEngine, "Spooky Sprites", ".tre", tbSignature);
};

class TQoAtariFalconRagDEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS(TQoAtariFalconRagDEngine, "Rag-D", ".rag", tbSignature);

 private:
  TQoRagDHeader header_;
  // True when the 8-bit data reads smoother as one byte per pixel than as planes.
  bool ReadsAsChunky();
};
