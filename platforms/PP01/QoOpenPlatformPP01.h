#pragma once
// The engine of the PP-01 module: 256 x 256 screens of three bit-planes in eight colours.

#include <memory>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"

class TQoPP01Engine : public TQoSourceEngine {
 public:
  static constexpr const char* ClassName = "TQoPP01Engine";
  static constexpr const char* FormatName = "PP-01 screen";
  static constexpr TQoExtensions Extensions = ".01s";
  static constexpr TQoToldBy ToldBy = tbSize;
  static uint8_t Detect(TQoLoadSource& source);
  explicit TQoPP01Engine(TQoLoadSource& source);
  std::unique_ptr<TQoBitmap> Decode() override;
};

void RegisterPP01Engines(TQoEngineRegistry& registry);
