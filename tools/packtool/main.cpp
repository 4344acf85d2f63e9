// packtool <folder> <out.pack>: builds a pack from every file under the folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/packtool/folder_pack.h"

namespace {
template <typename Char>
int run(int argc, Char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: packtool <folder> <out.pack>\n");
    return 2;
  }
  std::string error;
  size_t entries = 0;
  if (!packtool::packFolder(std::filesystem::path(argv[1]), std::filesystem::path(argv[2]), error, &entries)) {
    std::fprintf(stderr, "packtool: %s\n", error.c_str());
    return 1;
  }
  std::printf("packtool: %zu entries\n", entries);
  return 0;
}
}  // namespace

#ifdef _WIN32
// Wide arguments, so folder and pack names outside the ANSI code page survive.
int wmain(int argc, wchar_t** argv) { return run(argc, argv); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
