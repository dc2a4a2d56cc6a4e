#pragma once
// The Atari pictures that are not screen dumps: video digitisers (ComputerEyes, RGB
// Intermediate, Image Manager), converter containers (uConvert, DeskPic) and the
// greyscale scans (ImageLab, IMG Scan, Print-Technik).

#include <memory>

#include "engine/QoFormatRow.h"
#include "platforms/AtariST/QoOpenPlatformAtariST.h"
#include "platforms/AtariST/QoPlatformAtariFalcon.h"

class TQoAtariSTComputerEyesEngine : public TQoAtariSTBaseEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTComputerEyesEngine";
  // Each mode has its extension.
  static constexpr const char* FormatName = "ComputerEyes";
  static const TQoExtensions Extensions;
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTComputerEyesEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;

 private:
  uint16_t mode_ = 0;
};

class TQoAtariSTUIMGEngine : public TQoAtariSTBaseEngine {
  // The storage and depth give the extension.
  QO_ENGINE_CLASS(TQoAtariSTUIMGEngine, "uConvert",
                  ".bp1 .bp2 .bp4 .bp6 .bp8 .c01 .c02 .c04 .c06 .c08 .c16 .c24 .c32", tbSignature);

 private:
  TQoUIMGHeader header_;
};

// Image Manager: one grey byte per pixel (IM) or four byte planes (COL).
struct TQoAtariImageManagerFormat : TQoRowFacts {
  int32_t SmallSize;  // 128 x 128
  int32_t LargeSize;  // 256 x 256
  bool Planes;        // four planes of which the last three are red, green, blue
};

class TQoAtariSTImageManagerEngine : public TQoAtariSTBaseEngine {
  QO_ROW_FAMILY(TQoAtariSTImageManagerEngine, TQoAtariImageManagerFormat);
  static constexpr TQoToldBy ToldBy = tbSize;

 private:
  bool planes_ = false;
};

QO_ROW_ENGINE(TQoAtariSTImageManagerImEngine, TQoAtariSTImageManagerEngine,
              TQoAtariImageManagerFormat, "Atari Image Manager (grey)", ".im", 16384, 65536, false);
QO_ROW_ENGINE(TQoAtariSTImageManagerColEngine, TQoAtariSTImageManagerEngine,
              TQoAtariImageManagerFormat, "Atari Image Manager (colour)", ".col", 65536, 262144,
              true);

class TQoAtariSTDeskPicEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTDeskPicEngine, "DeskPic", ".gfb", tbSignature);
};

class TQoAtariSTRGBIntermediateEngine : public TQoAtariSTBaseEngine {
  QO_ENGINE_CLASS(TQoAtariSTRGBIntermediateEngine, "RGB Intermediate", ".rgb", tbSize);
};

class TQoAtariSTImgScanLabEngine : public TQoAtariSTBaseEngine {
 public:
  static constexpr const char* ClassName = "TQoAtariSTImgScanLabEngine";
  // Each length has its extension.
  static constexpr const char* FormatName = "IMG Scan";
  static const TQoExtensions Extensions;
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoAtariSTImgScanLabEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

// ImageLab (and GEM-View's dithers) and Print-Technik: grey bytes behind a small header.
class TQoAtariSTGreyScanEngine : public TQoAtariSTBaseEngine {
  QO_ROW_FAMILY(TQoAtariSTGreyScanEngine, TQoAtariGreyScanFormat);
  static constexpr TQoToldBy ToldBy = tbSignature;

 private:
  int levels_ = 256;
};

QO_ROW_ENGINE(TQoAtariSTImageLabEngine, TQoAtariSTGreyScanEngine, TQoAtariGreyScanFormat,
              "ImageLab / GEM-View dither", ".b_w .b&w .dit", "B&W256", {}, 256, "ImageLab", ".dit",
              "GEM-View Dither");
QO_ROW_ENGINE(TQoAtariSTPrintTechnikEngine, TQoAtariSTGreyScanEngine, TQoAtariGreyScanFormat,
              "Print-Technik", ".hir", std::string_view("\x0F\x0F\x00\x01", 4),
              std::string_view("\x00\x01", 2), 128, "Print-Technik", {}, nullptr);
