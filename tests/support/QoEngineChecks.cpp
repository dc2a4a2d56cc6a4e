/*
 * Wraps bytes held in a TQoDetected in a load source, runs engine detection over it, and looks up
 * the engines found. It also reads whole files and checks a module's place in the default
 * registry's class order. QoCheckRealPictures ties these together for each sample: QoDetectIn,
 * then First, Decode and QoExpectPinnedHash. A caller hook may take over any sample first. Every
 * check reports through gtest and moves on to the next sample; none throws.
 */
#include "support/QoEngineChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "color/QoBitmap.h"
#include "support/QoTestHash.h"
#include "support/QoWholeRoad.h"

TQoSourceEngine* TQoDetected::First() const {
  // First, Find and Classes all treat a null Engines as an empty list.
  return Engines && Engines->Count() > 0 ? Engines->GetEngine(0) : nullptr;
}

TQoSourceEngine* TQoDetected::Find(const std::string& className) const {
  for (int i = 0; Engines && i < Engines->Count(); ++i) {
    // Answers the earliest engine of that class in list order; later engines with the same class
    // are never returned.
    if (Engines->GetEngine(i)->EngineClass == className) return Engines->GetEngine(i);
  }
  return nullptr;
}

std::vector<std::string> TQoDetected::Classes() const {
  std::vector<std::string> names;
  for (int i = 0; Engines && i < Engines->Count(); ++i) {
    names.push_back(Engines->GetEngine(i)->EngineClass);
  }
  return names;
}

std::unique_ptr<TQoDetected> QoDetectIn(const TQoEngineRegistry& registry, const std::string& name,
                                        std::vector<uint8_t> bytes, std::vector<uint8_t> companion,
                                        const TQoDetectOptions& options) {
  // The source points into d's own Bytes and Companion; the vectors live inside the heap object,
  // so moving the returned pointer keeps those pointers valid.
  auto d = std::make_unique<TQoDetected>();
  d->Bytes = std::move(bytes);
  d->Companion = std::move(companion);
  const auto size = static_cast<int32_t>(d->Bytes.size());
  // An empty companion selects a plain memory source; otherwise the carved source is given both
  // buffers.
  if (d->Companion.empty()) {
    d->Source = std::make_unique<TQoMemoryLoadSource>(name, d->Bytes.data(), size, false);
  } else {
    d->Source = std::make_unique<TQoCarvedSource>(name, d->Bytes.data(), size, d->Companion.data(),
                                                  static_cast<int32_t>(d->Companion.size()));
  }
  // The header's default options turn the judge off; QoCheckRealPictures passes TQoDetectOptions{}
  // and so gets the struct's own defaults.
  d->Engines = DetectEngines(*d->Source, registry, options);
  return d;
}

std::vector<uint8_t> QoReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A path that cannot be opened yields an empty vector, not an error.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> QoClassNames(const TQoEngineRegistry& registry) {
  std::vector<std::string> names;
  for (const TQoEngineClass& c : registry.Classes()) names.push_back(c.Name);
  return names;
}

void QoExpectModuleInStartUpOrder(const std::vector<std::string>& family, const std::string& before,
                                  const std::string& after) {
  const std::vector<std::string> all = QoClassNames(QoDefaultRegistry());
  ASSERT_FALSE(family.empty());
  // The family must stand together from the first occurrence of its first name. Example: all
  // {A,B,C,D,E}, family {B,C}, before A, after D gives start 1, slice {B,C}, A at 0 < 1 and D at 3
  // >= 3, so the check passes.
  const auto first = std::find(all.begin(), all.end(), family.front());
  ASSERT_NE(all.end(), first) << family.front();
  const auto start = static_cast<std::size_t>(first - all.begin());
  // Stops before building a slice that would run past the end of the list.
  ASSERT_LE(start + family.size(), all.size());
  EXPECT_EQ(family,
            std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(family.size())));
  const auto beforeAt = std::find(all.begin(), all.end(), before);
  const auto afterAt = std::find(all.begin(), all.end(), after);
  ASSERT_NE(all.end(), beforeAt) << before;
  ASSERT_NE(all.end(), afterAt) << after;
  EXPECT_LT(beforeAt, first) << before;
  EXPECT_GE(afterAt, first + static_cast<std::ptrdiff_t>(family.size())) << after;
}

void QoExpectPinnedHash(const std::map<std::string, std::string>& pinned, const std::string& file,
                        const TQoBitmap& bmp) {
  const auto hash = pinned.find(file);
  if (hash == pinned.end()) {
    // An unpinned file still fails, but the message carries the decoded hash ready to pin.
    ADD_FAILURE() << file << ": no pinned hash; decoded " << QoHashBitmapHex(bmp);
  } else {
    EXPECT_EQ(hash->second, QoHashBitmapHex(bmp)) << file;
  }
}

int QoCheckRealPictures(const TQoEngineRegistry& registry,
                        const std::map<std::string, std::string>& expectedEngine,
                        const std::map<std::string, std::string>& pinned,
                        const TQoSampleException& checkedByCaller) {
  int decoded = 0;
  // Formats are visited in the map's key order.
  for (const auto& [format, engineClass] : expectedEngine) {
    for (const TQoSample& sample : QoSamples(format)) {
      SCOPED_TRACE(sample.File);
      // Real pictures must pass the picture-likeness judge as users' files do.
      const auto d = QoDetectIn(registry, std::filesystem::path(sample.File).filename().string(),
                                QoReadWholeFile(sample.Path), {}, TQoDetectOptions{});
      // When the hook answers true, the sample is neither checked nor counted.
      if (checkedByCaller && checkedByCaller(sample, engineClass, *d)) continue;
      TQoSourceEngine* first = d->First();
      if (!first) {
        ADD_FAILURE() << sample.File << ": no engine accepts it";
        continue;
      }
      // A class mismatch is recorded, but the picture is still decoded with whatever engine came
      // first.
      EXPECT_EQ(engineClass, first->EngineClass);
      const std::unique_ptr<TQoBitmap> bmp = first->Decode();
      if (!bmp) {
        ADD_FAILURE() << sample.File << ": no picture";
        continue;
      }
      QoExpectPinnedHash(pinned, sample.File, *bmp);
      // Counts decoded pictures whether or not their hash matched.
      ++decoded;
    }
  }
  return decoded;
}
