// quorvex.dll as Tessark uses it: packs made by packtool.exe in its own process, read back
// through the two ordinals, and damaged or missing packs that answer false, hold no buffer
// and leave no file open.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pack_files.h"
#include "platform/pack/pack_format.h"
#include "platform/pack/quorvex.h"

namespace {

using namespace packfiles;
using ReadEntry = bool(WINAPI*)(const wchar_t*, const wchar_t*, void**, int*);
using FreeData = void(WINAPI*)(void*);

// Nobody holds the file open: an open that shares nothing succeeds.
bool fileIsClosed(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Only a sharing violation counts as open. A missing file or a folder fails with another error
  // and passes, which the missing-pack and folder-as-pack cases rely on.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_SHARING_VIOLATION;
  CloseHandle(h);
  return true;
}

class PackLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = new std::wstring(std::wstring(temp) + L"tessark_pack_" + std::to_wstring(GetCurrentProcessId()));
    const std::wstring tree = *root_ + L"\\tree";
    for (const wchar_t* dir : {L"", L"\\tree", L"\\tree\\html", L"\\tree\\html\\img", L"\\tree\\data"})
      CreateDirectoryW((*root_ + dir).c_str(), nullptr);
    for (const auto& f : files()) writeFile(tree + f.path, pattern(f.size, static_cast<uint8_t>(f.size)));
    pack_ = new std::wstring(*root_ + L"\\ui.pack");
    ASSERT_EQ(runPacktool(tree, *pack_), 0u);
  }
  static void TearDownTestSuite() {
    // Fixtures stay behind under the prefix's temp folder; each run has its own.
    delete root_;
    delete pack_;
  }

  struct File {
    const wchar_t* path;
    size_t size;
  };
  static std::vector<File> files() {
    return {{L"\\data\\empty.bin", 0},
            {L"\\data\\one.bin", 1},
            {L"\\html\\index.html", 4096},
            {L"\\html\\img\\big.png", 1u << 20},
            {L"\\html\\数据 ü.txt", 7}};  // outside ASCII: wide arguments, UTF-8 in the pack
  }

  void SetUp() override {
    library_ = LoadLibraryW(L"quorvex.dll");
    ASSERT_NE(library_, nullptr);
    read_ = reinterpret_cast<ReadEntry>(GetProcAddress(library_, MAKEINTRESOURCEA(quorvex::kOrdinalReadEntry)));
    free_ = reinterpret_cast<FreeData>(GetProcAddress(library_, MAKEINTRESOURCEA(quorvex::kOrdinalFreeData)));
    ASSERT_NE(read_, nullptr);
    ASSERT_NE(free_, nullptr);
  }
  void TearDown() override {
    // Runs after a failed assertion too, so a test that stops before freeing its buffer is also
    // reported here.
    EXPECT_EQ(packLiveBuffers(), 0) << "entry buffers left behind";
    FreeLibrary(library_);
  }

  // A read that must fail: false, nothing handed out, the pack not left open.
  void expectRefused(const std::wstring& pack, const wchar_t* entry, const char* what) {
    // Start values that no refusal may leave behind: finding null and 0 afterwards proves that the
    // call itself reset both outputs.
    void* data = reinterpret_cast<void*>(1);
    int size = -1;
    EXPECT_FALSE(read_(pack.c_str(), entry, &data, &size)) << what;
    EXPECT_EQ(data, nullptr) << what;
    EXPECT_EQ(size, 0) << what;
    // Counts buffers of the whole library, so callers must hold none of their own when they come
    // here.
    EXPECT_EQ(packLiveBuffers(), 0) << what;
    EXPECT_TRUE(fileIsClosed(pack)) << what;
  }

  static std::wstring* root_;
  static std::wstring* pack_;
  HMODULE library_ = nullptr;
  ReadEntry read_ = nullptr;
  FreeData free_ = nullptr;
};
std::wstring* PackLibrary::root_ = nullptr;
std::wstring* PackLibrary::pack_ = nullptr;

TEST_F(PackLibrary, ExportsByOrdinalOnly) {
  EXPECT_EQ(GetProcAddress(library_, "packReadEntry"), nullptr);
  // The second name is the stdcall decoration: four 4-byte arguments make 16 bytes.
  EXPECT_EQ(GetProcAddress(library_, "packReadEntry@16"), nullptr);
  // The import library imports the same ordinals.
  EXPECT_EQ(reinterpret_cast<void*>(&packReadEntry), reinterpret_cast<void*>(read_));
}

TEST_F(PackLibrary, ToolsPackReadsBackThroughTheOrdinals) {
  for (const auto& f : files()) {
    SCOPED_TRACE(testing::Message() << f.size << " bytes");
    void* data = nullptr;
    int size = -1;
    ASSERT_TRUE(read_(pack_->c_str(), f.path, &data, &size));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, static_cast<int>(f.size));
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size),
              pattern(f.size, static_cast<uint8_t>(f.size)));
    // Exactly one, because each round frees its buffer before the next read.
    EXPECT_EQ(packLiveBuffers(), 1);
    free_(data);
  }
  EXPECT_TRUE(fileIsClosed(*pack_));
}

