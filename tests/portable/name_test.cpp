// Request names and the name hash.
#include <gtest/gtest.h>

#include "ipc/wire/method_name.h"
#include "ipc/wire/name_hash.h"

TEST(NameHash, KnownValues) {
  EXPECT_EQ(zolv::nameHash(std::string("rsp_window_x")), 0xf3f4957au);
  EXPECT_EQ(zolv::nameHash(std::string()), 0u);
  // Bytes above 0x7f count as negative numbers: "rsp_é" in UTF-8 (c3 a9).
  EXPECT_EQ(zolv::nameHash(std::string("rsp_\xc3\xa9")), 0x5874e8e9u);
  EXPECT_NE(zolv::nameHash(std::string("rsp_\xc3\xa9")), 0x587728a9u);  // unsigned bytes
  // Wide text hashes its 16-bit units.
  const zolv::wstring16 wide = {'r', 's', 'p', '_', 0xE9};
  // The letter é is one unit here, 0xE9, against two bytes in the UTF-8 case, so the two forms of
  // one text hash differently.
  EXPECT_EQ(zolv::nameHash(wide), 0x799515d8u);
}

TEST(NameHash, CaseMatters) {
  EXPECT_NE(zolv::nameHash(std::string("rsp_window_x")), zolv::nameHash(std::string("rsp_Window_x")));
}

// A name starts after the first "::", so "A::B::c" gives "B::c", and ends at a space. Without
// "::", or with fewer than two characters left after it, the result is empty.
TEST(MethodName, Cases) {
  struct Case {
    const char* qualified;
    const char* name;
  } cases[] = {
      {"NativeappHandler::setWindowSize", "setWindowSize"},
      {"ClientHandler::AdjustRenderSpeed", "AdjustRenderSpeed"},
      {"Nativeapp::is_zoomed", "is_zoomed"},
      {"NoColons", ""},
      {"Class::", ""},
      {"Class:: method", ""},
      {"Class::m", ""},
      {"Class::mm", "mm"},
      {"Class::+name", "name"},
      {"Class::name extra", "name"},
      {"A::B::c", "B::c"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zolv::methodNameOf(c.qualified), c.name) << c.qualified;
  // A null pointer gives the same empty result as text without a name.
  EXPECT_EQ(zolv::methodNameOf(nullptr), "");
}

TEST(MethodName, HandlerKey) {
  EXPECT_EQ(zolv::handlerKeyOf(zolv::methodNameOf("NativeappHandler::setWindowSize")), "rsp_setWindowSize");
  // The prefix is added even to an empty name, so a failed extraction still yields a non-empty
  // key.
  EXPECT_EQ(zolv::handlerKeyOf(""), "rsp_");
}
