// The C interface as another program uses it: liborvalon through orvalon.h alone, checked
// against what the tool writes and prints for the same files.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/QoCli.h"
#include "cli/QoCliJson.h"
#include "cli/demo/QoDemoPictureSet.h"
#include "orvalon.h"
#include "platforms/QoPlatformModules.h"
#include "support/QoEngineChecks.h"
#include "support/QoTestFiles.h"

namespace fs = std::filesystem;

namespace {

using TFile = std::unique_ptr<orvalon_file, decltype(&orvalon_file_free)>;
using TPicture = std::unique_ptr<orvalon_picture, decltype(&orvalon_picture_free)>;

// The tool, run in this process over the default registry, as a user runs it.
int Tool(const std::vector<std::string>& args, std::string* printed = nullptr) {
  // The tool's printed output goes to a string stream so callers can compare it character for
  // character with what the library gives; its error stream is dropped, and only the exit status
  // reports success.
  std::ostringstream out, err;
  const int status = QoRunCli(args, out, err, QoDefaultRegistry());
  if (printed) *printed = out.str();
  return status;
}

// An RGBA picture to compare.
struct TRgba {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
  // Set only for information: equality below ignores it, and tests that care compare it on its
  // own.
  bool Indexed = false;  // the PNG was written with a palette
  // Indexed is left out on purpose, so a picture read through its palette equals one given as
  // direct RGBA when the pixels agree; an empty picture (0 x 0, no bytes) equals only another
  // empty one.
  bool operator==(const TRgba& other) const {
    return Width == other.Width && Height == other.Height && Pixels == other.Pixels;
  }
};

// Reads a PNG through libpng's simplified interface and expands it to 8-bit RGBA; on any failure
// the result is the empty picture, which then fails the comparisons it takes part in.
TRgba ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  TRgba result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // The file's own format must be read before it is overwritten on the next line, or every PNG
  // would look direct.
  result.Indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  // Asking for RGBA makes libpng expand palette and grey files on finish, so every picture ends as
  // four bytes a pixel.
  image.format = PNG_FORMAT_RGBA;
  result.Width = static_cast<int>(image.width);
  result.Height = static_cast<int>(image.height);
  // With the RGBA format set, this is width x height x 4 bytes; a 64 x 48 picture takes 12288.
  result.Pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed one after another with no padding, matching the layout the
  // comparisons expect.
  if (!png_image_finish_read(&image, nullptr, result.Pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return TRgba{};
  }
  return result;
}

// The tool's picture of a file, written as a PNG and read back.
TRgba ToolPicture(const TQoTempFolder& folder, const std::string& file,
                  std::vector<std::string> options) {
  // Every call writes the same file name, so each result must be read before the next call, as
  // happens here.
  const std::string png = folder.PathOf("tool.png");
  std::vector<std::string> args = {"convert", file, "-o", png};
  // Options go after the output, e.g. {"--native", "--palette", "X"} gives convert FILE -o
  // tool.png --native --palette X.
  args.insert(args.end(), options.begin(), options.end());
  // EXPECT rather than ASSERT, so a failing tool run is reported and the caller's comparison goes
  // on.
  EXPECT_EQ(Tool(args), 0) << file;
  return ReadPng(png);
}

// A picture of the interface as RGBA: an indexed one through its palette.
TRgba Rgba(const orvalon_picture& picture) {
  // Turns a library picture into the same packed RGBA layout ReadPng produces, so the two can be
  // compared with ==.
  TRgba result;
  result.Width = picture.width;
  result.Height = picture.height;
  result.Indexed = picture.indexed != 0;
  for (int y = 0; y < picture.height; ++y) {
    // Rows are stride bytes apart, which may be more than the width's worth, so each row start is
    // computed from the stride rather than from the width.
    const unsigned char* row = picture.pixels + static_cast<std::size_t>(y) * picture.stride;
    for (int x = 0; x < picture.width; ++x) {
      if (picture.indexed) {
        // Checked before the palette is read: an index at or past palette_count would read past
        // the palette's entries.
        EXPECT_LT(row[x], picture.palette_count);
        // Three bytes an entry, no alpha: index 5 reads palette bytes 15 to 17, and alpha is set
        // to 255.
        const unsigned char* color = picture.palette + row[x] * 3;
        result.Pixels.insert(result.Pixels.end(), {color[0], color[1], color[2], 255});
      } else {
        // Direct pixels are already four bytes each and are copied as they stand.
        result.Pixels.insert(result.Pixels.end(), row + x * 4, row + x * 4 + 4);
      }
    }
  }
  return result;
}

// A failed open is reported but not fatal here; the returned holder is then empty, and callers
// stop on it with ASSERT_TRUE.
TFile OpenMemory(const std::vector<uint8_t>& bytes, const char* name, const char* folder = nullptr,
                 orvalon_companion_fn companion = nullptr, void* user = nullptr) {
  orvalon_file* file = nullptr;
  const orvalon_status status =
      orvalon_open_memory(bytes.data(), bytes.size(), name, folder, companion, user, &file);
  EXPECT_EQ(status, ORVALON_OK) << orvalon_last_message();
  // The holder frees the file through orvalon_file_free, which takes nullptr as well (as the
  // status test checks).
  return TFile(file, orvalon_file_free);
}

TFile OpenFile(const std::string& path) {
  orvalon_file* file = nullptr;
  EXPECT_EQ(orvalon_open_file(path.c_str(), &file), ORVALON_OK) << orvalon_last_message();
  return TFile(file, orvalon_file_free);
}

// Engine 0 is the best one offered; frame -1 asks for the whole picture and aspect -1 for the
// engine's own choice, as the calls elsewhere in this file use them.
TRgba Decode(orvalon_file* file, int frame, int flags, int engine = 0) {
  orvalon_picture* picture = nullptr;
  EXPECT_EQ(orvalon_decode(file, engine, frame, -1, flags, &picture), ORVALON_OK)
      << orvalon_last_message();
  // On failure there is no picture, and the empty result makes the caller's comparison fail rather
  // than crash.
  if (!picture) return TRgba{};
  // Owned only until it is converted: Rgba copies the pixels, and the picture is freed on return.
  TPicture owned(picture, orvalon_picture_free);
  return Rgba(*picture);
}

// Nothing here frees the record the library returns; the reference points at what the call handed
// out.
const orvalon_engine_info& Info(orvalon_file* file, int engine = 0) {
  const orvalon_engine_info* info = nullptr;
  EXPECT_EQ(orvalon_engine_get_info(file, engine, &info), ORVALON_OK) << orvalon_last_message();
  // A zeroed record stands in when the call fails, so callers read counts of 0 and null pointers
  // instead of following a null reference.
  static const orvalon_engine_info none{};
  return info ? *info : none;
}

// With a count of 0 the range is empty and nothing is read, whatever items holds.
std::vector<std::string> Strings(const char* const* items, int count) {
  return std::vector<std::string>(items, items + count);
}

// Every module's demo picture, opened from memory with its name, decoded with every
// choice its best engine offers (palette types, variants, calculations, screens) and as
// the export picture; each must be the tool's picture of the same file, pixel for pixel,
// indexed exactly where the tool writes an indexed PNG.
TEST(QoCapiTest, EveryModulesPictureDecodesAsTheToolWritesIt) {
  TQoTempFolder folder;
  std::set<std::string> modules;
  for (const TQoDemoPicture& demo : QoDemoPictures()) {
    // Every failure inside the loop is reported with the demo file's name.
    SCOPED_TRACE(demo.Name);
    const std::string path = folder.Write(demo.Name, demo.Data);
    // Opened from memory with its bare name, so detection may use the extension while companion
    // files are out of reach unless named.
    TFile file = OpenMemory(demo.Data, demo.Name.c_str());
    ASSERT_TRUE(file);
    // Collected so the end of the test can check that each platform module has a demo picture.
    modules.insert(demo.Module);

    // The tool with --native writes the picture unenlarged; a paletted PNG from it must match a
    // decode asked for with the indexed flag.
    const TRgba native = ToolPicture(folder, path, {"--native"});
    const TRgba indexed = Decode(file.get(), -1, ORVALON_DECODE_INDEXED);
    EXPECT_TRUE(indexed == native);
    EXPECT_EQ(indexed.Indexed, native.Indexed);
    EXPECT_TRUE(Decode(file.get(), -1, 0) == native);
    // Enlarging in the library corresponds to the tool's default conversion without --native.
    EXPECT_TRUE(Decode(file.get(), -1, ORVALON_DECODE_ENLARGE) == ToolPicture(folder, path, {}));

    const orvalon_engine_info& info = Info(file.get());
    // The list is taken once, before any palette type is set, so the loop is not affected by what
    // setting a type changes.
    const std::vector<std::string> types = Strings(info.palette_types, info.palette_type_count);
    for (const std::string& type : types) {
      ASSERT_EQ(orvalon_engine_set_palette_type(file.get(), 0, type.c_str()), ORVALON_OK);
      EXPECT_TRUE(Decode(file.get(), -1, ORVALON_DECODE_INDEXED) ==
                  ToolPicture(folder, path, {"--native", "--palette", type}))
          << type;
      // Read again after setting the type, because the chosen type and the variants offered depend
      // on it.
      const orvalon_engine_info& chosen = Info(file.get());
      EXPECT_EQ(chosen.palette_type, type);
      for (const std::string& variant :
           Strings(chosen.palette_variants, chosen.palette_variant_count)) {
        ASSERT_EQ(orvalon_engine_set_palette_variant(file.get(), 0, variant.c_str()), ORVALON_OK);
        EXPECT_TRUE(
            Decode(file.get(), -1, 0) ==
            ToolPicture(folder, path, {"--native", "--palette", type, "--variant", variant}))
            << variant;
      }
    }
    // Only engines that offer both of the two lowest calculation bits are switched to standard and
    // compared.
    if ((Info(file.get()).calc_modes & 3) == 3) {
      ASSERT_EQ(orvalon_engine_set_calc_mode(file.get(), 0, ORVALON_CALC_STANDARD), ORVALON_OK);
      std::vector<std::string> options = {"--native", "--calc", "standard"};
      // The file keeps the last palette type the loop set, so the tool must be given the same one
      // to produce the same picture.
      if (!types.empty()) options.insert(options.end(), {"--palette", types.back()});
      EXPECT_TRUE(Decode(file.get(), -1, 0) == ToolPicture(folder, path, options));
    }
    orvalon_picture* whole = nullptr;
    // A whole-picture decode is made only to learn how many frames there are; ASSERT stops the
    // demo if it fails, since whole is read next.
    ASSERT_EQ(orvalon_decode(file.get(), 0, -1, -1, 0, &whole), ORVALON_OK);
    const int frames = whole->frame_count;
    orvalon_picture_free(whole);
    // With no frames the loop does nothing; each frame k is compared with the tool's --frame k.
    for (int k = 0; k < frames; ++k) {
      std::vector<std::string> options = {"--native", "--frame", std::to_string(k)};
      if (!types.empty()) options.insert(options.end(), {"--palette", types.back()});
      EXPECT_TRUE(Decode(file.get(), k, 0) == ToolPicture(folder, path, options)) << k;
    }
  }
  std::set<std::string> all;
  for (const TQoPlatformModule& module : QoPlatformModules()) all.insert(module.Name);
  // Every platform module must have contributed at least one demo picture, and no demo may name an
  // unknown module.
  EXPECT_EQ(modules, all);
}

// The records of every engine of every demo picture, written as the tool writes
// `info --json`, are the tool's document character for character; the catalogue fields
// are passed through from the class as it describes itself.
TEST(QoCapiTest, EngineRecordsHoldWhatInfoJsonShows) {
  TQoTempFolder folder;
  std::map<std::string, TQoEngineClassInfo> classes;
  for (const TQoEngineClass& engineClass : QoDefaultRegistry().Classes()) {
    // Keyed by class name, so each engine record's catalogue fields can be looked up by the class
    // it reports.
    classes.emplace(engineClass.Name, QoDescribeEngineClass(engineClass));
  }
  for (const TQoDemoPicture& demo : QoDemoPictures()) {
    SCOPED_TRACE(demo.Name);
    const std::string path = folder.Write(demo.Name, demo.Data);
    TFile file = OpenFile(path);
    ASSERT_TRUE(file);
    const orvalon_file_info* fileInfo = nullptr;
    ASSERT_EQ(orvalon_file_get_info(file.get(), &fileInfo), ORVALON_OK);
    // The name given back is the demo's bare file name, not the full path the file was opened
    // from.
    EXPECT_EQ(fileInfo->name, demo.Name);

    std::ostringstream mine;
    TQoJsonWriter json(mine);
    json.BeginObject();
    // The path as passed to the tool, since the tool prints the file as it was given.
    json.Member("file", path);
    json.Member("size", fileInfo->size);
    json.Key("wrapper");
    if (fileInfo->wrapper) {
      json.String(fileInfo->wrapper);
    } else {
      json.Null();
    }
    // One engine as the tool writes it, at its place in the list it belongs to.
    const auto writeEngine = [&](orvalon_file* from, int i, int index) {
      const orvalon_engine_info& e = Info(from, i);
      // A likeness below zero means none was measured and is written as null.
      int likeness = -1;
      // Engines that were offered have no reason to be set aside, and the tool then writes null.
      const char* reason = nullptr;
      ASSERT_EQ(orvalon_engine_get_likeness(from, i, &likeness, &reason), ORVALON_OK);
      json.BeginObject();
      json.Member("index", index);
      json.Member("class", e.class_name);
      json.Member("name", e.display_name);
      json.Member("flags", e.flags);
      json.Member("rating", e.rating);
      json.Key("likeness");
      if (likeness >= 0) {
        json.Number(likeness);
      } else {
        json.Null();
      }
      json.Key("setAside");
      if (reason) {
        json.String(reason);
      } else {
        json.Null();
      }
      json.Member("platform", e.platform);
      json.Member("mode", e.mode);
      json.Member("description", e.description);
      json.Member("defaultExtension", e.default_extension);
      json.Member("width", e.width);
      json.Member("height", e.height);
      json.Member("colorDepth", e.color_depth);
      json.Member("frameCount", e.frame_count);
      json.Key("paletteTypes");
      json.BeginArray();
      for (int t = 0; t < e.palette_type_count; ++t) json.String(e.palette_types[t]);
      json.EndArray();
      json.Member("paletteType", e.palette_type);
      json.Key("paletteVariants");
      json.BeginArray();
      for (int v = 0; v < e.palette_variant_count; ++v) json.String(e.palette_variants[v]);
      json.EndArray();
      json.Member("paletteVariant", e.palette_variant);
      json.Member("calcModes", e.calc_modes);
      json.Member("calcMode", e.calc_mode);
      json.Member("aspectIndex", e.aspect_index);
      json.Key("aspectOffered");
      json.BeginArray();
      for (int a = 0; a < e.aspect_offered_count; ++a) json.Number(e.aspect_offered[a]);
      json.EndArray();
      json.Member("infoName", e.info_name);
      json.Member("infoTitle", e.info_title);
      json.Member("infoComment", e.info_comment);
      json.Key("cycleRanges");
      json.BeginArray();
      for (int r = 0; r < e.cycle_range_count; ++r) {
        json.BeginObject();
        json.Member("low", e.cycle_ranges[r].low);
        json.Member("high", e.cycle_ranges[r].high);
        json.Member("reverse", e.cycle_ranges[r].reverse != 0);
        json.Member("delay", e.cycle_ranges[r].delay);
        json.EndObject();
      }
      json.EndArray();
      json.EndObject();

      // These fields are not part of the JSON but must be the class's own description; at() throws
      // if the engine names a class the registry does not have.
      const TQoEngineClassInfo& own = classes.at(e.class_name);
      EXPECT_EQ(e.format_name, own.FormatName);
      EXPECT_EQ(Strings(e.extensions, e.extension_count), own.Extensions);
      EXPECT_EQ(e.told_by, own.ToldBy);
    };
    json.Key("engines");
    json.BeginArray();
    for (int i = 0; i < fileInfo->engine_count; ++i) writeEngine(file.get(), i, i);
    json.EndArray();
    // What detection set aside: opened with force, they follow the offered engines.
    json.Key("setAside");
    json.BeginArray();
    orvalon_file* forced = nullptr;
    // Forcing keeps the offered engines first and appends those detection set aside, so the latter
    // are the entries past engine_count.
    ASSERT_EQ(orvalon_open_file_ex(path.c_str(), ORVALON_OPEN_FORCE, &forced), ORVALON_OK);
    const TFile forcedFile(forced, orvalon_file_free);
    const orvalon_file_info* forcedInfo = nullptr;
    ASSERT_EQ(orvalon_file_get_info(forced, &forcedInfo), ORVALON_OK);
    for (int i = fileInfo->engine_count; i < forcedInfo->engine_count; ++i) {
      // Set-aside engines are numbered from 0 in their own list, e.g. the file's engine 5 after 4
      // offered is written as index 1.
      writeEngine(forced, i, i - fileInfo->engine_count);
    }
    json.EndArray();
    json.EndObject();
    // The tool ends its document with a newline, and the comparison is exact.
    mine << "\n";

    std::string printed;
    ASSERT_EQ(Tool({"info", path, "--json"}, &printed), 0);
    EXPECT_EQ(mine.str(), printed);
  }
}

// A TI-99 bitmap screen takes its colours from a companion file (.tiac): given by a
// callback, read from a folder, or beside the file, the picture is the tool's; without
// it, it is the black-and-white screen.
struct TCompanionCalls {
  // Every name the library asked for, in order, so the test can count repeated requests.
  std::vector<std::string> Names;
  // The bytes handed out; they must stay alive as long as the files opened with this callback,
  // which holds here because they are declared first.
  std::vector<uint8_t> Colors;
};

// Answers only rings.tiac: for any other name it returns 0 and leaves the outputs alone; for that
// one it points the library at the colour bytes and returns 1.
int GiveColors(void* user, const char* name, const unsigned char** data, size_t* size) {
  auto* calls = static_cast<TCompanionCalls*>(user);
  calls->Names.push_back(name);
  if (std::string(name) != "rings.tiac") return 0;
  *data = calls->Colors.data();
  *size = calls->Colors.size();
  return 1;
}

TEST(QoCapiTest, BuffersTakeCompanionsFromACallbackOrAFolder) {
  std::vector<uint8_t> patterns;
  for (const TQoDemoPicture& demo : QoDemoPictures()) {
    // The pattern file comes from the demo set; the test stops below if no demo has that name.
    if (demo.Name == "rings.tiap") patterns = demo.Data;
  }
  ASSERT_FALSE(patterns.empty());
  // A TIFILES header over 6144 colour bytes, one a pixel row of a cell: ink, paper.
  TCompanionCalls calls;
  // The first 128 bytes of the pattern file are reused as the companion's header.
  calls.Colors.assign(patterns.begin(), patterns.begin() + 128);
  // Byte i gets 0x21 + (i / 256) x 0x10 kept to 8 bits: bytes 0 to 255 are 0x21, 256 to 511 are
  // 0x31, and past 0xF1 it wraps, so bytes 5888 on are 0x91.
  for (int i = 0; i < 6144; ++i)
    calls.Colors.push_back(static_cast<uint8_t>(0x21 + (i / 256) * 0x10));
  TQoTempFolder folder;
  const std::string path = folder.Write("rings.tiap", patterns);
  // Written beside the pattern file, so opening from the path finds it, and so does opening from
  // memory with this folder.
  folder.Write("rings.tiac", calls.Colors);
  const std::string folderPath = folder.Path().string();

  TFile alone = OpenMemory(patterns, "rings.tiap");
  TFile byCallback = OpenMemory(patterns, "rings.tiap", nullptr, GiveColors, &calls);
  // The directory in the name leads nowhere; only the folder argument lets the library find
  // rings.tiac.
  TFile byFolder = OpenMemory(patterns, "/elsewhere/rings.tiap", folderPath.c_str());
  TFile asFile = OpenFile(path);
  ASSERT_TRUE(alone && byCallback && byFolder && asFile);
  // Only requests for rings.tiac are counted; other names may be asked for too.
  EXPECT_EQ(std::count(calls.Names.begin(), calls.Names.end(), "rings.tiac"), 1)
      << "a companion is asked for once, then kept";

  // An engine's display name changes when colours are present, so comparing names shows which
  // opens found the companion.
  const std::string colored = Info(asFile.get()).display_name;
  EXPECT_NE(std::string(Info(alone.get()).display_name), colored);
  EXPECT_EQ(Info(byCallback.get()).display_name, colored);
  EXPECT_EQ(Info(byFolder.get()).display_name, colored);
  const TRgba tool = ToolPicture(folder, path, {"--native"});
  EXPECT_TRUE(Decode(byCallback.get(), -1, 0) == tool);
  EXPECT_TRUE(Decode(byFolder.get(), -1, 0) == tool);
  EXPECT_TRUE(Decode(asFile.get(), -1, 0) == tool);
  // Without colours the picture must differ from the tool's, which opened the file with its
  // companion beside it.
  EXPECT_FALSE(Decode(alone.get(), -1, 0) == tool);

  // Without a name only the content tells the format: the screen's extension no longer
  // counts, and this one is told by its extension alone.
  const std::vector<uint8_t> screen(6912, 0x38);
  TFile named = OpenMemory(screen, "pic.scr");
  TFile nameless = OpenMemory(screen, nullptr);
  ASSERT_TRUE(named && nameless);
  // The named and nameless opens differ by 2 in the flags, and the name is all that tells them
  // apart.
  EXPECT_EQ(Info(named.get()).flags, 10);
  EXPECT_EQ(Info(nameless.get()).flags, 8);
  orvalon_file* file = nullptr;
  // This format is told by its extension alone, so without a name no engine takes it.
  EXPECT_EQ(orvalon_open_memory(patterns.data(), patterns.size(), nullptr, nullptr, nullptr,
                                nullptr, &file),
            ORVALON_NO_ENGINE);
  // Without a name, messages say "the buffer" where a file name would stand.
  EXPECT_STREQ(orvalon_last_message(), "the buffer: no engine accepts this file");
}

// Each status with its message; a failed open hands out no file, and a call that
// succeeds clears the message.
TEST(QoCapiTest, EveryStatusComesWithItsMessage) {
  TQoTempFolder folder;
  // A non-null dummy, so the test can see that a failed open sets the output to nullptr.
  orvalon_file* file = reinterpret_cast<orvalon_file*>(1);
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};

