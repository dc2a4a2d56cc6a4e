/*
 * Runs the orvalon command line. QoRunCli answers help and version itself, Parse turns the
 * arguments into a TCommandLine, the checks that follow tie each option to its command, and
 * RunCommand hands the line to one Run function per command. Every file is opened through Load,
 * which reports its own failures on err and returns a status. The commands that write files fix
 * all output names first with OutputPaths, then give the per-file work to RunBatch, which may run
 * it on worker threads but writes results in input order. Statuses combine through WorseStatus,
 * usage errors travel as EUsage exceptions, and CheckedOutput turns a lost standard output into a
 * write error.
 */
#include "cli/QoCli.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "base/QoErrors.h"
#include "cli/QoCliCatalogue.h"
#include "cli/QoCliGallery.h"
#include "cli/QoCliJson.h"
#include "color/QoAspect.h"
#include "color/QoPaletteTypes.h"
#include "decode/QoDecode.h"
#include "decode/QoThumbnail.h"
#include "export/QoExport.h"
#include "platforms/QoPlatformModules.h"

#ifndef ORVALON_VERSION
// Used by --version when the build does not define a version string.
#define ORVALON_VERSION "unknown"
#endif

namespace fs = std::filesystem;

namespace {

// What names one file whatever its spelling: its device and inode where the system keeps
// them (one stat, where resolving the path would read every folder on the way as a
// link), otherwise, and for a missing file, its absolute path resolved as far as it goes.
std::string FileIdentity(const std::string& file) {
#if !defined(_WIN32)
  struct stat info {};
  // When stat succeeds, two spellings of one file, such as a relative and an absolute path or a
  // hard link and its target, give the same device:inode string.
  if (::stat(file.c_str(), &info) == 0) {
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
#endif
  std::error_code error;
  // weakly_canonical resolves the leading part of the path that exists and normalises the rest, so
  // a file not yet created still gets a stable key; both calls report through the one error_code.
  fs::path key = fs::weakly_canonical(fs::absolute(file, error), error);
  // If resolving failed, a purely textual normalisation is used instead, which folds . and ..
  // without touching the disk.
  if (error) key = fs::absolute(file, error).lexically_normal();
  return key.string();
}

// The help text; the man page is made from it too, so it says everything once.
constexpr const char* kUsage =
    "Usage:\n"
    "  orvalon formats [--json | --markdown] [--platform NAME] [--extension EXT]\n"
    "      the format catalogue, one engine class a line in registry order: index,\n"
    "      class, platform, format name, every extension it takes (its usual one\n"
    "      first), and whether a file is told by its signature, its size or both;\n"
    "      --platform keeps the classes of one platform or module (any case),\n"
    "      --extension those that take EXT (scr or .scr, any case); --markdown\n"
    "      writes the catalogue as one page grouped by platform\n"
    "  orvalon info FILE... [--json] [--force]\n"
    "      the engines that accept each file, best first, with what they offer, and\n"
    "      those set aside because the file, taken for a screen by its size alone,\n"
    "      does not look like a picture that way (with its likeness, 0 to 100)\n"
    "  orvalon convert FILE... [-o OUT | -d DIR] [--type png|bmp|gif] [selection]\n"
    "                  [--animate]\n"
    "      writes the picture as .png (default), .bmp or .gif by OUT's extension;\n"
    "      without -o or -d the picture is written beside FILE as .png (or as\n"
    "      --type says); -o - writes it to standard output, as --type says (png)\n"
    "      --animate writes an animated GIF (beside FILE as .gif without -o): a\n"
    "      colour-cycling picture over one whole period of all its ranges, each range\n"
    "      at its own delay in 1/60 s ticks; a two-screen picture as a two-frame loop\n"
    "      at 1/50 s a screen. GIF counts in 1/100 s, so a change is shown for at\n"
    "      least 2/100 s; at most 600 frames, a longer cycle is cut there\n"
    "  orvalon palette FILE... [-o OUT.pal | -d DIR] [selection]\n"
    "      writes the picture's palette as a JASC-PAL text file (beside FILE as .pal\n"
    "      without -o or -d; -o - writes it to standard output)\n"
    "  orvalon thumbnail FILE... [-o OUT.png | -d DIR] [--size WxH]\n"
    "      the thumbnail the file manager shows: the best engine's picture fitted into\n"
    "      a box of W x H (default 96x96) with its pixel aspect; written beside FILE\n"
    "      as NAME.thumb.png without -o (in DIR with -d); -o - writes it to\n"
    "      standard output\n"
    "  orvalon gallery FILE... -o DIR [--size WxH] [--note TEXT]\n"
    "      DIR/index.html, a plain page of every file with its thumbnail, picture,\n"
    "      format, size, palette and pixel aspect; the pictures go to DIR/pictures,\n"
    "      the thumbnails (default 160x160) to DIR/thumbnails; --note adds a line of\n"
    "      text under the title\n"
    "  orvalon --version | --help\n"
    "\n"
    "Selection (as the viewer offers it; 'orvalon info' lists the choices):\n"
    "  --engine N                 the N-th accepting engine (0 = best rated)\n"
    "  --palette LABEL            a palette type by its label\n"
    "  --variant NAME             a palette variant\n"
    "  --calc standard|linear     the colour-mix calculation\n"
    "  --aspect N                 a pixel-aspect entry the engine offers\n"
    "  --frame K                  frame K (0 = first screen) of a multi-screen picture\n"
    "  --native                   no whole-factor enlargement for the pixel aspect\n"
    "  --force                    offer the formats set aside as not looking like a\n"
    "                             picture too, after the others (info, convert,\n"
    "                             palette; thumbnails never force)\n"
    "\n"
    "Batches (convert, palette, thumbnail, gallery):\n"
    "  -j N                       N files at a time (default: every core; -j 1 one\n"
    "                             after the other); output stays in input order and\n"
    "                             a file that fails does not stop the others\n"
    "  --compression fast|default|best\n"
    "                             how hard PNG files are packed (default: default)\n"
    "  -d DIR                     the output folder, created with its parents\n"
    "\n"
    "Exit status: 0 success, 1 no engine accepts a file, 2 usage error,\n"
    "3 a decode, read or write error.\n";

// Thrown for anything wrong with the command line or with a choice for one file; QoRunCli and
// RunGuarded turn it into qeUsage.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Everything Parse read, with defaults for what was not given. Each Run function reads only the
// fields of its own command, and QoRunCli refuses fields that were set for another command.
struct TCommandLine {
  std::string Command;
  std::vector<std::string> Files;
  std::string Output;
  std::string Directory;
  std::string Platform;
  std::string Extension;  // formats --extension
  // Kept apart from Extension so that --extension with an empty value can still be told from no
  // --extension at all.
  bool ExtensionGiven = false;
  std::string Type;  // the picture type of -o - and of the outputs the tool names
  std::string Note;  // a line for the gallery page
  bool Json = false;
  bool Force = false;  // claims set aside as not looking like pictures are offered too
  bool Markdown = false;
  bool Animate = false;
  // Lets gallery fall back to its own 160x160 box when --size is absent, while thumbnail keeps the
  // 96x96 set here.
  bool SizeGiven = false;
  int32_t BoxWidth = 96;
  int32_t BoxHeight = 96;
  int Jobs = 0;  // 0: every core
  TQoPngOptions Png;
  // Handed to QoChooseEngine and the picture functions; fields that no option set keep whatever
  // TQoChoices gives them by default.
  TQoChoices Selection;
};

// Reads a number of 0 or more for an option. stoi may stop early, so used must reach the end of
// text: "12" gives 12, while "12x", "-1", "" or a value out of int range all end in EUsage naming
// the option. An empty text leaves used at 0, which equals its size, but value stays -1 and is
// refused.
int ParseIndex(const std::string& option, const std::string& text) {
  std::size_t used = 0;
  int value = -1;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < 0) {
    throw EUsage(option + " needs a number of 0 or more, not \"" + text + "\"");
  }
  return value;
}

// Options may come before, between or after the file names, and a later option of one kind
// overrides an earlier one. The first argument is always the command, even when it looks like an
// option; RunCommand refuses it later if it names none.
TCommandLine Parse(const std::vector<std::string>& args) {
  TCommandLine line;
  if (args.empty()) throw EUsage("no command given");
  line.Command = args[0];
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as this option's value and moves i past it, so the value is never
    // read as an option or a file; an option with nothing after it is a usage error.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw EUsage(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--json") {
      line.Json = true;
    } else if (arg == "--force") {
      line.Force = true;
    } else if (arg == "-o") {
      line.Output = value();
    } else if (arg == "-d") {
      line.Directory = value();
    } else if (arg == "--engine") {
      line.Selection.Engine = ParseIndex(arg, value());
    } else if (arg == "--palette") {
      line.Selection.PaletteType = value();
    } else if (arg == "--variant") {
      line.Selection.Variant = value();
    } else if (arg == "--calc") {
      const std::string& mode = value();
      // The accepted words come from QoCalcModeName for modes 0 and 1, so they follow whatever
      // names it gives.
      if (mode != QoCalcModeName(0) && mode != QoCalcModeName(1)) {
        throw EUsage("--calc takes standard or linear");
      }
      line.Selection.CalcMode = mode == QoCalcModeName(1) ? 1 : 0;
    } else if (arg == "--aspect") {
      line.Selection.Aspect = ParseIndex(arg, value());
    } else if (arg == "--frame") {
      line.Selection.Frame = ParseIndex(arg, value());
    } else if (arg == "--size") {
      const std::string size = value();
      // The first x splits the sides: "96x64" gives 96 and 64. A second x leaves "64x2" for the
      // height, which ParseIndex refuses.
      const std::size_t x = size.find('x');
      if (x == std::string::npos) throw EUsage("--size takes WxH, such as 96x96");
      line.BoxWidth = ParseIndex(arg, size.substr(0, x));
      line.BoxHeight = ParseIndex(arg, size.substr(x + 1));
      // A side of 0 gives the smallest thumbnail, as the file manager's request does.
      if (line.BoxWidth > kQoMaxThumbnailSide || line.BoxHeight > kQoMaxThumbnailSide) {
        throw EUsage("--size takes sides of 0 to 4096 pixels, such as 96x96");
      }
      line.SizeGiven = true;
    } else if (arg == "--native") {
      line.Selection.Enlarge = false;
    } else if (arg == "--animate") {
      line.Animate = true;
    } else if (arg == "--note") {
      line.Note = value();
    } else if (arg == "--platform") {
      line.Platform = value();
    } else if (arg == "--extension") {
      line.Extension = value();
      line.ExtensionGiven = true;
    } else if (arg == "--markdown") {
      line.Markdown = true;
    } else if (arg == "--type") {
      line.Type = value();
      if (line.Type != "png" && line.Type != "bmp" && line.Type != "gif") {
        throw EUsage("--type takes png, bmp or gif, not \"" + line.Type + "\"");
      }
    } else if (arg == "-j" || arg == "--jobs") {
      line.Jobs = ParseIndex(arg, value());
      // -j 0 passes ParseIndex but is refused here, because a Jobs of 0 means every core and is
      // left to the default.
      if (line.Jobs == 0) throw EUsage(arg + " needs a number of 1 or more");
    } else if (arg.size() > 2 && arg.compare(0, 2, "-j") == 0) {
      line.Jobs = ParseIndex("-j", arg.substr(2));
      if (line.Jobs == 0) throw EUsage("-j needs a number of 1 or more");
    } else if (arg == "--compression") {
      const std::string level = value();
      if (level == "fast") {
        line.Png.Compression = TQoPngCompression::Fast;
      } else if (level == "default") {
        line.Png.Compression = TQoPngCompression::Default;
      } else if (level == "best") {
        line.Png.Compression = TQoPngCompression::Best;
      } else {
        throw EUsage("--compression takes fast, default or best, not \"" + level + "\"");
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw EUsage("unknown option " + arg);
    } else {
      line.Files.push_back(arg);
    }
  }
  // The same file twice would be processed twice and, in a batch, written twice.
  std::set<std::string> seen;
  // Identity rather than spelling decides, so ./a.scr and a.scr, or a hard link and its target
  // where inodes exist, count as one file given twice.
  for (const std::string& file : line.Files) {
    if (!seen.insert(FileIdentity(file)).second) throw EUsage(file + ": the file is given twice");
  }
  return line;
}

