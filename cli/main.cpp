#include <unistd.h>

#include <csignal>
#include <iostream>

#include "cli/QoCli.h"
#include "platforms/QoPlatformModules.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#if defined(SIGPIPE)
  // A reader that goes away (orvalon convert pic.scr -o - | head -c 10) makes writes
  // fail, which the tool reports with status 3, instead of ending it mid-write.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  QoKeepLargeBlocksForBatches();
  const std::vector<std::string> args(argv + 1, argv + argc);
#if defined(_WIN32)
  // A picture written to standard output (-o -) must pass unchanged: no CR before LF.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-o" && args[i + 1] == "-") _setmode(_fileno(stdout), _O_BINARY);
  }
#endif
  return QoRunCli(args, std::cout, std::cerr, QoDefaultRegistry(), isatty(STDERR_FILENO) != 0);
}
