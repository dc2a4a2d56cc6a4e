#include "capi/QoCapiSource.h"

#include <utility>

#include "decode/QoDecode.h"

TQoCapiMemorySource::TQoCapiMemorySource(const std::string& name, std::vector<uint8_t> data,
                                         const std::string& folder, orvalon_companion_fn companion,
                                         void* userData)
    : TQoMemoryLoadSource(name, std::move(data)), companion_(companion), userData_(userData) {
  // A file source made on the folder alone: its own name is empty, so it reads nothing
  // until an engine asks for a companion, and then looks it up as a file's folder would.
  if (!folder.empty()) {
    const char last = folder.back();
    folder_ = std::make_unique<TQoFileLoadSource>(last == '/' ? folder : folder + "/");
  }
}

const TQoLoadSourceRec* TQoCapiMemorySource::GetCompanion(const std::string& name) {
  try {
    const std::string wanted = QoLowerAscii(name);
    for (const CacheEntry& entry : cache_) {
      if (QoLowerAscii(entry.Rec.Name) == wanted) return &entry.Rec;
    }
    // Every class asks while it rates the file, so a name the callback did not have is
    // not asked for again.
    if (companion_ && !name.empty() && !refused_.count(wanted)) {
      const unsigned char* data = nullptr;
      std::size_t size = 0;
      if (companion_(userData_, name.c_str(), &data, &size) != 0 && (data || size == 0) &&
          size < static_cast<std::size_t>(kQoMaxFileSize)) {
        CacheEntry& entry = cache_.emplace_back();
        entry.Buffer.assign(data, data + size);
        entry.Rec.Name = name;
        entry.Rec.Extension = QoLowerExtension(name);
        entry.Rec.Size = static_cast<int32_t>(size);
        entry.Rec.Data = entry.Buffer.empty() ? nullptr : entry.Buffer.data();
        return &entry.Rec;
      }
      refused_.insert(wanted);
    }
    return folder_ ? folder_->GetCompanion(name) : nullptr;
  } catch (...) {
    return nullptr;  // like a missing file: the engine goes on without it
  }
}