// One file's candidates, or the status that ends its processing.
struct TLoaded {
  // Null when the file could not be read; set but empty when it was read and no engine kept it.
  std::unique_ptr<TQoCandidates> Candidates;
  // qeSuccess only when at least one engine accepts the file.
  int Status = qeSuccess;
};

// Opens and rates one file. Unreadable files and files no engine accepts are reported on err here,
// so callers only pass the status on. force defaults to false, which is how thumbnail and gallery
// call it.
TLoaded Load(const std::string& path, const TQoEngineRegistry& registry, std::ostream& err,
             bool force = false) {
  TLoaded loaded;
  try {
    loaded.Candidates = std::make_unique<TQoCandidates>(
        QoOpenFile(path, registry, TQoDetectOptions{.Force = force}));
  } catch (const EQoUnreadable& e) {
    err << "orvalon: " << e.what() << "\n";
    loaded.Status = qeFileError;
    return loaded;
  }
  if (loaded.Candidates->Count() == 0) {
    // SetAsideCount tells the two failures apart: a file that formats took by size alone and then
    // set aside gets a hint to --force, such as "(1 format takes its size; ...)", while a file
    // nothing took points to the catalogue.
    const int setAside = loaded.Candidates->SetAsideCount();
    err << "orvalon: " << path;
    if (setAside > 0) {
      err << ": does not look like a picture (" << setAside
          << (setAside == 1 ? " format takes" : " formats take")
          << " its size; --force shows it anyway)\n";
    } else {
      err << ": no engine accepts this file ('orvalon formats' lists what is known)\n";
    }
    loaded.Status = qeNoEngine;
  }
  return loaded;
}