  EXPECT_EQ(
      orvalon_open_memory(text.data(), text.size(), "notes.txt", nullptr, nullptr, nullptr, &file),
      ORVALON_NO_ENGINE);
  EXPECT_EQ(file, nullptr);
  EXPECT_STREQ(orvalon_last_message(), "notes.txt: no engine accepts this file");
  // No data with size 0 is an empty buffer that no engine takes, not an invalid argument (compare
  // no data with size 4 below).
  EXPECT_EQ(orvalon_open_memory(nullptr, 0, nullptr, nullptr, nullptr, nullptr, &file),
            ORVALON_NO_ENGINE);
  EXPECT_EQ(orvalon_open_file(folder.Write("empty.scr", std::vector<uint8_t>()).c_str(), &file),
            ORVALON_NO_ENGINE);

  const std::string missing = folder.PathOf("missing.scr");
  EXPECT_EQ(orvalon_open_file(missing.c_str(), &file), ORVALON_READ_ERROR);
  EXPECT_EQ(orvalon_last_message(), missing + ": cannot read: no such file");
  // A folder cannot be read as a file and gives the read error, not no engine.
  EXPECT_EQ(orvalon_open_file(folder.Path().string().c_str(), &file), ORVALON_READ_ERROR);

  // The limit the programs over the library read instead of typing it again.
  EXPECT_EQ(orvalon_max_file_size(), std::size_t{10 * 1024 * 1024});
  // A file of exactly 10 MiB is already refused, so accepted files must be smaller than
  // orvalon_max_file_size().
  const std::string large = folder.WriteZeros("large.scr", 10 * 1024 * 1024);
  EXPECT_EQ(orvalon_open_file(large.c_str(), &file), ORVALON_TOO_LARGE);
  const std::vector<uint8_t> big(10 * 1024 * 1024);
  EXPECT_EQ(
      orvalon_open_memory(big.data(), big.size(), "big.scr", nullptr, nullptr, nullptr, &file),
      ORVALON_TOO_LARGE);
  EXPECT_STREQ(orvalon_last_message(), "big.scr: larger than 10 MiB");

