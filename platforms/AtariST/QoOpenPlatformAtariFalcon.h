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
struct TQoAtariFalconDelmPaintFormat {
  const char* ClassName;
  int ListedBlocks;
  bool TrailingBlock;
  bool Quarters;  // 640 x 480 stored as four 320 x 240 pictures one below the other
  TQoExtensions Extensions;
  const char* FormatName;
};

class TQoAtariFalconDelmPaintEngine : public TQoAtariFalconEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariFalconDelmPaintEngine, TQoAtariFalconDelmPaintFormat);
  static constexpr TQoToldBy ToldBy = tbSize;
};

QO_ROW_ENGINE(TQoAtariFalconDelmPaintDelEngine, TQoAtariFalconDelmPaintEngine,
              TQoAtariFalconDelmPaintFormat, 2, true, false, ".del", "DelmPaint");
QO_ROW_ENGINE(TQoAtariFalconDelmPaintDphEngine, TQoAtariFalconDelmPaintEngine,
              TQoAtariFalconDelmPaintFormat, 10, false, true, ".dph", "DelmPaint (640x480)");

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

struct TQoAtariFalconBareScreenFormat {
  const char* ClassName;
  std::span<const TQoFalconScreenSize> Sizes;
  int32_t ColorDepth;        // 8: the palette's 256 entries, then the planes; 16: RGB565 words
  const char* ModeName;      // "" for none
  TQoExtensions Extensions;  // the union of the sizes' extensions
  const char* FormatName;
};

class TQoAtariFalconBareScreenEngine : public TQoAtariFalconEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariFalconBareScreenEngine, TQoAtariFalconBareScreenFormat);
  static constexpr TQoToldBy ToldBy = tbSize;
};

QO_ROW_ENGINE(TQoAtariFalconFuckpaintEngine, TQoAtariFalconBareScreenEngine,
              TQoAtariFalconBareScreenFormat, kQoFuckpaintSizes, 8, "Fuckpaint",
              kQoExtensionUnion<kQoFuckpaintSizes, &TQoFalconScreenSize::Extension>, "Fuckpaint");
QO_ROW_ENGINE(TQoAtariFalconXGAEngine, TQoAtariFalconBareScreenEngine,
              TQoAtariFalconBareScreenFormat, kQoXGASizes, 16, "",
              kQoExtensionUnion<kQoXGASizes, &TQoFalconScreenSize::Extension>,
              "Falcon true-colour screen (XGA, FTC)");

class TQoAtariFalconTruePaintEngine : public TQoAtariFalconEngine {
  QO_ENGINE_CLASS(TQoAtariFalconTruePaintEngine, "TruePaint / Prism Paint", ".tpi .pnt",
                  tbSignature);

 private:
  TQoTruePaintHeader header_;
};

// DuneGraph: 256 colours, plain (DG1) or in runs filling the planes one after the other
// (DC1, which may also hold them plain).
struct TQoAtariFalconDuneGraphFormat {
  const char* ClassName;
  bool Compressed;
  TQoExtensions Extensions;
  const char* FormatName;
};

class TQoAtariFalconDuneGraphEngine : public TQoAtariFalconEngine {
  QO_ROW_FAMILY(TQoAtariFalconDuneGraphEngine, TQoAtariFalconDuneGraphFormat);
  static constexpr TQoToldBy ToldBy = tbSignature;

 private:
  TQoDuneGraphHeader header_;
};

QO_ROW_ENGINE(TQoAtariFalconDuneDG1GraphEngine, TQoAtariFalconDuneGraphEngine,
              TQoAtariFalconDuneGraphFormat, false, ".dg1", "DuneGraph");
QO_ROW_ENGINE(TQoAtariFalconDuneDC1GraphEngine, TQoAtariFalconDuneGraphEngine,
              TQoAtariFalconDuneGraphFormat, true, ".dc1", "DuneGraph (compressed)");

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
QO_ROW_ENGINE(TQoAtariFalconGodPaintEngine, TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat, {}, {}, 2, 4, 6, 0, "GodPaint", nullptr, ".god", "GodPaint");
QO_ROW_ENGINE(TQoAtariFalconCOKEEngine, TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat, "COKE format.", {}, 12, 14, 0, 16, "COKE", nullptr, ".tg1", "COKE");
QO_ROW_ENGINE(TQoAtariFalconEggPaintEngine, TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat, "TRUP", "tru?", 4, 6, 8, 0, "EggPaint", "Spooky Sprites", ".trp", "EggPaint");
QO_ROW_ENGINE(TQoAtariFalconIndyPaintEngine, TQoAtariFalconHighColorEngine, TQoAtariFalconHighColorFormat, "Indy", {}, 4, 6, 256, 0, "IndyPaint", nullptr, ".tru", "IndyPaint");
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