int WorseStatus(int a, int b) {
  // A usage or file error outweighs a file nobody accepts, which outweighs success.
  auto weight = [](int status) { return status == qeNoEngine ? 1 : (status == qeSuccess ? 0 : 2); };
  // Different weights decide first: qeNoEngine against qeFileError gives the file error. Two
  // statuses of one weight, such as a usage error and a file error, give the larger code.
  if (weight(a) != weight(b)) return weight(a) > weight(b) ? a : b;
  return std::max(a, b);
}

// Progress on a terminal for long batches: one line, rewritten in place and cleared
// before any message so that messages stay whole lines.
class TProgress {
 public:
  // The line is shown only when the caller enables it and the batch has at least kMinimumBatch
  // files, so short runs print no progress.
  TProgress(std::ostream& err, bool enabled, std::size_t total)
      : err_(err), enabled_(enabled && total >= kMinimumBatch), total_(total) {}
  // Clears the line on destruction so later text does not start after a stale progress line.
  ~TProgress() { Clear(); }
  void Step(std::size_t done, const std::string& file) {
    if (!enabled_) return;
    // \r returns to the start of the line and \033[K erases it, so each step overwrites the last;
    // no newline is written.
    err_ << "\r\033[K[" << done << "/" << total_ << "] " << file << std::flush;
    shown_ = true;
  }
  void Clear() {
    if (shown_) err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  static constexpr std::size_t kMinimumBatch = 8;
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  std::size_t total_;
};

// What one file of a batch said, held until every file before it has been written out.
struct TFileResult {
  std::string Out;
  std::string Err;
  int Status = qeSuccess;
  // Set under the mutex once the fields above are filled; the main thread waits for it before
  // moving them out.
  bool Done = false;
};

// The status of one file's work: a bad choice for this file is a usage error, anything
// else that went wrong a file error; either way the message names the file.
int RunGuarded(const std::string& path, std::ostream& err, const std::function<int()>& work) {
  try {
    return work();
  } catch (const EUsage& e) {
    err << "orvalon: " << path << ": " << e.what() << "\n";
    return qeUsage;
  } catch (const EQoNotOffered& e) {
    err << "orvalon: " << path << ": " << e.what() << "\n";
    return qeUsage;
  } catch (const std::exception& e) {
    err << "orvalon: " << path << ": " << e.what() << "\n";
    return qeFileError;
  }
}

int JobCount(const TCommandLine& line) {
  if (line.Jobs > 0) return line.Jobs;
  // hardware_concurrency may return 0 when the count is unknown; max keeps at least one job.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs task for every file on up to jobs threads. Each file's output and messages are
// written in input order, as soon as it and all files before it are done, so a batch
// reads the same whatever the number of jobs. Returns the worst status.
int RunBatch(const TCommandLine& line, std::ostream& out, std::ostream& err, bool progress,
             const std::function<int(std::size_t, std::ostream&, std::ostream&)>& task) {
  const std::size_t count = line.Files.size();
  std::vector<TFileResult> results(count);
  std::mutex mutex;
  std::condition_variable doneSignal;
  // Shared counter from which every worker draws its next file index.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // next++ is atomic, so no two workers get the same i and each file is handled once; a worker
    // stops when it draws an index at or past count.
    for (std::size_t i = next++; i < count; i = next++) {
      // Each file writes into its own streams, so messages from files worked on at the same time
      // never interleave.
      std::ostringstream fileOut, fileErr;
      const int status =
          RunGuarded(line.Files[i], fileErr, [&] { return task(i, fileOut, fileErr); });
      // The lock covers only publishing the result, not the work itself.
      std::lock_guard<std::mutex> lock(mutex);
      results[i].Out = fileOut.str();
      results[i].Err = fileErr.str();
      results[i].Status = status;
      results[i].Done = true;
      // notify_all wakes the main thread, which waits for one particular index and checks it again
      // under the lock.
      doneSignal.notify_all();
    }
  };
  // No more threads than files: three files with -j 8 start three workers.
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(JobCount(line)), count);
  std::vector<std::thread> workers;
  // With one thread no worker starts and the loop below does each file itself, which lets the
  // progress line name a file before its work begins.
  if (threads > 1) {
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
  }
  TProgress bar(err, progress, count);
  int status = qeSuccess;
  for (std::size_t i = 0; i < count; ++i) {
    TFileResult result;
    // The main thread waits for file i even if later files are done; they stay in results until
    // their turn, which keeps output in input order.
    if (threads > 1) {
      std::unique_lock<std::mutex> lock(mutex);
      doneSignal.wait(lock, [&] { return results[i].Done; });
      // Moving the result out releases the stored strings once they are written.
      result = std::move(results[i]);
    } else {
      bar.Step(i, line.Files[i]);
      std::ostringstream fileOut, fileErr;
      result.Status = RunGuarded(line.Files[i], fileErr, [&] { return task(i, fileOut, fileErr); });
      result.Out = fileOut.str();
      result.Err = fileErr.str();
    }
    // The progress line is cleared before any message so the message starts on a clean line.
    if (!result.Err.empty()) bar.Clear();
    // Taken before the write so that a stream already failed is not blamed on this file; only the
    // file whose write breaks the stream gets the message.
    const bool wasWritable = static_cast<bool>(out);
    out << result.Out << std::flush;
    // The reader of a pipe may have gone (the tool ignores the signal that would end
    // it): the file's output is lost, which is a write error, said once.
    if (wasWritable && !out) {
      result.Err += "orvalon: " + line.Files[i] + ": cannot write to standard output\n";
      result.Status = qeFileError;
    }
    err << result.Err << std::flush;
    status = WorseStatus(status, result.Status);
    // The step counts file i as written, so the line shows how many files are done.
    bar.Step(i + 1, line.Files[i]);
  }
  // Every result has been waited for, so every worker has drawn an index past count by now;
  // joining only reaps them.
  for (std::thread& worker : workers) worker.join();
  return status;
}

