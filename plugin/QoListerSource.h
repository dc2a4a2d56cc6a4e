#pragma once
// What the Lister's load functions show: the file read and rated, with the candidates
// detection set aside brought back when the user asked the host to show the file as an
// image. Thumbnails never ask for that (QoMakeThumbnail): a folder of ROMs and tables
// must not fill with noise.

#include <memory>
#include <string>

#include "decode/QoDecode.h"
#include "engine/QoLoadSource.h"

// The show flag the host sets when the user insists on seeing the file through the
// plug-ins (Total Commander's Lister switched to its image/multimedia display, Double
// Commander's viewer switched to "Plugins", key 7): claims told by size alone that do not
// look like pictures are offered too.
constexpr int kShowForceShow = 16;

inline TQoDetectOptions QoListerDetectOptions(int showFlags) {
  TQoDetectOptions options;
  options.Force = (showFlags & kShowForceShow) != 0;
  return options;
}

// The candidates of a file the host offers, or nil when nothing is offered for it (the
// host then goes on to its next viewer). A file that cannot be read, or is too large to
// take, raises as it does everywhere else (EQoUnreadable).
inline std::unique_ptr<TQoCandidates> QoListerSource(
    const std::string& fileName, int showFlags,
    const TQoEngineRegistry& registry = QoDefaultRegistry()) {
  auto candidates = std::make_unique<TQoCandidates>(
      QoOpenFile(fileName, registry, QoListerDetectOptions(showFlags)));
  if (candidates->Count() == 0) return nullptr;
  return candidates;
}
