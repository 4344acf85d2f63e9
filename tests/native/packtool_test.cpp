// The native packtool, run as its own process on a folder, and its pack read back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pack/pack_reader.h"

namespace fs = std::filesystem;

namespace {

// The arguments reach the shell as they stand, so callers put single quotes around each path. A
// tool that did not exit normally, for example one ended by a signal, gives -1, which matches none
// of the expected codes 0, 1 and 2.
int runTool(const std::string& args) {
  const std::string command = std::string("'") + PACKTOOL_PATH + "' " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the tool starts.
  std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<uint8_t> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PackTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; the removal below
    // clears what an earlier process with the same id may have left.
    root_ = fs::temp_directory_path() / ("packtool_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(PackTool, PacksAFolderTreeThatReadsBack) {
  write(root_ / "in/index.html", "<p>hi</p>");
  write(root_ / "in/css/empty.css", "");
  write(root_ / "in/js/lib/deep.js", std::string(5000, 'j'));
  write(root_ / u8"in/数据.txt", "utf8 name");
  ASSERT_EQ(runTool("'" + (root_ / "in").string() + "' '" + (root_ / "out.pack").string() + "'"), 0);

  const std::vector<uint8_t> pack = slurp(root_ / "out.pack");
  quorvex::MemorySource source(pack.data(), pack.size());
  quorvex::PackReader reader;
  ASSERT_TRUE(reader.open(source));
  EXPECT_EQ(reader.entries().size(), 4u);
  const struct {
    const char* path;
    std::string bytes;
  } expected[] = {{"\\index.html", "<p>hi</p>"},
                  {"\\css\\empty.css", ""},
                  {"\\js\\lib\\deep.js", std::string(5000, 'j')},
                  {u8"\\数据.txt", "utf8 name"}};
  for (const auto& e : expected) {
    const quorvex::PackEntry* entry = reader.find(e.path);
    ASSERT_NE(entry, nullptr) << e.path;
    std::string got(entry->size, '\0');
    ASSERT_TRUE(reader.read(*entry, &got[0]));
    EXPECT_EQ(got, e.bytes) << e.path;
  }
}

// Exit code 1 means the input was refused, 2 that the arguments were wrong.
TEST_F(PackTool, RefusesWhatItCannotPackAndLeavesNoOutput) {
  write(root_ / "clash/A.txt", "1");
  write(root_ / "clash/a.txt", "2");  // one entry for a reader that ignores case
  EXPECT_EQ(runTool("'" + (root_ / "clash").string() + "' '" + (root_ / "x.pack").string() + "'"), 1);
  EXPECT_EQ(runTool("'" + (root_ / "none").string() + "' '" + (root_ / "x.pack").string() + "'"), 1);
  // Both refused runs named this same output, so one check covers them.
  EXPECT_FALSE(fs::exists(root_ / "x.pack"));
  EXPECT_EQ(runTool("only-one-argument"), 2);
}

TEST_F(PackTool, LeavesItsOwnOutputOutOfARepack) {
  write(root_ / "in/a.txt", "a");
  const std::string args = "'" + (root_ / "in").string() + "' '" + (root_ / "in/self.pack").string() + "'";
  ASSERT_EQ(runTool(args), 0);
  // Now the input folder holds self.pack from the first run; packing it too would give two entries
  // instead of one.
  ASSERT_EQ(runTool(args), 0);
  const std::vector<uint8_t> pack = slurp(root_ / "in/self.pack");
  quorvex::MemorySource source(pack.data(), pack.size());
  quorvex::PackReader reader;
  ASSERT_TRUE(reader.open(source));
  ASSERT_EQ(reader.entries().size(), 1u);
  EXPECT_EQ(reader.entries()[0].path, "a.txt");
}

}  // namespace
