#pragma once
// The Sega Master System module: mode 4 screens from MSBMP files and emulator snapshots.

#include <memory>

#include "engine/QoLoadSource.h"
#include "platforms/SegaMasterSystem/QoPlatformSegaMasterSystem.h"

class TQoBaseSegaMasterSystemEngine : public TQoSourceEngine {
 public:
  TQoBaseSegaMasterSystemEngine(TQoLoadSource& source, const char* className);
  std::unique_ptr<TQoBitmap> Decode() override;

  TQoSMSVideoState State;

 protected:
  void SetUp(const TQoSMSVideoState& state);
};

class TQoSegaMasterSystemEngine : public TQoBaseSegaMasterSystemEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoSegaMasterSystemEngine, "MSBMP screen", ".sbm", tbSignature);
};

class TQoMekaSnapshotEngine : public TQoBaseSegaMasterSystemEngine {
  // Told by its header whatever its name; the emulator numbers its save slots .s00, .s01 and on.
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoMekaSnapshotEngine, "MEKA snapshot", ".s00", tbSignature);
};

void RegisterSegaMasterSystemEngines(TQoEngineRegistry& registry);
