// The host's profile-file and in-memory store handlers, driven through the table's
// dispatch with real files in a fresh temporary folder.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "handlers/response_ui.h"
#include "ipc/wire/name_hash.h"

namespace {

using zolv::Instruct;
using InstructPtr = std::shared_ptr<Instruct>;

// The tests build a request from plain C++ arguments, send it through ResponseUI's dispatch and
// judge two things apart: whether the handler accepted the request, and which values it put into
// the reply. The profile-file tests share a fixture that gives each test its own ResponseUI and a
// temporary folder, removed afterwards. The store tests need no files and look at profileStore
// directly as well as through replies.
struct Result {
  bool ok;
  InstructPtr reply;
};

// One argument of a request: a wide text or an int.
struct Arg {
  // The constructors are implicit so that one braced list can mix texts and ints. This one leaves
  // isText at its default of true.
  Arg(const wchar_t* t) : text(t) {}
  Arg(const std::wstring& t) : text(t), isText(true) {}
  Arg(int v) : number(v), isText(false) {}
  std::wstring text;
  int number = 0;
  bool isText = true;
};

Result call(ResponseUI& ui, const char* name, std::initializer_list<Arg> args) {
  auto request = std::make_shared<Instruct>();
  request->setName(name);
  for (const Arg& a : args) {
    if (a.isText)
      request->values.appendWString(a.text);
    else
      request->values.appendInt(a.number);
  }
  auto reply = std::make_shared<Instruct>();
  const bool ok = ui.dispatch({}, request, reply);
  return {ok, reply};
}

// The marker keeps a reply without values apart from a reply whose text is empty, which some tests
// expect.
std::wstring textOf(const Result& r) { return r.reply->values.empty() ? L"<none>" : r.reply->values.getWString(0); }

class ProfileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"tessark_profiles_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root_.c_str(), nullptr);
  }
  void TearDown() override {
    std::wstring from = root_ + L'\0';
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
  }
  std::wstring file(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = root_ + L"\\" + name;
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
    return path;
  }
  std::wstring root_;
  ResponseUI ui_;
};

TEST_F(ProfileFiles, WriteMakesTheFolderChainAndReadsBack) {
  const std::wstring path = root_ + L"\\new\\deeper\\settings.ini";
  ASSERT_TRUE(call(ui_, "writePrivateProfileString", {L"main", L"colour", L"bl\u00e4u gr\u00fcn", path}).ok);
  ASSERT_TRUE(call(ui_, "writePrivateProfileString", {L"main", L"count", L"42", path}).ok);
  // An empty value writes the key with an empty value; it does not delete it.
  ASSERT_TRUE(call(ui_, "writePrivateProfileString", {L"main", L"blank", L"", path}).ok);

  Result r = call(ui_, "getPrivateProfileString", {L"main", L"colour", L"none", path});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(L"bl\u00e4u gr\u00fcn", textOf(r));
  r = call(ui_, "getPrivateProfileString", {L"main", L"blank", L"none", path});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(L"", textOf(r));
  r = call(ui_, "getPrivateProfileString", {L"main", L"absent", L"none", path});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(L"none", textOf(r));

  r = call(ui_, "getPrivateProfileInt", {L"main", L"count", 7, path});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(42, r.reply->values.getInt(0));
}

TEST_F(ProfileFiles, MissingAndEmptyFilesAndTheSizeBound) {
  const std::wstring missing = root_ + L"\\missing.ini";
  Result r = call(ui_, "getPrivateProfileString", {L"s", L"k", L"fallback", missing});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.reply->values.empty());
  r = call(ui_, "getPrivateProfileString", {L"s", L"k", L"fallback", file(L"empty.ini", "")});
  EXPECT_FALSE(r.ok) << "a file of 0 bytes fails even with a default";

  // The read buffer is the file's size in bytes, counted as characters.
  r = call(ui_, "getPrivateProfileString", {L"s", L"k", L"abcdefghijklmnop", file(L"ten.ini", "[a]\r\nb=c\r\n")});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(L"abcdefghi", textOf(r));

  r = call(ui_, "getPrivateProfileInt", {L"s", L"k", -5, missing});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(-5, r.reply->values.getInt(0));
}

// A missing value or one of another type fails the request without touching a file.
TEST_F(ProfileFiles, RequestsWithMissingOrMistypedValuesFail) {
  const std::wstring path = root_ + L"\\typed\\t.ini";
  struct Case {
    const char* name;
    std::initializer_list<Arg> args;
  };
  const Case cases[] = {
      {"writePrivateProfileString", {L"s", L"k", L"v"}},
      {"writePrivateProfileString", {L"s", L"k", 3, path}},
      {"getPrivateProfileString", {L"s", 1, L"d", path}},
      {"getPrivateProfileString", {}},
      {"getPrivateProfileInt", {L"s", L"k", L"7", path}},
      {"getPrivateProfileInt", {L"s", L"k", 7}},
      {"setProfile", {L"k"}},
      {"setProfile", {L"k", 3}},
      {"getProfile", {4}},
  };
  for (const Case& c : cases) {
    Result r = call(ui_, c.name, c.args);
    EXPECT_FALSE(r.ok) << c.name << " with " << c.args.size() << " values";
    EXPECT_TRUE(r.reply->values.empty()) << c.name;
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((root_ + L"\\typed").c_str()));
  EXPECT_TRUE(ui_.profileStore.empty());
}

TEST(ProfileStore, SetReplaceGetAndAbsentKeys) {
  ResponseUI ui_;
  EXPECT_TRUE(call(ui_, "setProfile", {L"k", L"red"}).ok);
  EXPECT_TRUE(call(ui_, "setProfile", {L"k", L"blue"}).ok);
  EXPECT_EQ(1u, ui_.profileStore.size());
  Result r = call(ui_, "getProfile", {L"k"});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(L"blue", textOf(r));

  r = call(ui_, "getProfile", {L"never set"});
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(1u, r.reply->values.size());
  EXPECT_EQ(zolv::kValueBool, r.reply->values.at(0).type);
  EXPECT_TRUE(r.reply->values.getBool(0));

  // Two keys with one name hash keep a value each.
  ASSERT_EQ(zolv::nameHash(zolv::wstring16(L"fxeaa")), zolv::nameHash(zolv::wstring16(L"swjaa")));
  call(ui_, "setProfile", {L"fxeaa", L"first"});
  call(ui_, "setProfile", {L"swjaa", L"second"});
  EXPECT_EQ(L"first", textOf(call(ui_, "getProfile", {L"fxeaa"})));
  EXPECT_EQ(L"second", textOf(call(ui_, "getProfile", {L"swjaa"})));
}

}  // namespace