// The output folder of -d, made with its parents when missing.
void PrepareDirectory(const std::string& directory) {
  // An empty name means no -d was given.
  if (directory.empty()) return;
  std::error_code error;
  // Errors from these queries are not checked here; the create step below reports its own.
  if (fs::is_directory(directory, error)) return;
  // A path that exists but is not a folder, such as a file, cannot take the outputs.
  if (fs::exists(directory, error)) {
    throw EQoError(directory + ": cannot write into it: not a folder");
  }
  fs::create_directories(directory, error);
  if (error) throw EQoError(directory + ": cannot create the folder: " + error.message());
}

// formats

int RunFormats(const TCommandLine& line, std::ostream& out, std::ostream& err,
               const TQoEngineRegistry& registry) {
  // Filters the catalogue by platform, matched without case against either the platform or the
  // module name, and by extension, then writes it as markdown, JSON or tab-separated lines,
  // checked in that order.
  if (!line.Files.empty()) throw EUsage("formats takes no file");
  const std::string wantedPlatform = QoLowerAscii(line.Platform);
  const std::string wantedExtension = QoCatalogueExtension(line.Extension);
  // Catches an --extension whose value QoCatalogueExtension reduces to nothing, which
  // ExtensionGiven separates from no option at all.
  if (line.ExtensionGiven && wantedExtension.empty()) {
    throw EUsage("--extension needs an extension, such as scr or .scr");
  }
  std::vector<TQoCatalogueRow> rows;
  std::set<std::string> platforms;
  // True from the start without a platform filter; with one, it turns true at the first matching
  // row, before the extension test. So an unknown platform is a usage error, while a known
  // platform lacking the extension is reported below as no format.
  bool platformKnown = wantedPlatform.empty();
  for (TQoCatalogueRow& row : QoCatalogue(registry)) {
    // Every platform seen is collected for the error message, with "-" for rows that have none.
    platforms.insert(row.Platform.empty() ? std::string("-") : row.Platform);
    if (!wantedPlatform.empty() && QoLowerAscii(row.Platform) != wantedPlatform &&
        QoLowerAscii(row.Module) != wantedPlatform) {
      continue;
    }
    platformKnown = true;
    if (!wantedExtension.empty() && std::find(row.Extensions.begin(), row.Extensions.end(),
                                              wantedExtension) == row.Extensions.end()) {
      continue;
    }
    rows.push_back(std::move(row));
  }
  if (!platformKnown) {
    std::vector<std::string> known(platforms.begin(), platforms.end());
    throw EUsage("no class of the platform \"" + line.Platform +
                 "\"; known: " + QoJoinOffered(known));
  }
  // Only the extension filter can leave no rows here; the platform filter has already failed above
  // if it matched nothing.
  if (!wantedExtension.empty() && rows.empty()) {
    err << "orvalon: no format takes the extension " << wantedExtension
        << (wantedPlatform.empty() ? std::string() : " on the platform \"" + line.Platform + "\"")
        << "\n";
    return qeNoEngine;
  }
  if (line.Markdown) {
    out << QoCatalogueMarkdown(rows);
    return qeSuccess;
  }
  // The JSON form adds the module, default extension and description, which the text lines leave
  // out.
  if (line.Json) {
    TQoJsonWriter json(out);
    json.BeginArray();
    for (const TQoCatalogueRow& row : rows) {
      json.BeginObject();
      json.Member("index", row.Index);
      json.Member("class", row.Class);
      json.Member("platform", row.Platform);
      json.Member("module", row.Module);
      json.Member("format", row.Format);
      json.Key("extensions");
      json.BeginArray();
      for (const std::string& extension : row.Extensions) json.String(extension);
      json.EndArray();
      json.Member("toldBy", row.ToldBy);
      json.Member("defaultExtension", row.DefaultExtension);
      json.Member("description", row.Description);
      json.EndObject();
    }
    json.EndArray();
    out << "\n";
    return qeSuccess;
  }
  // Empty fields print as "-", so each tab-separated line keeps its six columns.
  const auto orDash = [](const std::string& text) {
    return text.empty() ? std::string("-") : text;
  };
  for (const TQoCatalogueRow& row : rows) {
    std::string extensions;
    for (const std::string& extension : row.Extensions) {
      extensions += (extensions.empty() ? "" : " ") + extension;
    }
    out << row.Index << "\t" << row.Class << "\t" << orDash(row.Platform) << "\t"
        << orDash(row.Format) << "\t" << orDash(extensions) << "\t" << orDash(row.ToldBy) << "\n";
  }
  return qeSuccess;
}

// info

