/*
 * Lists a folder's regular files, sorts them, reads each one whole into a PackWriter and writes
 * the finished pack in a single call. The output is opened only after listing, reading and adding
 * have all succeeded, so a failure in those steps leaves an earlier pack at that path untouched.
 */
#include "tools/packtool/folder_pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/pack/pack_writer.h"

namespace fs = std::filesystem;

namespace packtool {
namespace {

bool readFile(const fs::path& file, std::vector<uint8_t>& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string show(const fs::path& p) { return p.u8string(); }

}  // namespace

bool packFolder(const fs::path& folder, const fs::path& out, std::string& error, size_t* entries) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "not a folder: " + show(folder);
    return false;
  }
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) {
    error = "cannot list " + show(folder) + ": " + ec.message();
    return false;
  }
  // Directory iteration has no fixed order; sorting gives the same tree the same entry order on
  // each run.
  std::sort(files.begin(), files.end());

  quorvex::PackWriter writer;
  const bool outExists = fs::exists(out, ec);
  for (const fs::path& file : files) {
    // Compares the files themselves, not their spelling, so a relative and an absolute path to the
    // output still match.
    if (outExists && fs::equivalent(file, out, ec)) continue;
    std::vector<uint8_t> bytes;
    if (!readFile(file, bytes)) {
      error = "cannot read " + show(file);
      return false;
    }
    if (!writer.add(file.lexically_relative(folder).generic_u8string(), std::move(bytes), &error)) return false;
  }

  const std::vector<uint8_t> pack = writer.finish();
  {
    std::ofstream o(out, std::ios::binary | std::ios::trunc);
    if (o) o.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    // Closing here flushes the buffer, so a late write error such as a full disk still reaches the
    // check below.
    if (o) o.close();
    if (!o) {
      fs::remove(out, ec);
      error = "cannot write " + show(out);
      return false;
    }
  }
  if (entries) *entries = writer.count();
  return true;
}

}  // namespace packtool