  EXPECT_EQ(orvalon_open_file(nullptr, &file), ORVALON_INVALID_ARGUMENT);
  EXPECT_STREQ(orvalon_last_message(), "path is NULL");
  // A null pointer with a nonzero size is an invalid argument, unlike the empty case above.
  EXPECT_EQ(orvalon_open_memory(nullptr, 4, nullptr, nullptr, nullptr, nullptr, &file),
            ORVALON_INVALID_ARGUMENT);

  // A ZX Spectrum screen: several engines, three palette types, square pixels only.
  std::vector<uint8_t> screen(6912, 0x38);
  TFile opened = OpenMemory(screen, "pic.scr");
  ASSERT_TRUE(opened);
  // A successful call clears the message left by the failures before it.
  EXPECT_STREQ(orvalon_last_message(), "");
  orvalon_file* f = opened.get();
  const orvalon_file_info* fileInfo = nullptr;
  ASSERT_EQ(orvalon_file_get_info(f, &fileInfo), ORVALON_OK);
  const int engines = fileInfo->engine_count;
  ASSERT_GT(engines, 1);
  const orvalon_engine_info* info = nullptr;
  // Valid engine indices run from 0 to engine_count - 1; on failure the output is set to nullptr.
  EXPECT_EQ(orvalon_engine_get_info(f, engines, &info), ORVALON_INVALID_ARGUMENT);
  EXPECT_EQ(info, nullptr);
  // The message lists the engines available, starting with entry 0.
  EXPECT_NE(std::string(orvalon_last_message()).find("available: 0 (ZX Spectrum 256x192x4"),
            std::string::npos)
      << orvalon_last_message();
  EXPECT_EQ(orvalon_engine_get_info(nullptr, 0, &info), ORVALON_INVALID_ARGUMENT);
  EXPECT_EQ(orvalon_engine_set_palette_type(f, 0, "Nope"), ORVALON_INVALID_ARGUMENT);
  // The message lists every palette type offered, so a caller can pick a valid one from it.
  EXPECT_STREQ(orvalon_last_message(),
               "palette \"Nope\" is not offered; available: Pulsar (205), Linear, Alone (160)");
  EXPECT_EQ(orvalon_engine_set_palette_variant(f, 0, "Variant 1"), ORVALON_INVALID_ARGUMENT);
  EXPECT_EQ(orvalon_engine_set_calc_mode(f, 0, 7), ORVALON_INVALID_ARGUMENT);
  // Another non-null dummy, to show that a failed decode resets the output.
  orvalon_picture* picture = reinterpret_cast<orvalon_picture*>(1);
  EXPECT_EQ(orvalon_decode(f, 0, -1, 47, 0, &picture), ORVALON_INVALID_ARGUMENT);
  EXPECT_EQ(picture, nullptr);
  // Only aspect entry 28 (1:1) is offered for this screen, so any other entry is refused, as 47 is
  // here.
  EXPECT_STREQ(orvalon_last_message(), "aspect entry 47 is not offered; available: 28 (1:1)");
  EXPECT_EQ(orvalon_decode(f, 0, 0, -1, 0, &picture), ORVALON_INVALID_ARGUMENT);
  // This picture has no frames, so every frame index is out of range and only -1, the whole
  // picture, can be decoded.
  EXPECT_STREQ(orvalon_last_message(), "frame 0 is out of range; the picture has 0 frames");
  EXPECT_EQ(orvalon_decode(f, 0, -1, -1, 4, &picture), ORVALON_INVALID_ARGUMENT);
  // A box wider than 4096 is refused; 4096 itself is accepted (the memory test asks for 4096 x
  // 4096).
  EXPECT_EQ(orvalon_thumbnail(f, 4097, 10, &picture), ORVALON_INVALID_ARGUMENT);
  EXPECT_EQ(orvalon_decode(f, 0, -1, -1, 0, nullptr), ORVALON_INVALID_ARGUMENT);

