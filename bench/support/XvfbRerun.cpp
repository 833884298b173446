/*
 * Replaces the process with xvfb-run and the same command line; an environment variable stops a
 * second round.
 */
#include "XvfbRerun.h"

#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace veyrun::bench {

void rerunUnderXvfbWithoutDisplay(int argc, char** argv) {
  if (std::getenv("DISPLAY") != nullptr || std::getenv("RAVLO_BENCH_XVFB") != nullptr) return;
  ::setenv("RAVLO_BENCH_XVFB", "1", 1);
  std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
  args.insert(args.end(), argv, argv + argc);
  // execvp finds the end of the list by this null.
  args.push_back(nullptr);
  ::execvp("xvfb-run", args.data());
}

}  // namespace veyrun::bench
