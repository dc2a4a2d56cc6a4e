#pragma once
// The load source of a buffer handed over by a program through the C interface: the
// bytes are copied, and companion files come from the program's callback or from a
// folder it names, whichever has the file first.

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/QoLoadSource.h"
#include "orvalon.h"

class TQoCapiMemorySource : public TQoMemoryLoadSource {
 public:
  // name is a bare file name ("" for none); folder is empty when companions do not come
  // from a folder; companion may be null.
  TQoCapiMemorySource(const std::string& name, std::vector<uint8_t> data, const std::string& folder,
                      orvalon_companion_fn companion, void* userData);

  const TQoLoadSourceRec* GetCompanion(const std::string& name) override;

 private:
  struct CacheEntry {
    TQoLoadSourceRec Rec;
    std::vector<uint8_t> Buffer;
  };
  orvalon_companion_fn companion_;
  void* userData_;
  std::unique_ptr<TQoFileLoadSource> folder_;  // reads companions only; has no main file
  std::deque<CacheEntry> cache_;               // what the callback gave; entries never move
  std::set<std::string> refused_;              // lower-cased names the callback does not have
};