  // The offered aspect entry, given explicitly, decodes.
  ASSERT_EQ(orvalon_decode(f, 0, -1, 28, 0, &picture), ORVALON_OK);
  EXPECT_STREQ(orvalon_last_message(), "");
  EXPECT_EQ(picture->width, 256);
  orvalon_picture_free(picture);
  // Freeing nullptr does nothing, for pictures and files alike.
  orvalon_picture_free(nullptr);
  orvalon_file_free(nullptr);

  std::set<std::string> texts;
  // The loop covers the statuses from OK to OUT_OF_MEMORY as consecutive values; seven distinct
  // texts means no two share one.
  for (int s = ORVALON_OK; s <= ORVALON_OUT_OF_MEMORY; ++s) {
    texts.insert(orvalon_status_text(static_cast<orvalon_status>(s)));
  }
  EXPECT_EQ(texts.size(), 7u);
}

// A screen's size of pixels at random is no picture: every size-told claim is set aside
// and the file declined, with a message that says how to take it all the same. Forced,
// it opens from a path and from memory alike, each engine tells why it was set aside, the
// pictures decode, and there is still no thumbnail. A real screen opened forced keeps its
// own engines first, offered as before, with what was set aside after them.
TEST(QoCapiTest, ForcingTakesWhatDetectionSetAside) {
  TQoTempFolder folder;
  // The last 768 bytes stay 0x38; only the 6144 bytes before them are filled at random below.
  std::vector<uint8_t> noise(6912, 0x38);  // black on white in every cell
  // A fixed seed makes the noise the same on every run, so the outcome does not vary.
  std::mt19937 generator(6912);
  for (std::size_t i = 0; i < 6144; ++i) noise[i] = static_cast<uint8_t>(generator());
  const std::string path = folder.Write("x.dat", noise);

  orvalon_file* file = reinterpret_cast<orvalon_file*>(1);
  EXPECT_EQ(orvalon_open_file(path.c_str(), &file), ORVALON_NO_ENGINE);
  EXPECT_EQ(file, nullptr);
  EXPECT_NE(std::string(orvalon_last_message()).find("open with ORVALON_OPEN_FORCE"),
            std::string::npos)
      << orvalon_last_message();
  // Flags of 0 behave as the plain open does.
  EXPECT_EQ(orvalon_open_memory_ex(noise.data(), noise.size(), "x.dat", nullptr, nullptr, nullptr,
                                   0, &file),
            ORVALON_NO_ENGINE);
  EXPECT_EQ(orvalon_open_file_ex(path.c_str(), ORVALON_OPEN_FORCE | 2, &file),
            ORVALON_INVALID_ARGUMENT);
  // The message gives the whole flag word, ORVALON_OPEN_FORCE | 2, which comes out as 3.
  EXPECT_STREQ(orvalon_last_message(), "unknown open flags 3");

  ASSERT_EQ(orvalon_open_file_ex(path.c_str(), ORVALON_OPEN_FORCE, &file), ORVALON_OK)
      << orvalon_last_message();
  TFile forced(file, orvalon_file_free);
  ASSERT_EQ(orvalon_open_memory_ex(noise.data(), noise.size(), "x.dat", nullptr, nullptr, nullptr,
                                   ORVALON_OPEN_FORCE, &file),
            ORVALON_OK);
  TFile forcedMemory(file, orvalon_file_free);
  const orvalon_file_info* fileInfo = nullptr;
  ASSERT_EQ(orvalon_file_get_info(forced.get(), &fileInfo), ORVALON_OK);
  const int count = fileInfo->engine_count;
  ASSERT_EQ(orvalon_file_get_info(forcedMemory.get(), &fileInfo), ORVALON_OK);
  // Path and memory opens of the same bytes must find the same engines, in the same order.
  EXPECT_EQ(fileInfo->engine_count, count);
  for (int i = 0; i < count; ++i) {
    int likeness = 0;
    const char* reason = nullptr;
    ASSERT_EQ(orvalon_engine_get_likeness(forced.get(), i, &likeness, &reason), ORVALON_OK);
    // Every engine of a forced file that detection declined carries a reason of its own.
    EXPECT_TRUE(reason && *reason) << Info(forced.get(), i).class_name;
    // Only the first, best claim must have a likeness; the others may have none (-1).
    EXPECT_GE(likeness, i == 0 ? 0 : -1);  // the best claim was measured
    EXPECT_LE(likeness, 100);
    EXPECT_STREQ(Info(forced.get(), i).class_name, Info(forcedMemory.get(), i).class_name);
  }
  EXPECT_EQ(Decode(forced.get(), -1, 0).Width, 256);
  orvalon_picture* picture = reinterpret_cast<orvalon_picture*>(1);
  // Forcing lets the pictures decode, but a thumbnail is still refused for a file with no offered
  // engine.
  EXPECT_EQ(orvalon_thumbnail(forced.get(), 96, 96, &picture), ORVALON_NO_ENGINE);
  EXPECT_EQ(picture, nullptr);
  // Past the last engine is an invalid argument even when both outputs are null.
  EXPECT_EQ(orvalon_engine_get_likeness(forced.get(), count, nullptr, nullptr),
            ORVALON_INVALID_ARGUMENT);

  // Bands of ink and paper in cells of eight colours: a picture.
  std::vector<uint8_t> bands(6912);
  // The first half of the 6144 pattern bytes is set and the rest left clear.
  for (std::size_t i = 0; i < 3072; ++i) bands[i] = 0xFF;
  for (std::size_t cell = 0; cell < 768; ++cell) {
    // Bits 3 to 5 take the column's group of four, bits 0 to 2 the group of three rows: cell 100
    // (row 3, column 4) gives 1 << 3 | 1 = 0x09.
    bands[6144 + cell] = static_cast<uint8_t>(((cell % 32) / 4) << 3 | (cell / 96));
  }
  TFile shown = OpenMemory(bands, "bands.scr");
  ASSERT_EQ(orvalon_open_memory_ex(bands.data(), bands.size(), "bands.scr", nullptr, nullptr,
                                   nullptr, ORVALON_OPEN_FORCE, &file),
            ORVALON_OK);
  // The same bytes opened forced, to compare with the plain open.
  TFile all(file, orvalon_file_free);
  ASSERT_TRUE(shown);
  ASSERT_EQ(orvalon_file_get_info(shown.get(), &fileInfo), ORVALON_OK);
  const int offered = fileInfo->engine_count;
  ASSERT_EQ(orvalon_file_get_info(all.get(), &fileInfo), ORVALON_OK);
  ASSERT_GE(fileInfo->engine_count, offered);
  for (int i = 0; i < fileInfo->engine_count; ++i) {
    int likeness = -2;
    const char* reason = "";
    ASSERT_EQ(orvalon_engine_get_likeness(all.get(), i, &likeness, &reason), ORVALON_OK);
    // A reason is given exactly for the entries past the offered ones, and none for the offered
    // ones.
    EXPECT_EQ(reason == nullptr, i < offered) << Info(all.get(), i).class_name;
    if (i >= offered) continue;
    EXPECT_STREQ(Info(all.get(), i).class_name, Info(shown.get(), i).class_name);
    int shownLikeness = -2;
    ASSERT_EQ(orvalon_engine_get_likeness(shown.get(), i, &shownLikeness, nullptr), ORVALON_OK);
    // Forcing leaves the offered engines' likeness as detection measured it.
    EXPECT_EQ(likeness, shownLikeness);
  }
  int best = -2;
  ASSERT_EQ(orvalon_engine_get_likeness(shown.get(), 0, &best, nullptr), ORVALON_OK);
  EXPECT_GT(best, 0) << "a screen told by its size and extension is measured";
  // A real screen opened forced still gives a thumbnail, from its offered engines.
  ASSERT_EQ(orvalon_thumbnail(all.get(), 96, 96, &picture), ORVALON_OK);
  orvalon_picture_free(picture);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__; Clang instead reports the address sanitizer through
// __has_feature, tested below.
#define QO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QO_SANITIZED 1
#endif
#endif

// Memory running out is a status too: a thumbnail of the largest box, in a process whose
// address space leaves no room for it.
TEST(QoCapiTest, MemoryRunningOutIsAStatus) {
#ifdef QO_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
  // Opened before the fork so the child inherits the open file and needs no allocation of its own
  // to get it.
  TFile file = OpenMemory(std::vector<uint8_t>(6912, 0x38), "pic.scr");
  ASSERT_TRUE(file);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The first field of /proc/self/statm is the process's total size in pages.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    // Current size plus 16 MiB: with 4096 pages of 4096 bytes that is 32 MiB, leaving 16 MiB to
    // grow.
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (16 << 20);
    const rlimit cap{limit, limit};
    // Soft and hard limits alike, in the child only, so the test process keeps its own address
    // space.
    setrlimit(RLIMIT_AS, &cap);
    orvalon_picture* thumbnail = nullptr;
    const orvalon_status status = orvalon_thumbnail(file.get(), 4096, 4096, &thumbnail);
    const bool told = std::strcmp(orvalon_last_message(), "Out of memory") == 0;
    // _exit skips the test framework's teardown in the child; the exit code is 0 only for the
    // out-of-memory status with its message and no picture, otherwise 10 plus the status received.
    _exit(status == ORVALON_OUT_OF_MEMORY && told && !thumbnail ? 0 : 10 + status);
  }
  int result = 0;
  ASSERT_EQ(waitpid(child, &result, 0), child);
  ASSERT_TRUE(WIFEXITED(result));
  // A child that ended by a signal, e.g. a crash, fails the check above rather than this one.
  EXPECT_EQ(WEXITSTATUS(result), 0);
#endif
}

