// The format catalogue: what every registered class declares before it sees a file (its
// format's name, every extension it takes as its own, how a file of it is told) is
// complete, and agrees with what its Detect does on real and made pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/demo/QoDemoPictureSet.h"
#include "engine/QoLoadSource.h"
#include "platforms/QoPlatformModules.h"
#include "support/QoSamples.h"

namespace fs = std::filesystem;

namespace {

TEST(Catalogue, EveryClassNamesItsFormatEveryExtensionAndHowItIsTold) {
  const TQoEngineRegistry& registry = QoDefaultRegistry();
  std::map<std::string, std::string> classOfName;  // platform + format name -> class
  for (const TQoEngineClass& engineClass : registry.Classes()) {
    const std::string name = engineClass.Name;
    const TQoEngineClassInfo info = QoDescribeEngineClass(engineClass);
    const std::string format = info.FormatName;
    EXPECT_FALSE(format.empty()) << name << " names no format";
    EXPECT_TRUE(format.empty() || (format.front() != ' ' && format.back() != ' '))
        << name << ": \"" << format << "\"";
    EXPECT_NE(format, "image") << name << " names its format only \"image\"";
    EXPECT_FALSE(info.Extensions.empty()) << name << " takes no extension";
    std::set<std::string> seen;
    for (const std::string& extension : info.Extensions) {
      EXPECT_TRUE(extension.size() > 1 && extension[0] == '.' &&
                  extension.find_first_of(" ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos)
          << name << ": \"" << extension << "\" is no lower-case extension with its dot";
      EXPECT_TRUE(seen.insert(extension).second) << name << " lists " << extension << " twice";
    }
    EXPECT_TRUE(info.ToldBy == "signature" || info.ToldBy == "size" || info.ToldBy == "both")
        << name << " does not say how a file is told";
    // Two classes of one platform with one name are a base's entry inherited unawares.
    const auto [it, fresh] = classOfName.emplace(info.Platform + " / " + format, name);
    EXPECT_TRUE(fresh) << name << " and " << it->second << " both name \"" << format << "\" on "
                       << info.Platform;
  }
}

struct TPicture {
  std::string Name;
  std::vector<uint8_t> Data;
};

// The made pictures of every module and the real ones when present.
std::vector<TPicture> Pictures() {
  std::vector<TPicture> pictures;
  for (TQoDemoPicture& picture : QoDemoPictures()) {
    pictures.push_back({picture.Name, std::move(picture.Data)});
  }
  for (const TQoSample& sample : QoSamples()) {
    std::ifstream in(sample.Path, std::ios::binary);
    pictures.push_back({fs::path(sample.Path).filename().string(),
                        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  return pictures;
}

uint8_t DetectAs(const TQoEngineClass& engineClass, const std::string& name,
                 const std::vector<uint8_t>& data) {
  TQoMemoryLoadSource source(name, data.data(), static_cast<int32_t>(data.size()), false);
  try {
    return engineClass.Detect(source);
  } catch (...) {
    return 0;
  }
}

// The extension the engine records for the file (as it saves or names it), or "".
std::string RecordedExtension(const TQoEngineClass& engineClass, const std::string& name,
                              const std::vector<uint8_t>& data) {
  TQoMemoryLoadSource source(name, data.data(), static_cast<int32_t>(data.size()), false);
  try {
    return engineClass.Create(source)->DefaultExtension;
  } catch (...) {
    return std::string();
  }
}

// A class credits as its own only the extensions it declares, and under the extension it
// records for a file that file is its own again; its signature bit is set where it says
// a signature tells its files. Checked on every picture some class accepts.
TEST(Catalogue, DeclaredExtensionsAndSignaturesAgreeWithDetection) {
  const TQoEngineRegistry& registry = QoDefaultRegistry();
  std::set<std::string> checked;
  for (const TPicture& picture : Pictures()) {
    const std::string extension = QoLowerExtension(picture.Name);
    const std::string inner = QoLowerExtension(fs::path(picture.Name).stem().string());
    for (const TQoEngineClass& engineClass : registry.Classes()) {
      const uint8_t flags = DetectAs(engineClass, picture.Name, picture.Data);
      if (flags == 0) continue;
      checked.insert(engineClass.Name);
      const std::string what = std::string(engineClass.Name) + " on " + picture.Name;
      // A name without an extension is credited by what it carries instead (the file
      // type a RISC OS name keeps after a comma).
      if ((flags & kQoDetectExtension) && !extension.empty()) {
        EXPECT_TRUE(engineClass.Extensions.Has(extension) ||
                    engineClass.Extensions.Has(inner + extension))
            << what << ": credits " << extension << " but does not declare it";
      }
      // A class told by a signature sets its bit whenever the data tells the file (some
      // layouts are taken on their name alone; a file told by size may carry a header,
      // and one told by both may be taken on its size alone).
      const bool byData = (flags & (kQoDetectSignature | kQoDetectSize)) != 0;
      if (engineClass.ToldBy == tbSignature && byData) {
        EXPECT_TRUE(flags & kQoDetectSignature)
            << what << ": told by " << QoToldByName(engineClass.ToldBy)
            << " without the signature bit";
      }
      const std::string recorded = RecordedExtension(engineClass, picture.Name, picture.Data);
      if (!recorded.empty()) {
        const uint8_t renamed = DetectAs(engineClass, "picture" + recorded, picture.Data);
        EXPECT_TRUE(renamed == 0 ||
                    ((renamed & kQoDetectExtension) && engineClass.Extensions.Has(recorded)))
            << what << ": the extension it records, " << recorded << ", is not its own";
      }
      EXPECT_EQ(DetectAs(engineClass, "picture.qqq", picture.Data) & kQoDetectExtension, 0)
          << what << ": credits an extension of nobody's";
    }
  }
  EXPECT_GE(checked.size(), 40u);
}

}  // namespace
