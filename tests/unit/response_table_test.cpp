// Handler tables: lookup by the hash of "rsp_" + request name, first registration wins,
// and the registration rows of both sides' tables.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include <boost/bind/bind.hpp>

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
  bool first(const zolv::ResolvedBrowser&, InstructPtr request, InstructPtr reply) {
    reply->values.appendInt(request->values.getInt(0) + 1);
    return true;
  }
  bool second(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr reply) {
    reply->values.appendInt(-1);
    return true;
  }
  bool fails(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr) { return false; }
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
    EXPECT_EQ(table.dispatch({}, request, reply), c.found) << '"' << c.name << '"';
    if (c.found) {
      ASSERT_EQ(reply->values.size(), 1u) << "the first registration stays";
      EXPECT_EQ(reply->values.getInt(0), 42);
    } else {
      EXPECT_TRUE(reply->values.empty()) << c.name;
    }
  }
  EXPECT_EQ(zolv::nameHash(std::string("rsp_window_x")), 0xf3f4957au);
}

template <class Base>
using Method = bool (Base::*)(const zolv::ResolvedBrowser&, InstructPtr, InstructPtr);

// A table's handler rows as the test sees them.
template <class Base>
class Exposed : public Base {
 public:
  size_t handlerCount() const { return this->handlers_.size(); }
  // Whether the handler a request named `name` reaches is `method` of this table.
  bool reaches(const char* name, Method<Base> method) {
    using namespace boost::placeholders;
    const ResponseHandle::Handler* handler = this->handlers_.find("rsp_" + std::string(name));
    return handler && handler->contains(boost::bind(method, static_cast<Base*>(this), _1, _2, _3));
  }
};

template <class Base>
struct Row {
  const char* name;  // the request's name as a page or the host sends it
  Method<Base> method;
};

// Every request name of a table reaches its own handler, and the table holds no other:
// with the rows all present and the count equal, no two names share a key either.
template <class Base, size_t N>
void expectExactly(Exposed<Base>& table, const Row<Base> (&rows)[N]) {
  for (const Row<Base>& row : rows) {
    EXPECT_TRUE(table.hasHandler(("rsp_" + std::string(row.name)).c_str())) << row.name;
    EXPECT_TRUE(table.reaches(row.name, row.method)) << row.name << " reaches another handler";
  }
  EXPECT_EQ(table.handlerCount(), N);
}

TEST(ResponseHandle, HostTableHoldsExactlyItsHandlers) {
  using T = ResponseUI;
  const Row<T> rows[] = {
      {"RegisterBrowser", &T::rsp_RegisterBrowser},
      {"getPrivateProfileString", &T::rsp_getPrivateProfileString},
      {"writePrivateProfileString", &T::rsp_writePrivateProfileString},
      {"getPrivateProfileInt", &T::rsp_getPrivateProfileInt},
      {"setProfile", &T::rsp_setProfile},
      {"getProfile", &T::rsp_getProfile},
      {"window_x", &T::rsp_window_x},
      {"window_y", &T::rsp_window_y},
      {"window_w", &T::rsp_window_w},
      {"window_h", &T::rsp_window_h},
      {"is_zoomed", &T::rsp_is_zoomed},
      {"is_iconic", &T::rsp_is_iconic},
      {"appname", &T::rsp_appname},
      {"appDir", &T::rsp_appDir},
      {"appDataPath", &T::rsp_appDataPath},
      {"minWindow", &T::rsp_minWindow},
      {"maxWindow", &T::rsp_maxWindow},
      {"restoreWindow", &T::rsp_restoreWindow},
      {"closeWindow", &T::rsp_closeWindow},
      {"setWindowText", &T::rsp_setWindowText},
      {"setWindowSize", &T::rsp_setWindowSize},
      {"setWindowPos", &T::rsp_setWindowPos},
      {"setAlpha", &T::rsp_setAlpha},
      {"getSoftwareAttribute", &T::rsp_getSoftwareAttribute},
      {"winProty", &T::rsp_winProty},
      {"fullScreen", &T::rsp_fullScreen},
      {"createWindow", &T::rsp_createWindow},
      {"createModalWindow", &T::rsp_createModalWindow},
      {"createModalWindow2", &T::rsp_createModalWindow2},
      {"invokeMethod", &T::rsp_invokeMethod},
      {"crossInvokeWebMethod", &T::rsp_crossInvokeWebMethod},
      {"crossInvokeWebMethod2", &T::rsp_crossInvokeWebMethod2},
      {"asyncCallMethod", &T::rsp_asyncCallMethod},
      {"getInjectJS", &T::rsp_getInjectJS},
  };
  Exposed<T> ui;
  expectExactly(ui, rows);
  EXPECT_FALSE(ui.hasHandler("rsp_unknown"));
  EXPECT_FALSE(ui.hasHandler("rsp_callJSMethod")) << "a page-side name in the host table";
  EXPECT_GT(std::wcslen(ui.exeName), 0u);
  EXPECT_NE(std::wcsstr(ui.exeName, L".exe"), nullptr);
  EXPECT_EQ(std::wcschr(ui.exeName, L'\\'), nullptr);
  EXPECT_GT(std::wcslen(ui.exeFolder), 0u);
  EXPECT_NE(ui.exeFolder[std::wcslen(ui.exeFolder) - 1], L'\\');
}

TEST(ResponseHandle, PageTableHoldsExactlyItsHandlers) {
  using T = ResponseRender;
  const Row<T> rows[] = {
      {"invokedJSMethod", &T::rsp_invokedJSMethod},           {"callJSMethod", &T::rsp_callJSMethod},
      {"queryElementAttrib", &T::rsp_queryElementAttrib},     {"injectJS", &T::rsp_injectJS},
      {"asyncInvokedJSMethod", &T::rsp_asyncInvokedJSMethod}, {"AdjustRenderSpeed", &T::rsp_AdjustRenderSpeed},
  };
  Exposed<T> render;
  expectExactly(render, rows);
  EXPECT_FALSE(render.hasHandler("rsp_RegisterBrowser")) << "a host-side name in the page table";
  // Without a browser a script request is refused.
  auto request = std::make_shared<Instruct>();
  request->setName("callJSMethod");
  EXPECT_FALSE(render.dispatch({}, request, std::make_shared<Instruct>()));
}

}  // namespace
