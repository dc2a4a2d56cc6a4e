#pragma once
// The engines of the ZX Spectrum module for plain screens and their simple variants.

#include <vector>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "platforms/ZxSpectrum/QoPlatformZxSpectrum.h"

// The 16-colour engines share the ZX palette types.
class TQoZxSpectrumPalettedEngine : public TQoZxSpectrumEngine {
 public:
  TQoZxSpectrumPalettedEngine(TQoLoadSource& source, const char* className);
};

class TQoZxSpectrumBWEngine : public TQoZxSpectrumEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumBWEngine";
  static constexpr const char* FormatName = "ZX Spectrum screen without attributes";
  static constexpr TQoExtensions Extensions = ".scr";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumBWEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

// The colour screen: whole, cut to its top two thirds or its top third (each with its
// attributes), or saved short behind a +3DOS header for CODE at 16384, the rest of the
// screen left as BASIC leaves it.
class TQoZxSpectrumColorEngine : public TQoZxSpectrumPalettedEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumColorEngine";
  static constexpr const char* FormatName = "ZX Spectrum screen";
  static constexpr TQoExtensions Extensions = ".scr";
  // Told by its length, or by the +3DOS header of a screen saved short.
  static constexpr TQoToldBy ToldBy = tbBoth;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumColorEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;

 private:
  TQoZxScreenShape shape_;
  TQoByteView screen_;
  std::vector<uint8_t> filled_;  // a short screen with what it lacks filled in
};

class TQoZxSpectrumFlashColorEngine : public TQoZxSpectrumPalettedEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumFlashColorEngine";
  // A screen whose name ends in ".flash.scr" rates higher still.
  static constexpr const char* FormatName = "ZX Spectrum FlashColor screen";
  static constexpr TQoExtensions Extensions = ".flash.scr .scr";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumFlashColorEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

class TQoZxSpectrumColorInterlacedEngine : public TQoZxSpectrumPalettedEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumColorInterlacedEngine";
  static constexpr const char* FormatName = "ZX Spectrum interlaced screens";
  static constexpr TQoExtensions Extensions = ".lce";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumColorInterlacedEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

class TQoZxSpectrumAtrEngine : public TQoZxSpectrumPalettedEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumAtrEngine";
  static constexpr const char* FormatName = "ZX Spectrum attributes";
  static constexpr TQoExtensions Extensions = ".atr";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumAtrEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

class TQoZxSpectrumTricolorEngine : public TQoZxSpectrumEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumTricolorEngine";
  static constexpr const char* FormatName = "ZX Spectrum tricolour screens";
  static constexpr TQoExtensions Extensions = ".rgb .3";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumTricolorEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

class TQoZxSpectrumChrEngine : public TQoZxSpectrumPalettedEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumChrEngine";
  static constexpr const char* FormatName = "ZX Spectrum CHR$ picture";
  static constexpr TQoExtensions Extensions = ".ch$";
  static constexpr TQoToldBy ToldBy = tbSignature;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumChrEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;

 private:
  int columns_ = 0, rows_ = 0, kind_ = 0;
};

class TQoZxSpectrumBscEngine : public TQoZxSpectrumPalettedEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumBscEngine";
  static constexpr const char* FormatName = "ZX Spectrum screen with border (BSC)";
  static constexpr TQoExtensions Extensions = ".bsc";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumBscEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

// RCS screen: a colour screen whose bitmap is kept cell column by cell column; also cut
// to its top two thirds (128 lines) or its top third (64 lines), and also the bitmap
// alone (its attributes kept in a file of their own). Told by its name alone.
class TQoZxSpectrumRcsEngine : public TQoZxSpectrumPalettedEngine {
 public:
  static constexpr const char* ClassName = "TQoZxSpectrumRcsEngine";
  static constexpr const char* FormatName = "ZX Spectrum RCS screen";
  static constexpr TQoExtensions Extensions = ".rcs";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoZxSpectrumRcsEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;

 private:
  TQoZxScreenShape shape_{.CellColumns = true};
  TQoByteView screen_;
  std::vector<uint8_t> filled_;  // a bitmap alone with the attributes BASIC starts with
};

void RegisterZxSpectrumEngines(TQoEngineRegistry& registry);