void WriteEngineJson(TQoJsonWriter& json, int index, const TQoSourceEngine& engine) {
  // Every object has the same keys: what the engine lacks is written as null (a likeness below 0,
  // no drop reason) or as an empty string or array.
  json.BeginObject();
  json.Member("index", index);
  json.Member("class", engine.EngineClass);
  json.Member("name", engine.GetDisplayName());
  json.Member("flags", engine.DetectFlags);
  json.Member("rating", static_cast<int>(engine.Rating));
  json.Key("likeness");
  if (engine.Likeness >= 0) {
    json.Number(static_cast<int>(engine.Likeness));
  } else {
    json.Null();
  }
  json.Key("setAside");
  if (!engine.DropReason.empty()) {
    json.String(engine.DropReason);
  } else {
    json.Null();
  }
  json.Member("platform", engine.PlatformName);
  json.Member("mode", engine.ModeName);
  json.Member("description", engine.Description);
  json.Member("defaultExtension", engine.DefaultExtension);
  json.Member("width", static_cast<int>(engine.Width));
  json.Member("height", static_cast<int>(engine.Height));
  json.Member("colorDepth", static_cast<int>(engine.ColorDepth));
  json.Member("frameCount", static_cast<int>(engine.FrameCount));
  json.Key("paletteTypes");
  json.BeginArray();
  for (const std::string& label : QoPaletteTypeLabels(engine)) json.String(label);
  json.EndArray();
  // PaletteType is read only when the engine offers palette types; otherwise the value is an empty
  // string.
  json.Member("paletteType", engine.PaletteTypes.empty()
                                 ? std::string()
                                 : std::string(QoPaletteTypeLabel(engine.PaletteType)));
  json.Key("paletteVariants");
  json.BeginArray();
  for (int i = 0; i < engine.GetPaletteVariantCount(); ++i)
    json.String(engine.GetPaletteVariant(i));
  json.EndArray();
  json.Member("paletteVariant", engine.PaletteVariant);
  json.Member("calcModes", engine.CalcModes);
  json.Member("calcMode", engine.CalcMode);
  json.Member("aspectIndex", engine.AspectIndex);
  json.Key("aspectOffered");
  json.BeginArray();
  for (int entry : QoAspectEntriesOffered(engine)) json.Number(entry);
  json.EndArray();
  json.Member("infoName", engine.InfoName);
  json.Member("infoTitle", engine.InfoTitle);
  json.Member("infoComment", engine.InfoComment);
  json.Key("cycleRanges");
  json.BeginArray();
  for (int i = 0; i < engine.CycleRanges.Count; ++i) {
    const TQoCycleRange& range = engine.CycleRanges.Items[static_cast<std::size_t>(i)];
    json.BeginObject();
    json.Member("low", static_cast<int>(range.Low));
    json.Member("high", static_cast<int>(range.High));
    json.Member("reverse", range.Reverse != 0);
    json.Member("delay", static_cast<int>(range.Delay));
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

// source is null when the file could not be read; the object then has size 0, wrapper null and
// empty lists, so a JSON array keeps one object per file.
void WriteFileJson(TQoJsonWriter& json, const std::string& path, const TQoCandidates* source) {
  json.BeginObject();
  json.Member("file", path);
  json.Member("size", static_cast<int64_t>(source ? source->Source->Size : 0));
  json.Key("wrapper");
  const char* wrapper = source ? QoWrapperName(source->Wrapper) : nullptr;
  if (wrapper) {
    json.String(wrapper);
  } else {
    json.Null();
  }
  json.Key("engines");
  json.BeginArray();
  if (source && source->Engines) {
    for (int i = 0; i < source->Engines->Count(); ++i) {
      WriteEngineJson(json, i, *source->Engines->GetEngine(i));
    }
  }
  json.EndArray();
  // What detection set aside (offered only with --force), with its reason.
  json.Key("setAside");
  json.BeginArray();
  if (source && source->Engines) {
    for (int i = 0; i < source->Engines->SetAside.Count(); ++i) {
      // These indexes restart at 0 and are separate from the accepted engines' indexes above.
      WriteEngineJson(json, i, *source->Engines->SetAside.Get(i));
    }
  }
  json.EndArray();
  json.EndObject();
}

// One line on a candidate's rating: class, flags, rating, the likeness detection measured.
void WriteRatingText(std::ostream& out, const TQoSourceEngine& e) {
  out << "      class " << e.EngineClass << ", flags " << static_cast<int>(e.DetectFlags)
      << ", rating " << e.Rating;
  if (e.Likeness >= 0) out << ", likeness " << e.Likeness;
  if (!e.DefaultExtension.empty()) out << ", extension " << e.DefaultExtension;
  out << "\n";
}

// The candidates detection set aside, each with its reason.
void WriteSetAsideText(std::ostream& out, const TQoSourceEngineList& engines) {
  for (int i = 0; i < engines.SetAside.Count(); ++i) {
    const TQoSourceEngine& e = *engines.SetAside.Get(i);
    out << "  set aside: " << e.GetDisplayName() << " (" << e.DropReason << ")\n";
    WriteRatingText(out, e);
  }
}

// Lists each accepted engine with the index --engine takes, then what it offers: palette types,
// variants, calculations, aspects, embedded info and colour cycles. Lines for what the engine
// lacks are left out, except the aspect line, which is always written.
void WriteFileText(std::ostream& out, const std::string& path, const TQoCandidates& source) {
  out << path << ": " << source.Source->Size << " bytes";
  if (const char* wrapper = QoWrapperName(source.Wrapper))
    out << ", inside a " << wrapper << " wrapper";
  out << "\n";
  for (int i = 0; i < source.Engines->Count(); ++i) {
    const TQoSourceEngine& e = *source.Engines->GetEngine(i);
    out << "  [" << i << "] " << e.GetDisplayName();
    // Shown for a set-aside engine that --force let in among the offered ones.
    if (!e.DropReason.empty()) out << " (forced; set aside: " << e.DropReason << ")";
    out << "\n";
    WriteRatingText(out, e);
    if (!e.PaletteTypes.empty()) {
      out << "      palette types: " << QoJoinOffered(QoPaletteTypeLabels(e))
          << " (selected: " << QoPaletteTypeLabel(e.PaletteType) << ")\n";
    }
    if (e.GetPaletteVariantCount() > 0) {
      out << "      variants: " << QoJoinOffered(QoPaletteVariants(e))
          << " (selected: " << e.PaletteVariant << ")\n";
    }
    // Both low bits set means both calculations are offered; with one, there is no choice to show.
    if ((e.CalcModes & 3) == 3) {
      out << "      calculation: standard, linear (selected: "
          << (e.CalcMode ? "linear" : "standard") << ")\n";
    }
    std::vector<std::string> aspects;
    for (int entry : QoAspectEntriesOffered(e)) {
      aspects.push_back(std::to_string(entry) + " (" + QoAspectEntry(entry).Label + ")");
    }
    out << "      aspect: " << QoJoinOffered(aspects)
        << " (selected: " << static_cast<int>(e.AspectIndex) << ")\n";
    if (!e.InfoName.empty() || !e.InfoTitle.empty()) {
      out << "      info: " << e.InfoName << " / " << e.InfoTitle << "\n";
    }
    if (!e.InfoComment.empty()) out << "      comment: " << e.InfoComment << "\n";
    for (int r = 0; r < e.CycleRanges.Count; ++r) {
      const TQoCycleRange& range = e.CycleRanges.Items[static_cast<std::size_t>(r)];
      out << "      cycle: " << range.Low << "-" << range.High << (range.Reverse ? " reverse" : "")
          << ", delay " << range.Delay << "\n";
    }
  }
  WriteSetAsideText(out, *source.Engines);
}

// Reports every file even after one fails, and returns the worst status. With --json one file
// gives a bare object and several give an array.
int RunInfo(const TCommandLine& line, std::ostream& out, std::ostream& err,
            const TQoEngineRegistry& registry, bool progress) {
  if (line.Files.empty()) throw EUsage("info needs at least one file");
  int status = qeSuccess;
  TQoJsonWriter json(out);
  const bool many = line.Files.size() > 1;
  if (line.Json && many) json.BeginArray();
  TProgress bar(err, progress && line.Json, line.Files.size());
  for (std::size_t i = 0; i < line.Files.size(); ++i) {
    const std::string& path = line.Files[i];
    bar.Step(i, path);
    TLoaded loaded = Load(path, registry, err, line.Force);
    status = WorseStatus(status, loaded.Status);
    if (line.Json) {
      WriteFileJson(json, path, loaded.Candidates.get());
    } else if (loaded.Status == qeSuccess ||
               (loaded.Candidates && loaded.Candidates->SetAsideCount() > 0)) {
      WriteFileText(out, path, *loaded.Candidates);
    }
  }
  if (line.Json && many) json.EndArray();
  if (line.Json) out << "\n";
  return status;
}

// convert and palette

// The lower-cased extension of a path's file name, with its dot.
std::string ExtensionOf(const std::string& path) {
  // The extension is taken from the file name alone, so a dot in a folder name is never read as
  // one.
  return QoLowerExtension(fs::path(path).filename().string());
}

// Refuses an output name whose extension names no picture writer.
void CheckPictureType(const std::string& path) {
  const std::string extension = ExtensionOf(path);
  if (extension != ".png" && extension != ".bmp" && extension != ".gif") {
    throw EUsage("cannot tell the picture type of \"" + path + "\": use .png, .bmp or .gif");
  }
}

// The outputs of a batch, in input order: each beside its input (directory empty) or in
// directory, named after the input with suffix. pic.scr and pic.bsc would both become
// pic.png: such files keep their extension in the output name (pic.scr.png, pic.bsc.png).
// Files of one name from different folders gathered into one directory are numbered in
// input order (pic.scr.png, pic.scr-2.png); names are compared without case, as the
// file systems of Windows and macOS do. So nothing is overwritten.
std::vector<std::string> OutputPaths(const std::vector<std::string>& files,
                                     const std::string& directory, int frame,
                                     const std::string& suffix) {
  // First pass: how many inputs share each stem, so that pic.scr and pic.bsc are both known to
  // collide before either is named.
  std::map<std::string, int> stems;
  for (const std::string& file : files) ++stems[fs::path(file).stem().string()];
  std::set<std::string> taken;
  std::vector<std::string> paths;
  for (const std::string& file : files) {
    const fs::path input(file);
    const std::string stem = input.stem().string();
    // A shared stem keeps the whole file name: pic.scr next to pic.bsc becomes pic.scr plus the
    // suffix, while pic.scr alone becomes pic plus the suffix.
    std::string name = stems[stem] > 1 ? input.filename().string() : stem;
    // A chosen frame goes into the name: frame 2 of pic.scr gives pic-frame2 before the suffix.
    if (frame >= 0) name += "-frame" + std::to_string(frame);
    const fs::path folder = directory.empty() ? input.parent_path() : fs::path(directory);
    std::string path = (folder / (name + suffix)).string();
    // taken holds lower-cased full paths. On a clash -2, -3 and so on go before the suffix until
    // the path is new: a/pic.scr and b/pic.scr gathered into one folder give pic.scr.png and
    // pic.scr-2.png. Outputs beside inputs in different folders never clash.
    for (int n = 2; !taken.insert(QoLowerAscii(path)).second; ++n) {
      path = (folder / (name + "-" + std::to_string(n) + suffix)).string();
    }
    paths.push_back(path);
  }
  return paths;
}

// The output of -o, or the batch's outputs beside the inputs or in -d's folder.
std::vector<std::string> OutputPathsFor(const TCommandLine& line, const std::string& suffix) {
  // -o gives a single name; CheckOutputs has already made sure there is one file.
  if (!line.Output.empty()) return {line.Output};
  return OutputPaths(line.Files, line.Directory, line.Selection.Frame, suffix);
}

// The output name "-": the picture goes to standard output, for pipes.
constexpr const char* kStandardOutput = "-";

// Writes an output file (through a temporary file renamed into place), or the bytes to
// out for "-". What reaches out is checked once it is passed on (see RunBatch).
void Deliver(const std::string& target, const std::vector<uint8_t>& bytes, std::ostream& out) {
  if (target == kStandardOutput) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  } else {
    QoWriteFile(target, bytes);
  }
}

// The extension that picks the picture writer: the output's own, or --type's for "-".
std::string PictureExtension(const TCommandLine& line, const std::string& target) {
  if (target != kStandardOutput) return ExtensionOf(target);
  // For "-" without --type the picture is PNG.
  return "." + (line.Type.empty() ? std::string("png") : line.Type);
}

// Loads one file, refuses to overwrite it, picks the engine by the selection, and makes palette
// text, an animated GIF or one still picture by the command and --animate. A report line naming
// input, output and engine follows on out, unless the bytes themselves went there.
int ConvertOne(const TCommandLine& line, const std::string& path, const std::string& target,
               std::ostream& out, std::ostream& err, const TQoEngineRegistry& registry) {
  TLoaded loaded = Load(path, registry, err, line.Force);
  if (loaded.Status != qeSuccess) return loaded.Status;
  std::error_code error;
  // fs::equivalent compares the files themselves, so an output reaching the input through another
  // spelling or link is caught; it is asked only when the target already exists.
  if (target != kStandardOutput && fs::exists(target, error) &&
      fs::equivalent(target, path, error)) {
    throw EUsage("the output \"" + target + "\" would overwrite the input");
  }
  const TQoChoices& choices = line.Selection;
  // QoChooseEngine applies --engine and the other choices; an exception it throws ends this file
  // only, reported by RunGuarded.
  TQoSourceEngine& engine = QoChooseEngine(*loaded.Candidates, choices);
  std::vector<uint8_t> bytes;
  if (line.Command == "palette") {
    const std::string text = QoPaletteFileOf(engine);
    bytes.assign(text.begin(), text.end());
  } else if (line.Animate) {
    bytes = QoEncodeAnimatedGif(QoAnimationOf(engine, choices.Aspect, choices.Enlarge));
  } else {
    const TQoPicture picture = QoPictureOf(engine, choices.Aspect, choices.Frame, choices.Enlarge);
    // The pixel shape that remains after the enlargement rides along in the PNG.
    TQoPngOptions png = line.Png;
    png.PixelAspect = picture.Repeat.PixelAspect;
    // PictureExtension picks the writer: the extension of a named output, or --type for standard
    // output.
    bytes = QoEncodeForExtension(*picture.Bitmap, PictureExtension(line, target), png);
  }
  Deliver(target, bytes, out);
  // For "-" out carries the picture bytes, so no report line is mixed into them.
  if (target != kStandardOutput) {
    out << path << " -> " << target << " (" << engine.GetDisplayName() << ")\n";
  }
  return qeSuccess;
}

// Checks shared by the commands that write one output per input.
void CheckOutputs(const TCommandLine& line) {
  if (line.Files.empty()) throw EUsage(line.Command + " needs at least one file");
  if (!line.Output.empty() && !line.Directory.empty()) throw EUsage("give -o or -d, not both");
  if (!line.Output.empty() && line.Files.size() > 1) {
    throw EUsage("-o names one output file; use -d DIR for several files");
  }
}

int RunConvert(const TCommandLine& line, std::ostream& out, std::ostream& err,
               const TQoEngineRegistry& registry, bool progress) {
  CheckOutputs(line);
  // A file named by -o says its type by its extension; "-" and the outputs the tool
  // names take --type's.
  const bool named = !line.Output.empty() && line.Output != kStandardOutput;
  std::string suffix = ".png";
  if (line.Command == "palette") {
    suffix = ".pal";
    if (line.Animate) throw EUsage("--animate makes pictures, not palettes");
    if (named && ExtensionOf(line.Output) != ".pal") {
      throw EUsage("the palette file \"" + line.Output + "\" must end in .pal");
    }
  } else if (line.Animate) {
    suffix = ".gif";
    // A Frame of 0 or more means --frame was given, as OutputPaths also reads it.
    if (line.Selection.Frame >= 0) throw EUsage("--animate shows every frame; leave out --frame");
    if (!line.Type.empty() && line.Type != "gif") {
      throw EUsage("an animation is a GIF, not --type " + line.Type);
    }
    if (named && ExtensionOf(line.Output) != ".gif") {
      throw EUsage("an animation is a GIF: \"" + line.Output + "\" must end in .gif");
    }
  } else {
    // --type also sets the suffix of the outputs the tool names, so --type bmp writes pic.bmp
    // beside pic.scr.
    if (!line.Type.empty()) suffix = "." + line.Type;
    if (named) CheckPictureType(line.Output);
    // A named output must agree with --type when both are given: -o a.png --type bmp is refused.
    if (named && !line.Type.empty() && ExtensionOf(line.Output) != suffix) {
      throw EUsage("\"" + line.Output + "\" is not a " + suffix + " file, as --type " + line.Type +
                   " asks");
    }
  }
  // The folder is made once, before any worker starts, so workers never race to create it.
  PrepareDirectory(line.Directory);
  // All names are fixed before the batch, so clashing names are numbered in input order whatever
  // order the threads finish in.
  const std::vector<std::string> targets = OutputPathsFor(line, suffix);
  return RunBatch(line, out, err, progress, [&](std::size_t i, std::ostream& o, std::ostream& e) {
    return ConvertOne(line, line.Files[i], targets[i], o, e, registry);
  });
}

// thumbnail

// The thumbnail of the best engine with its own defaults, as the file manager gets it,
// as a 24-bit picture.
std::unique_ptr<TQoBitmap24> ThumbnailPicture(TQoSourceEngine& engine, int32_t width,
                                              int32_t height) {
  // QoThumbnailOfEngine fits the picture into the box; the copy is sized by the result it returns,
  // not by the box.
  const std::unique_ptr<TQoBitmap32> thumb = QoThumbnailOfEngine(engine, width, height);
  auto picture = std::make_unique<TQoBitmap24>(thumb->Width, thumb->Height);
  std::vector<uint32_t> row(static_cast<std::size_t>(thumb->Width));
  for (int32_t y = 0; y < thumb->Height; ++y) {
    const uint32_t* pixels = thumb->ScanLine(y);
    for (int32_t x = 0; x < thumb->Width; ++x)
      row[static_cast<std::size_t>(x)] = pixels[x] & 0xFFFFFF;
    picture->SetRow(y, row.data(), thumb->Width);
  }
  return picture;
}

int ThumbnailOne(const TCommandLine& line, const std::string& path, const std::string& target,
                 std::ostream& out, std::ostream& err, const TQoEngineRegistry& registry) {
  // Loaded without force, so set-aside engines never make a thumbnail.
  TLoaded loaded = Load(path, registry, err);
  if (loaded.Status != qeSuccess) return loaded.Status;
  // Always engine 0, the best rated, with its own defaults; the selection options play no part.
  TQoSourceEngine& engine = loaded.Candidates->Engine(0);
  const std::unique_ptr<TQoBitmap24> picture =
      ThumbnailPicture(engine, line.BoxWidth, line.BoxHeight);
  Deliver(target, QoEncodePng(*picture, line.Png), out);
  if (target != kStandardOutput) {
    out << path << " -> " << target << " (" << picture->Width << "x" << picture->Height << ", "
        << engine.GetDisplayName() << ")\n";
  }
  return qeSuccess;
}

int RunThumbnail(const TCommandLine& line, std::ostream& out, std::ostream& err,
                 const TQoEngineRegistry& registry, bool progress) {
  CheckOutputs(line);
  // "-" is allowed here; only a named thumbnail file must end in .png.
  if (!line.Output.empty() && line.Output != kStandardOutput &&
      ExtensionOf(line.Output) != ".png") {
    throw EUsage("the thumbnail file \"" + line.Output + "\" must end in .png");
  }
  PrepareDirectory(line.Directory);
  // The .thumb.png suffix keeps pic.scr's thumbnail, pic.thumb.png, apart from convert's pic.png
  // in the same folder.
  const std::vector<std::string> targets = OutputPathsFor(line, ".thumb.png");
  return RunBatch(line, out, err, progress, [&](std::size_t i, std::ostream& o, std::ostream& e) {
    return ThumbnailOne(line, line.Files[i], targets[i], o, e, registry);
  });
}

// gallery

int RunGallery(const TCommandLine& line, std::ostream& out, std::ostream& err,
               const TQoEngineRegistry& registry, bool progress) {
  // Writes every picture and thumbnail through RunBatch, filling one TQoGalleryEntry per file,
  // then builds index.html from all entries, failed ones included with their problem. The gallery
  // folder comes through -o, and -d is refused.
  if (line.Files.empty()) throw EUsage("gallery needs at least one file");
  if (line.Output.empty() || !line.Directory.empty()) {
    throw EUsage("gallery writes into a folder: give -o DIR");
  }
  PrepareDirectory(line.Output);
  // Gallery's own default box is 160x160; --size replaces it just as it does for thumbnail.
  const int32_t boxWidth = line.SizeGiven ? line.BoxWidth : 160;
  const int32_t boxHeight = line.SizeGiven ? line.BoxHeight : 160;
  const std::string pictures = (fs::path(line.Output) / "pictures").string();
  const std::string thumbnails = (fs::path(line.Output) / "thumbnails").string();
  // Frame -1 keeps frame numbers out of the names. Pictures and thumbnails use the same naming, so
  // each file's two images share a name in their two folders.
  const std::vector<std::string> picturePaths = OutputPaths(line.Files, pictures, -1, ".png");
  const std::vector<std::string> thumbnailPaths = OutputPaths(line.Files, thumbnails, -1, ".png");
  PrepareDirectory(pictures);
  PrepareDirectory(thumbnails);
  // One entry per input position; each task writes only its own entry, and RunBatch has joined
  // every worker before the page is built from them.
  std::vector<TQoGalleryEntry> entries(line.Files.size());
  const int status = RunBatch(
      line, out, err, progress, [&](std::size_t i, std::ostream& o, std::ostream& e) -> int {
        const std::string& path = line.Files[i];
        TQoGalleryEntry& entry = entries[i];
        entry.File = path;
        // -1 marks a size that stays unknown when the file cannot be loaded.
        entry.FileSize = -1;
        TLoaded loaded = Load(path, registry, e);
        if (loaded.Status != qeSuccess) {
          entry.Problem = loaded.Status == qeNoEngine ? "no engine accepts this file"
                                                      : "the file cannot be read";
          return loaded.Status;
        }
        entry.FileSize = static_cast<int64_t>(loaded.Candidates->Source->Size);
        TQoSourceEngine& engine = loaded.Candidates->Engine(0);
        entry.Format = engine.GetDisplayName();
        try {
          const std::string& picture = picturePaths[i];
          const TQoPicture shown = QoPictureOf(engine, -1, -1, true);
          TQoPngOptions png = line.Png;
          png.PixelAspect = shown.Repeat.PixelAspect;
          QoWriteFile(picture, QoEncodePng(*shown.Bitmap, png));
          entry.Width = engine.Width;
          entry.Height = engine.Height;
          entry.ColorDepth = engine.ColorDepth;
          entry.Palette = engine.PaletteTypes.empty()
                              ? std::string()
                              : std::string(QoPaletteTypeLabel(engine.PaletteType));
          entry.PaletteColors = engine.Palette ? engine.Palette->GetCount() : 0;
          entry.Aspect = QoAspectEntry(engine.AspectIndex).Label;
          // Links in the page are relative to the gallery folder and use forward slashes, the
          // separator HTML links take.
          entry.Picture = fs::path(picture).lexically_relative(line.Output).generic_string();
          const std::string& thumbnail = thumbnailPaths[i];
          const std::unique_ptr<TQoBitmap24> thumb = ThumbnailPicture(engine, boxWidth, boxHeight);
          QoWriteFile(thumbnail, QoEncodePng(*thumb, line.Png));
          entry.Thumbnail = fs::path(thumbnail).lexically_relative(line.Output).generic_string();
        } catch (const std::exception& problem) {
          entry.Problem = problem.what();
          throw;
        }
        o << path << " -> " << entry.Picture << " (" << entry.Format << ")\n";
        return qeSuccess;
      });
  // The page is written even when files failed; if writing it fails, the result is a file error
  // whatever the batch status was.
  const std::string index = (fs::path(line.Output) / "index.html").string();
  try {
    const std::string html = QoGalleryHtml(entries, line.Note);
    QoWriteFile(index, std::vector<uint8_t>(html.begin(), html.end()));
  } catch (const std::exception& e) {
    err << "orvalon: " << index << ": " << e.what() << "\n";
    return qeFileError;
  }
  out << "Gallery: " << index << "\n";
  return status;
}

int RunCommand(const TCommandLine& line, std::ostream& out, std::ostream& err,
               const TQoEngineRegistry& registry, bool progress) {
  // formats has its own signature: it needs no progress line because it reads no files.
  if (line.Command == "formats") return RunFormats(line, out, err, registry);
  if (line.Command == "info") return RunInfo(line, out, err, registry, progress);
  // palette shares RunConvert, which tells the two apart by line.Command.
  if (line.Command == "convert" || line.Command == "palette") {
    return RunConvert(line, out, err, registry, progress);
  }
  if (line.Command == "thumbnail") return RunThumbnail(line, out, err, registry, progress);
  if (line.Command == "gallery") return RunGallery(line, out, err, registry, progress);
  throw EUsage("unknown command \"" + line.Command + "\"");
}

// The status of a run whose output may not have reached its reader (a closed pipe):
// a write error with a message, unless one was already given.
int CheckedOutput(int status, std::ostream& out, std::ostream& err) {
  // Flushing first makes output that could not be written show as a failed stream; a run already
  // returning a file error has given its own message.
  out.flush();
  if (out || status == qeFileError) return status;
  err << "orvalon: cannot write to standard output\n";
  return qeFileError;
}

}  // namespace

