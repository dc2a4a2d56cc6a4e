#pragma once
// Emulator snapshots and tape images of the ZX Spectrum: each finds the screen among
// everything else the file holds and shows it through a screen engine of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/QoFormatRow.h"
#include "engine/QoLoadSource.h"
#include "engine/QoSubEngine.h"

// The screen as a snapshot holds it: bytes inside the file, or unpacked into a buffer.
struct TQoZxScreenFind {
  bool Found = false;
  TQoByteView InFile;
  std::vector<uint8_t> Unpacked;
};

class TQoBaseZxSpectrumSnapshotEngine : public TQoSourceEngineWithSubEngine {
 public:
  using TQoSourceEngineWithSubEngine::TQoSourceEngineWithSubEngine;

 protected:
  // Shows the found screen (6,912 bytes, or 6,144 for a monochrome tape block) with the
  // screen engine of class screenClass; raises when nothing was found.
  void WrapScreen(TQoZxScreenFind found, const TQoEngineClass& screenClass);
};

class TQoZxSpectrumTAPEngine : public TQoBaseZxSpectrumSnapshotEngine {
  // Only under its own name, with a screen on the tape.
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoZxSpectrumTAPEngine, "ZX Spectrum tape (.tap)", ".tap",
                                  tbSignature);
};

class TQoZxSpectrumRZXEngine : public TQoBaseZxSpectrumSnapshotEngine {
  QO_ENGINE_CLASS_DECODED_BY_BASE(TQoZxSpectrumRZXEngine, "ZX Spectrum input recording (.rzx)",
                                  ".rzx", tbSignature);
};

// The snapshots and tapes whose screen a function of the bytes finds, shown through the
// colour screen engine. The default extension is the one of the list the file bears.
struct TQoZxSnapshotFormat : TQoRowFacts {
  TQoToldBy ToldBy;
  bool NameOnly;  // taken only under one of its own names
  TQoZxScreenFind (*Find)(TQoByteView bytes);
};

class TQoZxSpectrumSnapshotEngine : public TQoBaseZxSpectrumSnapshotEngine {
  QO_ROW_FAMILY_DECODED_BY_BASE(TQoZxSpectrumSnapshotEngine, TQoZxSnapshotFormat);
};

// Where the formats' screens are: in the blocks of a tape, the chunks of a snapshot, after
// a header of 38 or 27 bytes, or in the pages of a snapshot stored or packed.
TQoZxScreenFind QoFindTzxScreen(TQoByteView bytes);
TQoZxScreenFind QoFindSzxScreen(TQoByteView bytes);
TQoZxScreenFind QoFindSpScreen(TQoByteView bytes);
TQoZxScreenFind QoFindSnaScreen(TQoByteView bytes);
TQoZxScreenFind QoFindZ80Screen(TQoByteView bytes);

// clang-format off
QO_ROW_ENGINE(TQoZxSpectrumTZXEngine, TQoZxSpectrumSnapshotEngine, TQoZxSnapshotFormat, "ZX Spectrum tape (.tzx)", ".tzx", tbSignature, false, QoFindTzxScreen);
QO_ROW_ENGINE(TQoZxSpectrumSZXEngine, TQoZxSpectrumSnapshotEngine, TQoZxSnapshotFormat, "ZX Spectrum snapshot (.szx)", ".szx", tbSignature, false, QoFindSzxScreen);
QO_ROW_ENGINE(TQoZxSpectrumSPEngine, TQoZxSpectrumSnapshotEngine, TQoZxSnapshotFormat, "ZX Spectrum snapshot (.sp)", ".sp", tbSignature, false, QoFindSpScreen);
// Of one of the lengths the machines save.
QO_ROW_ENGINE(TQoZxSpectrumSNAEngine, TQoZxSpectrumSnapshotEngine, TQoZxSnapshotFormat, "ZX Spectrum snapshot (.sna)", ".sna", tbBoth, true, QoFindSnaScreen);
QO_ROW_ENGINE(TQoZxSpectrumZ80Engine, TQoZxSpectrumSnapshotEngine, TQoZxSnapshotFormat, "ZX Spectrum snapshot (.z80)", ".z80 .slt", tbSignature, true, QoFindZ80Screen);
// clang-format on

// The private registry the tape engine detects its data blocks with.
const TQoEngineRegistry& QoZxScreenRegistry();

// Unpacks the Z80 snapshot run-length code (0xED 0xED count value) until out is full;
// false when the data runs out first.
bool QoUnpackZ80Block(TQoByteView packed, uint8_t* out, std::size_t size);

void RegisterZxSpectrumSnapshotEngines(TQoEngineRegistry& registry);
