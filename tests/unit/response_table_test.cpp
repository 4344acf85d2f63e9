// Handler tables: lookup by the hash of "rsp_" + request name, first registration wins,
// and the registration rows of both sides' tables.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "handlers/response_handle.h"
#include "handlers/response_render.h"
#include "handlers/response_ui.h"
#include "ipc/wire/name_hash.h"

namespace {

using zolv::Instruct;
using InstructPtr = std::shared_ptr<Instruct>;

class Table : public ResponseHandle {
 public:
  Table() {
    registerHandler("rsp_window_x", &Table::first);
    registerHandler("rsp_window_x", &Table::second);
    registerHandler("rsp_fails", &Table::fails);
    insertHandler("rsp_empty", Handler());
  }
  bool first(CefRefPtr<CefBrowser>, InstructPtr request, InstructPtr reply) {
    reply->values.appendInt(request->values.getInt(0) + 1);
    return true;
  }
  bool second(CefRefPtr<CefBrowser>, InstructPtr, InstructPtr reply) {
    reply->values.appendInt(-1);
    return true;
  }
  bool fails(CefRefPtr<CefBrowser>, InstructPtr, InstructPtr) { return false; }
};

struct Case {
  const char* name;
  bool found;
};

TEST(ResponseHandle, DispatchesByTheHashOfTheExactName) {
  Table table;
  const Case cases[] = {{"window_x", true},      {"Window_x", false}, {"", false},
                        {"rsp_window_x", false}, {"empty", false},    {"fails", false}};
  for (const Case& c : cases) {
    auto request = std::make_shared<Instruct>();
    request->setName(c.name);
    request->values.appendInt(41);
    auto reply = std::make_shared<Instruct>();
    EXPECT_EQ(table.dispatch(nullptr, request, reply), c.found) << '"' << c.name << '"';
    if (c.found) {
      ASSERT_EQ(reply->values.size(), 1u) << "the first registration stays";
      EXPECT_EQ(reply->values.getInt(0), 42);
    } else {
      EXPECT_TRUE(reply->values.empty()) << c.name;
    }
  }
  EXPECT_EQ(zolv::nameHash(std::string("rsp_window_x")), 0xf3f4957au);
}

TEST(ResponseHandle, TablesRegisterTheirExistingHandlers) {
  ResponseUI ui;
  EXPECT_TRUE(ui.hasHandler("rsp_RegisterBrowser"));
  EXPECT_FALSE(ui.hasHandler("rsp_unknown"));
  EXPECT_GT(std::wcslen(ui.exeName), 0u);
  EXPECT_NE(std::wcsstr(ui.exeName, L".exe"), nullptr);
  EXPECT_EQ(std::wcschr(ui.exeName, L'\\'), nullptr);
  EXPECT_GT(std::wcslen(ui.exeFolder), 0u);
  EXPECT_NE(ui.exeFolder[std::wcslen(ui.exeFolder) - 1], L'\\');

  ResponseRender render;
  auto request = std::make_shared<Instruct>();
  request->setName("callJSMethod");
  EXPECT_FALSE(render.dispatch(nullptr, request, std::make_shared<Instruct>()));
}

}  // namespace