// Returns the exit status rather than exiting and writes only to out and err, so callers can run
// it on string streams.
int QoRunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const TQoEngineRegistry& registry, bool progress) {
  try {
    // Help is asked for instead of a command or right after one ("orvalon convert -h");
    // after a command a bare "help" is a file name.
    const auto isHelpOption = [](const std::string& arg) { return arg == "--help" || arg == "-h"; };
    // orvalon help and orvalon convert --help print the full usage, while in orvalon convert help
    // the word help is a file name.
    if (!args.empty() && (isHelpOption(args[0]) || args[0] == "help" ||
                          (args.size() > 1 && isHelpOption(args[1])))) {
      out << kUsage;
      return qeSuccess;
    }
    if (!args.empty() && (args[0] == "--version" || args[0] == "version")) {
      out << "orvalon " << ORVALON_VERSION << "\n";
      return qeSuccess;
    }
    const TCommandLine line = Parse(args);
    // Options Parse accepts for any command are checked against the command here, after parsing,
    // so the message names the misplaced option.
    if (line.Command != "formats") {
      if (!line.Platform.empty()) throw EUsage("--platform belongs to formats");
      if (line.ExtensionGiven) throw EUsage("--extension belongs to formats");
      if (line.Markdown) throw EUsage("--markdown belongs to formats");
    } else if (line.Markdown && line.Json) {
      throw EUsage("give --json or --markdown, not both");
    }
    if (!line.Type.empty() && line.Command != "convert") throw EUsage("--type belongs to convert");
    if (line.Animate && line.Command != "convert") throw EUsage("--animate belongs to convert");
    if (!line.Note.empty() && line.Command != "gallery") throw EUsage("--note belongs to gallery");
    if (line.Force && (line.Command == "thumbnail" || line.Command == "gallery")) {
      throw EUsage("--force belongs to info, convert and palette; thumbnails never force");
    }
    // CheckedOutput runs after the command, so a closed pipe found only at the final flush still
    // changes the status.
    return CheckedOutput(RunCommand(line, out, err, registry, progress), out, err);
  } catch (const EUsage& e) {
    // One line that says what is wrong, and where to read more; not the whole help.
    err << "orvalon: " << e.what() << "\nTry 'orvalon --help'.\n";
    return qeUsage;
  } catch (const std::exception& e) {
    // Any other exception that escapes a command, such as one from PrepareDirectory, counts as a
    // file error.
    err << "orvalon: " << e.what() << "\n";
    return qeFileError;
  }
}

// Meant to be called before a batch; mallopt settings apply to the whole process and to every
// later allocation, and without glibc the call does nothing.
void QoKeepLargeBlocksForBatches() {
#if defined(__GLIBC__)
  // Mapped afresh for every file, those buffers are faulted in page by page again: a
  // quarter of a batch's time went to the kernel before. 32 MiB is the largest block
  // the heap may serve; beyond it blocks are mapped as before.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Free memory at the top of the heap is given back to the system only beyond this much, so
  // blocks one file frees stay for the next.
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}