// The thumbnail is the tool's; the aspect table, the formats and the version are the
// core's and the tool's.
TEST(QoCapiTest, ThumbnailsTablesAndVersionAreTheTools) {
  TQoTempFolder folder;
  const TQoDemoPicture demo = QoDemoPictures().front();
  const std::string path = folder.Write(demo.Name, demo.Data);
  TFile file = OpenFile(path);
  ASSERT_TRUE(file);
  orvalon_picture* thumbnail = nullptr;
  // The same 64 x 48 box the tool is given with --size below.
  ASSERT_EQ(orvalon_thumbnail(file.get(), 64, 48, &thumbnail), ORVALON_OK);
  TPicture owned(thumbnail, orvalon_picture_free);
  const std::string png = folder.PathOf("thumb.png");
  ASSERT_EQ(Tool({"thumbnail", path, "-o", png, "--size", "64x48"}), 0);
  EXPECT_TRUE(Rgba(*thumbnail) == ReadPng(png));

  const orvalon_aspect* aspect = nullptr;
  ASSERT_EQ(orvalon_aspect_get(3, &aspect), ORVALON_OK);
  EXPECT_STREQ(aspect->label, "23:75");
  EXPECT_EQ(aspect->h, 92);
  // Entry 3 holds 92:300, which reduces by 4 to its label 23:75.
  EXPECT_EQ(aspect->v, 300);
  ASSERT_EQ(orvalon_aspect_get(28, &aspect), ORVALON_OK);
  EXPECT_STREQ(aspect->label, "1:1");
  // Valid entries run from 0 to ORVALON_ASPECT_COUNT - 1.
  EXPECT_EQ(orvalon_aspect_get(ORVALON_ASPECT_COUNT, &aspect), ORVALON_INVALID_ARGUMENT);

  // The formats as `orvalon formats` lists them: index, class, platform, format name, every
  // extension and how a file is told.
  std::string listed;
  ASSERT_EQ(Tool({"formats"}, &listed), 0);
  int count = 0;
  ASSERT_EQ(orvalon_format_count(&count), ORVALON_OK);
  EXPECT_EQ(count, QoDefaultRegistry().Count());
  std::ostringstream mine;
  // Empty fields are printed as "-", as the tool lists them.
  const auto orDash = [](const char* text) { return *text ? std::string(text) : "-"; };
  for (int i = 0; i < count; ++i) {
    const orvalon_format_info* format = nullptr;
    ASSERT_EQ(orvalon_format_get(i, &format), ORVALON_OK);
    std::string extensions;
    for (int e = 0; e < format->extension_count; ++e) {
      // Extensions joined by single spaces, with none before the first.
      extensions += (e ? " " : "") + std::string(format->extensions[e]);
    }
    // One tab-separated line for each format, in index order.
    mine << format->index << "\t" << format->class_name << "\t" << orDash(format->platform) << "\t"
         << orDash(format->format_name) << "\t" << orDash(extensions.c_str()) << "\t"
         << orDash(format->told_by) << "\n";
  }
  EXPECT_EQ(mine.str(), listed);
  const orvalon_format_info* format = nullptr;
  EXPECT_EQ(orvalon_format_get(count, &format), ORVALON_INVALID_ARGUMENT);

  std::string version;
  ASSERT_EQ(Tool({"--version"}, &version), 0);
  // The tool prints the program name, a space, the library's version string and a newline.
  EXPECT_EQ(version, std::string("orvalon ") + orvalon_version() + "\n");
  EXPECT_STREQ(orvalon_version(), ORVALON_VERSION_STRING);
  EXPECT_EQ(orvalon_version_number(), ORVALON_VERSION);
  // The number packs the parts in two decimal digits each: 1.2.3 gives 10000 + 200 + 3 = 10203.
  EXPECT_EQ(ORVALON_VERSION,
            ORVALON_VERSION_MAJOR * 10000 + ORVALON_VERSION_MINOR * 100 + ORVALON_VERSION_PATCH);
}

