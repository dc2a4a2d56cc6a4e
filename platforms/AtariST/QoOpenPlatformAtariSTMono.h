#pragma once
// Monochrome pictures of the ST's high resolution and of page-sized documents, the sprite
// editors' objects, and DEGAS Elite's icons and brushes.

#include <vector>

#include "platforms/AtariST/QoOpenPlatformAtariST.h"
#include "platforms/AtariST/QoPlatformAtariSTUnpack.h"

// A one-plane picture of rows of RowBytes bytes (the leftmost pixel in the top bit), from
// the file or, for packed formats, from a buffer unpacked on the first decode.
class TQoAtariSTMonoEngine : public TQoAtariSTBaseEngine {
 public:
  using TQoAtariSTBaseEngine::TQoAtariSTBaseEngine;
  std::unique_ptr<TQoBitmap> Decode() override;

 protected:
  // Fills the buffer of RowBytes * Height bytes; formats stored as they are keep this.
  virtual void Unpack(uint8_t*) {}
  void SetPicture(int32_t width, int32_t height, std::size_t rowBytes);
  std::size_t RowBytes = 80;
  bool Packed = false;
  uint8_t Prefill = 0;  // what a packed stream that ends early leaves in the buffer

 private:
  std::vector<uint8_t> rows_;
};

// The screens that are nothing but rows: by size and extension.
struct TQoAtariSTMonoScreenFormat : TQoRowFacts {
  std::size_t Size;
  int32_t Width;
  int32_t Height;
  const char* ModeName;
};

class TQoAtariSTMonoScreenEngine : public TQoAtariSTMonoEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoAtariSTMonoScreenEngine, TQoAtariSTMonoScreenFormat);
  static constexpr TQoToldBy ToldBy = tbSize;
};

QO_ROW_ENGINE(TQoAtariSTDoodleEngine, TQoAtariSTMonoScreenEngine, TQoAtariSTMonoScreenFormat,
              "Doodle", ".art .doo", 32000, 640, 400, "Doodle");
QO_ROW_ENGINE(TQoAtariSTPaintShopDA4Engine, TQoAtariSTMonoScreenEngine, TQoAtariSTMonoScreenFormat,
              "PaintShop", ".da4", 64000, 640, 800, "PaintShop");

class TQoAtariSTPaintShopPSCEngine : public TQoAtariSTMonoEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTPaintShopPSCEngine, "PaintShop (compressed)", ".psc",
                                  tbSignature);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTSTADEngine : public TQoAtariSTMonoEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTSTADEngine, "STAD", ".pac", tbSignature);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTPublicPainterEngine : public TQoAtariSTMonoEngine {
  // Only under its own name.
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTPublicPainterEngine, "Public Painter", ".cmp", tbSize);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTPicworks : public TQoAtariSTMonoEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTPicworks, "Picworks", ".cp3", tbSignature);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTMegaPaintEngine : public TQoAtariSTMonoEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTMegaPaintEngine, "MegaPaint", ".bld", tbSignature);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTCalamusRasterGraphicEngine : public TQoAtariSTMonoEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTCalamusRasterGraphicEngine, "Calamus Raster Graphic",
                                  ".crg", tbSignature);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTMonoSTarObjectEngine : public TQoAtariSTMonoEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTMonoSTarObjectEngine, "MonoSTar object", ".obj",
                                  tbSignature);
};

class TQoAtariSTColorSTarObjectEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTColorSTarObjectEngine, "ColorSTar object", ".obj",
                                  tbSignature);

 private:
  uint8_t palette_[32] = {};  // the palette text's numbers as big-endian words
};

class TQoAtariSTDegasEliteIconEngine : public TQoAtariSTMonoEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoAtariSTDegasEliteIconEngine, "DEGAS Elite icon", ".icn",
                                  tbSignature);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTDegasEliteBrushEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTDegasEliteBrushEngine, "DEGAS Elite brush", ".bru", tbBoth);
};
