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
struct TQoAtariSTMonoScreenFormat {
  const char* ClassName;
  std::size_t Size;
  int32_t Width;
  int32_t Height;
  const char* ModeName;
  TQoExtensions Extensions;
  const char* FormatName;
};

class TQoAtariSTMonoScreenEngine : public TQoAtariSTMonoEngine {
 public:
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source, const TQoAtariSTMonoScreenFormat& row);
  TQoAtariSTMonoScreenEngine(TQoLoadSource& source, const TQoAtariSTMonoScreenFormat& row);
};

inline constexpr TQoAtariSTMonoScreenFormat kQoDoodleFormat{
    "TQoAtariSTDoodleEngine", 32000, 640, 400, "Doodle", ".art .doo", "Doodle"};
inline constexpr TQoAtariSTMonoScreenFormat kQoPaintShopDA4Format{
    "TQoAtariSTPaintShopDA4Engine", 64000, 640, 800, "PaintShop", ".da4", "PaintShop"};

using TQoAtariSTDoodleEngine = TQoRowEngine<TQoAtariSTMonoScreenEngine, kQoDoodleFormat>;
using TQoAtariSTPaintShopDA4Engine =
    TQoRowEngine<TQoAtariSTMonoScreenEngine, kQoPaintShopDA4Format>;

class TQoAtariSTPaintShopPSCEngine : public TQoAtariSTMonoEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTPaintShopPSCEngine";
  static constexpr const char* FormatName = "PaintShop (compressed)";
  static constexpr TQoExtensions Extensions = ".psc";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTPaintShopPSCEngine(TQoLoadSource& source);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTSTADEngine : public TQoAtariSTMonoEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTSTADEngine";
  static constexpr const char* FormatName = "STAD";
  static constexpr TQoExtensions Extensions = ".pac";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTSTADEngine(TQoLoadSource& source);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTPublicPainterEngine : public TQoAtariSTMonoEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTPublicPainterEngine";
  // Only under its own name.
  static constexpr const char* FormatName = "Public Painter";
  static constexpr TQoExtensions Extensions = ".cmp";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTPublicPainterEngine(TQoLoadSource& source);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTPicworks : public TQoAtariSTMonoEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTPicworks";
  static constexpr const char* FormatName = "Picworks";
  static constexpr TQoExtensions Extensions = ".cp3";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTPicworks(TQoLoadSource& source);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTMegaPaintEngine : public TQoAtariSTMonoEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTMegaPaintEngine";
  static constexpr const char* FormatName = "MegaPaint";
  static constexpr TQoExtensions Extensions = ".bld";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTMegaPaintEngine(TQoLoadSource& source);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTCalamusRasterGraphicEngine : public TQoAtariSTMonoEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTCalamusRasterGraphicEngine";
  static constexpr const char* FormatName = "Calamus Raster Graphic";
  static constexpr TQoExtensions Extensions = ".crg";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTCalamusRasterGraphicEngine(TQoLoadSource& source);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTMonoSTarObjectEngine : public TQoAtariSTMonoEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTMonoSTarObjectEngine";
  static constexpr const char* FormatName = "MonoSTar object";
  static constexpr TQoExtensions Extensions = ".obj";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTMonoSTarObjectEngine(TQoLoadSource& source);
};

class TQoAtariSTColorSTarObjectEngine : public TQoAtariSTBaseEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTColorSTarObjectEngine";
  static constexpr const char* FormatName = "ColorSTar object";
  static constexpr TQoExtensions Extensions = ".obj";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTColorSTarObjectEngine(TQoLoadSource& source);

 private:
  uint8_t palette_[32] = {};  // the palette text's numbers as big-endian words
};

class TQoAtariSTDegasEliteIconEngine : public TQoAtariSTMonoEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTDegasEliteIconEngine";
  static constexpr const char* FormatName = "DEGAS Elite icon";
  static constexpr TQoExtensions Extensions = ".icn";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTDegasEliteIconEngine(TQoLoadSource& source);

 protected:
  void Unpack(uint8_t* rows) override;
};

class TQoAtariSTDegasEliteBrushEngine : public TQoAtariSTBaseEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTDegasEliteBrushEngine";
  static constexpr const char* FormatName = "DEGAS Elite brush";
  static constexpr TQoExtensions Extensions = ".bru";
  static constexpr TQoToldBy ToldBy = tbBoth;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTDegasEliteBrushEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};