// A 4 x 2 chunky IFF picture (PBM) of 8 colours whose entries 2 to 5 cycle every 4 ticks.
std::vector<uint8_t> CyclingPicture() {
  std::vector<uint8_t> body;
  // Each chunk is a four-letter id, a four-byte big-endian size with only its two low bytes
  // filled, then the data; every chunk here has an even length, so no pad byte is needed.
  const auto chunk = [&body](const char* id, std::vector<uint8_t> data) {
    body.insert(body.end(), id, id + 4);
    const std::size_t size = data.size();
    body.insert(body.end(), {0, 0, static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
    body.insert(body.end(), data.begin(), data.end());
  };
  body.insert(body.end(), {'P', 'B', 'M', ' '});
  chunk("BMHD", {0, 4, 0, 2, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 1, 1, 0, 4, 0, 2});
  std::vector<uint8_t> colors;
  for (int i = 0; i < 8; ++i)
    colors.insert(colors.end(), {uint8_t(i * 32), uint8_t(255 - i * 32), 0x40});
  chunk("CMAP", colors);
  chunk("CRNG", {0, 0, 0x10, 0, 0, 1, 2, 5});
  // Eight bytes, one a pixel of the 4 x 2 picture, each an index into the colour map.
  chunk("BODY", {1, 2, 3, 4, 5, 6, 7, 0});
  // The FORM size counts the body, "PBM " included.
  std::vector<uint8_t> file = {'F',
                               'O',
                               'R',
                               'M',
                               0,
                               0,
                               static_cast<uint8_t>(body.size() >> 8),
                               static_cast<uint8_t>(body.size())};
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// What a viewer shows and saves, for every module's demo picture and a cycling one: the files of
// orvalon_encode are the tool's files byte for byte (PNG, BMP, GIF, the animated GIF, the
// palette), failing where the tool fails; the animation's first frame is the picture as
// decoded (cycling) or its first screen (flicker); the grey rendering is grey and the
// coloured one is orvalon_decode's.
TEST(QoCapiTest, WhatAViewerShowsAndSavesIsWhatTheToolWrites) {
  TQoTempFolder folder;
  int animations = 0;
  std::vector<TQoDemoPicture> pictures = QoDemoPictures();
  // A copy of the first demo with its name and data replaced, so the list also holds a cycling
  // picture.
  pictures.push_back(pictures.front());
  pictures.back().Name = "cycle.lbm";
  pictures.back().Data = CyclingPicture();
  for (const TQoDemoPicture& demo : pictures) {
    SCOPED_TRACE(demo.Name);
    const std::string path = folder.Write(demo.Name, demo.Data);
    TFile file = OpenMemory(demo.Data, demo.Name.c_str());
    ASSERT_TRUE(file);
    // Each library format paired with the tool command that writes the same kind of file.
    const struct {
      int Format;
      std::vector<std::string> Args;
    } saves[] = {
        {ORVALON_FORMAT_PNG, {"convert", path, "-o", folder.PathOf("t.png")}},
        {ORVALON_FORMAT_BMP, {"convert", path, "-o", folder.PathOf("t.bmp")}},
        {ORVALON_FORMAT_GIF, {"convert", path, "-o", folder.PathOf("t.gif")}},
        {ORVALON_FORMAT_ANIMATED_GIF, {"convert", path, "--animate", "-o", folder.PathOf("a.gif")}},
        {ORVALON_FORMAT_PALETTE, {"palette", path, "-o", folder.PathOf("t.pal")}}};
    for (const auto& save : saves) {
      unsigned char* data = nullptr;
      std::size_t size = 0;
      const orvalon_status status =
          orvalon_encode(file.get(), 0, -1, -1, ORVALON_DECODE_ENLARGE, save.Format, &data, &size);
      const int tool = Tool(save.Args);
      // The library and the tool must succeed or fail together for every format.
      ASSERT_EQ(status == ORVALON_OK, tool == 0) << save.Format << ": " << orvalon_last_message();
      if (status == ORVALON_OK) {
        EXPECT_TRUE(std::vector<uint8_t>(data, data + size) ==
                    QoReadWholeFile(save.Args[3 + (save.Format == ORVALON_FORMAT_ANIMATED_GIF)]))
            << save.Format;
      }
      orvalon_bytes_free(data);
    }

    orvalon_animation* animation = nullptr;
    // The fourth argument chooses the colours: 0 here, and 1 later for grey; a picture with
    // nothing to animate gives an invalid argument.
    const orvalon_status animated = orvalon_animation_get(file.get(), 0, -1, 0, &animation);
    ASSERT_TRUE(animated == ORVALON_OK || animated == ORVALON_INVALID_ARGUMENT)
        << orvalon_last_message();
    if (animation) {
      ++animations;
      const orvalon_animation_frame& first = animation->frames[0];
      ASSERT_GE(animation->frame_count, 2);
      ASSERT_LT(first.picture, animation->picture_count);
      // Marked indexed, which equality ignores; only size and pixels are compared.
      TRgba shown{animation->width, animation->height, {}, true};
      // Each picture is width x height packed index bytes, one a pixel, coloured by the frame's
      // own colours.
      const unsigned char* indices = animation->pictures[first.picture];
      for (int i = 0; i < animation->width * animation->height; ++i) {
        ASSERT_LT(indices[i], animation->color_count);
        const unsigned char* color = first.colors + indices[i] * 3;
        shown.Pixels.insert(shown.Pixels.end(), {color[0], color[1], color[2], 255});
      }
      // A cycling animation starts from the whole picture as decoded; flicker starts from frame 0.
      EXPECT_TRUE(shown == Decode(file.get(), animation->cycling ? -1 : 0, 0));
      orvalon_animation_free(animation);
      // Asked again with 1, every colour of every frame must be grey.
      ASSERT_EQ(orvalon_animation_get(file.get(), 0, -1, 1, &animation), ORVALON_OK);
      for (int f = 0; f < animation->frame_count; ++f) {
        for (int c = 0; c < animation->color_count; ++c) {
          const unsigned char* color = animation->frames[f].colors + c * 3;
          ASSERT_TRUE(color[0] == color[1] && color[1] == color[2]) << f << " " << c;
        }
      }
      orvalon_animation_free(animation);
    } else {
      // A picture with no animation must say so in its message.
      EXPECT_NE(std::string(orvalon_last_message()).find("nothing to animate"), std::string::npos);
    }

    orvalon_picture* picture = nullptr;
    // The second-to-last argument chooses colour (0) or grey (1), as for the animation.
    ASSERT_EQ(orvalon_decode_shown(file.get(), 0, -1, -1, 0, 0, &picture), ORVALON_OK);
    EXPECT_TRUE(Rgba(*picture) == Decode(file.get(), -1, 0));
    orvalon_picture_free(picture);
    ASSERT_EQ(orvalon_decode_shown(file.get(), 0, -1, -1, 0, 1, &picture), ORVALON_OK);
    const TRgba grey = Rgba(*picture);
    orvalon_picture_free(picture);
    for (std::size_t i = 0; i < grey.Pixels.size(); i += 4) {
      ASSERT_TRUE(grey.Pixels[i] == grey.Pixels[i + 1] && grey.Pixels[i + 1] == grey.Pixels[i + 2]);
    }
  }
  // At least one picture, such as the cycling one built above, must give an animation.
  EXPECT_GT(animations, 0);
  TFile file = OpenMemory(pictures.front().Data, pictures.front().Name.c_str());
  unsigned char* data = nullptr;
  std::size_t size = 0;
  // Format 7 is not one the library knows, and the output stays null.
  EXPECT_EQ(orvalon_encode(file.get(), 0, -1, -1, 0, 7, &data, &size), ORVALON_INVALID_ARGUMENT);
  EXPECT_EQ(data, nullptr);
  EXPECT_NE(std::string(orvalon_last_message()).find("format 7"), std::string::npos);
}

}  // namespace
