// Writes the manual page kova(1) to standard output: kova_man_page VERSION DATE. Run by the
// build, so the page says what `kova --help` says.
#include <cstdio>

#include "native/shell/cli.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: kova_man_page VERSION YYYY-MM-DD\n", stderr);
    return 2;
  }
  std::fputs(kova::cli_man_page(argv[1], argv[2]).c_str(), stdout);
  return std::ferror(stdout) || std::fflush(stdout) != 0 ? 1 : 0;
}
