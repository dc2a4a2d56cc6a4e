#pragma once
// The IBM module: ArtWorx text-mode pictures.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/IBM/QoPlatformIBM.h"

class TQoIBMADFEngine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TQoIBMADFEngine";
  // Only under its own name: nothing in the file marks it.
  static constexpr const char* FormatName = "ArtWorx ADF";
  static constexpr TQoExtensions Extensions = ".adf";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoIBMADFEngine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

void RegisterIBMEngines(TQoEngineRegistry& registry);
