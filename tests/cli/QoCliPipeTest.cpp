// The tool writing a picture into a pipe (-o -), run as a shell runs it: the installed
// program, its standard output the writing end of a pipe.

#include <gtest/gtest.h>

#if defined(ORVALON_TOOL) && !defined(_WIN32)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct TRun {
  int Status = -1;  // the exit status, or -1 when the tool did not exit by itself
  std::string Out;
  std::string Err;
};

// Runs the tool with args; its standard output goes into a pipe that is read to the end,
// or is closed before the tool starts (readerGone). The tool starts with the default
// action for SIGPIPE, as a shell gives it.
TRun RunTool(const std::vector<std::string>& args, bool readerGone, const fs::path& errFile) {
  TRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  if (readerGone) close(pipeEnds[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  if (!readerGone) posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> words = {ORVALON_TOOL};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeEnds[1]);
  if (!readerGone) {
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      run.Out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
  }
  if (spawned != 0) return run;
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  std::ifstream err(errFile, std::ios::binary);
  run.Err.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

TEST(CliPipe, PictureToStandardOutputAndToAReaderThatHasGone) {
  const fs::path folder = fs::temp_directory_path() / ("orvalon-pipe-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // A ZX Spectrum screen: ink columns changing with each third, attributes in bands.
  std::string screen(6912, '\0');
  for (std::size_t i = 0; i < screen.size(); ++i) {
    screen[i] = static_cast<char>(i < 6144 ? ((i % 32 / 8 + i / 2048) % 2 ? 0xFF : 0x00)
                                           : 0x38 + i / 256 % 7);
  }
  const fs::path input = folder / "columns.scr";
  std::ofstream(input, std::ios::binary) << screen;
  const fs::path errFile = folder / "stderr.txt";

  // The same bytes as the file -o writes; the type from --type, PNG without it.
  const fs::path written = folder / "written.png";
  ASSERT_EQ(RunTool({"convert", input.string(), "-o", written.string()}, false, errFile).Status, 0);
  std::ifstream in(written, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), {});
  const TRun piped = RunTool({"convert", input.string(), "-o", "-"}, false, errFile);
  EXPECT_EQ(piped.Status, 0) << piped.Err;
  EXPECT_EQ(piped.Out, png);
  EXPECT_EQ(piped.Err, "");
  const TRun bmp = RunTool({"convert", input.string(), "-o", "-", "--type", "bmp"}, false, errFile);
  EXPECT_EQ(bmp.Status, 0) << bmp.Err;
  EXPECT_EQ(bmp.Out.substr(0, 2), "BM");

  // Nobody reads: a write error with a message naming the file, not a death by signal,
  // and nothing left behind.
  const TRun gone = RunTool({"convert", input.string(), "-o", "-"}, true, errFile);
  EXPECT_EQ(gone.Status, 3);
  EXPECT_EQ(gone.Err, "orvalon: " + input.string() + ": cannot write to standard output\n");
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 3u);  // the input, the PNG written above and stderr.txt
  fs::remove_all(folder);
}

}  // namespace

#endif