TEST_F(PackLibrary, EntryPathsAsTheSchemeHandlerGivesThem) {
  // Slash direction, a missing leading slash and letter case must not matter: all three name the
  // same 1 MiB entry.
  for (const wchar_t* asked : {L"\\html\\img\\big.png", L"/html/img/big.png", L"html\\IMG\\Big.PNG"}) {
    void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(read_(pack_->c_str(), asked, &data, &size));
    EXPECT_EQ(size, 1 << 20);
    free_(data);
  }
}

TEST_F(PackLibrary, FreeReleasesExactlyOnce) {
  void* first = nullptr;
  void* second = nullptr;
  int size = 0;
  ASSERT_TRUE(read_(pack_->c_str(), L"\\data\\one.bin", &first, &size));
  ASSERT_TRUE(read_(pack_->c_str(), L"\\data\\empty.bin", &second, &size));
  EXPECT_NE(second, nullptr) << "an empty entry still has a buffer to free";
  EXPECT_EQ(packLiveBuffers(), 2);
  // The live count goes 2, 1, stays 1 through the three ignored calls, then 0.
  free_(first);
  EXPECT_EQ(packLiveBuffers(), 1);
  free_(first);  // a second free, a foreign pointer and null are ignored
  int local = 0;
  free_(&local);
  free_(nullptr);
  EXPECT_EQ(packLiveBuffers(), 1);
  free_(second);
  EXPECT_EQ(packLiveBuffers(), 0);
}

TEST_F(PackLibrary, MissingPacksAndEntriesAnswerFalse) {
  expectRefused(*pack_, L"\\html\\missing.html", "missing entry");
  expectRefused(*pack_, L"\\html", "folder inside the pack");
  expectRefused(*pack_, L"", "empty entry path");
  expectRefused(*root_ + L"\\none.pack", L"\\html\\index.html", "missing pack");
  expectRefused(*root_ + L"\\tree", L"\\html\\index.html", "folder as pack");
  void* data = nullptr;
  int size = 0;
  EXPECT_FALSE(read_(nullptr, L"\\x", &data, &size));
  EXPECT_FALSE(read_(pack_->c_str(), nullptr, &data, &size));
  EXPECT_FALSE(read_(pack_->c_str(), L"\\data\\one.bin", nullptr, &size));
  EXPECT_FALSE(read_(pack_->c_str(), L"\\data\\one.bin", &data, nullptr));
  EXPECT_EQ(packLiveBuffers(), 0);
  // The answer is one byte; the rest of the register is not part of it, and is dirty
  // here so that a caller that reads a whole BOOL takes every failure for success.
  using WholeRegister = DWORD(WINAPI*)(const wchar_t*, const wchar_t*, void**, int*);
  const DWORD whole = reinterpret_cast<WholeRegister>(read_)(pack_->c_str(), L"\\html\\missing.html", &data, &size);
  EXPECT_EQ(0u, whole & 0xFFu);
  EXPECT_NE(0u, whole & ~0xFFu);
}

TEST_F(PackLibrary, DamagedPacksAnswerFalse) {
  const Bytes good = readFile(*pack_);
  // Also stops the test if the pack could not be read, before the damages index into it.
  ASSERT_GT(good.size(), 1u << 20);
  // The tool writes entries in sorted order: data\empty.bin is the first record.
  constexpr size_t kFirst = quorvex::kHeaderSize;
  // Damages at kFirst hit the record of empty.bin, while the read asks for index.html: one bad
  // record must refuse the whole pack. In the overflow case, a size of 0xFFFFFFF0 plus an offset
  // of 16 or more wraps to a small 32-bit sum, which a plain end check would accept.
  const struct {
    const char* name;
    void (*apply)(Bytes&);
  } damages[] = {
      {"truncated in the header", [](Bytes& p) { p.resize(10); }},
      {"truncated in the table", [](Bytes& p) { p.resize(40); }},
      {"truncated in the last entry", [](Bytes& p) { p.resize(p.size() - 100); }},
      {"offset past the end", [](Bytes& p) { quorvex::storeU32(&p[kFirst], static_cast<uint32_t>(p.size() + 1)); }},
      {"size past the end", [](Bytes& p) { quorvex::storeU32(&p[kFirst + 4], static_cast<uint32_t>(p.size())); }},
      {"offset plus size overflows", [](Bytes& p) { quorvex::storeU32(&p[kFirst + 4], 0xFFFFFFF0u); }},
      {"table size overflows", [](Bytes& p) { quorvex::storeU32(&p[12], 0xFFFFFFFFu); }},
      {"entry count overflows", [](Bytes& p) { quorvex::storeU32(&p[8], 0xFFFFFFFFu); }},
      {"path length past the table", [](Bytes& p) { quorvex::storeU16(&p[kFirst + 8], 0xFFFF); }},
      {"not a pack", [](Bytes& p) { std::memcpy(p.data(), "MZ\x90\0", 4); }},
      {"empty file", [](Bytes& p) { p.clear(); }},
  };
  for (const auto& d : damages) {
    // A fresh copy each time, so damages do not add up and each name describes the only fault.
    Bytes bad = good;
    d.apply(bad);
    const std::wstring path = *root_ + L"\\damaged.pack";
    writeFile(path, bad);
    expectRefused(path, L"\\html\\index.html", d.name);
  }
}

}  // namespace
