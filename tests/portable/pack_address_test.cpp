// "xpack" addresses as the handler splits them: the pack path and entry path that reach
// the pack library, and the MIME type of the entry.
#include <gtest/gtest.h>

#include <string>

#include "packscheme/mime_table.h"
#include "packscheme/pack_address.h"
#include "packscheme/url_decode.h"
#include "packscheme/utf8_to_wide.h"

using namespace scheme_test;

namespace {

zolv::wstring16 W(const char16_t* s) {
  zolv::wstring16 out;
  for (; *s; ++s) out.push_back(static_cast<zolv::wchar16>(*s));
  return out;
}

// Readable failure messages: non-ASCII units as \uXXXX.
std::string show(const zolv::wstring16& s) {
  std::string out;
  char hex[8];
  for (zolv::wchar16 c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

struct AddressCase {
  const char* url;
  const char16_t* pack;
  const char16_t* entry;
  const char* mime;
};

const AddressCase kAddresses[] = {
    {"xpack:///C:/a/b.pack/x.js", u"C:\\a\\b.pack", u"\\x.js", "application/x-javascript;"},
    {"xpack:///D:/app/ui.pack/html/index.html", u"D:\\app\\ui.pack", u"\\html\\index.html", "text/html"},
    // A doubled slash after ".pack" loses one of its two; a tripled one keeps two.
    {"xpack:///C:/a/b.pack//x.js", u"C:\\a\\b.pack", u"\\x.js", "application/x-javascript;"},
    {"xpack:///C:/a/b.pack///x.js", u"C:\\a\\b.pack", u"\\\\x.js", "application/x-javascript;"},
    // The first ".pack" ends the pack path, even inside a folder's name.
    {"xpack:///C:/my.packages/ui.pack/a.html", u"C:\\my.pack", u"ages\\ui.pack\\a.html", "text/html"},
    {"xpack:///C:\\u.pack\\x.jpg", u"C:\\u.pack", u"\\x.jpg", "image/jpeg;"},
    // Queries are cut off after decoding, escaped "?" included; a leading "?" stays.
    {"xpack:///C:/u.pack/a.css?v=2", u"C:\\u.pack", u"\\a.css", "text/css;"},
    {"xpack:///C:/u.pack/a.css%3Fv=2/b.js", u"C:\\u.pack", u"\\a.css", "text/css;"},
    {"xpack:///C:/u.pack?x.js", u"C:\\u.pack", u"?x.js", "application/x-javascript;"},
    // Escapes, in either case, and "+".
    {"xpack:///C:/%41/b.pack/%4a.css", u"C:\\A\\b.pack", u"\\J.css", "text/css;"},
    {"xpack:///C:/a/b.pac%6b/x.js", u"C:\\a\\b.pack", u"\\x.js", "application/x-javascript;"},
    {"xpack:///C:/u.pack%2Fimg%2fa.gif", u"C:\\u.pack", u"\\img\\a.gif", "image/gif;"},
    {"xpack:///C:/a+b/u.pack/my+page.htm", u"C:\\a b\\u.pack", u"\\my page.htm", "text/html"},
    // UTF-8 escapes and raw UTF-8 become the characters themselves, whatever the code
    // page; beyond U+FFFF as a surrogate pair.
    {"xpack:///C:/%e4%b8%ad/u.pack/%E4%B8%AD.png", u"C:\\中\\u.pack", u"\\中.png", "image/png;"},
    {"xpack:///C:/\xe4\xb8\xad/u.pack/\xc3\xbc.png", u"C:\\中\\u.pack", u"\\ü.png", "image/png;"},
    {"xpack:///C:/u.pack/%F0%9F%98%80.gif", u"C:\\u.pack", u"\\\U0001F600.gif", "image/gif;"},
    // The type goes by the file name's last extension, regardless of ASCII case.
    {"xpack:///C:/u.pack/INDEX.HTM", u"C:\\u.pack", u"\\INDEX.HTM", "text/html"},
    {"xpack:///C:/u.pack/img/photo.JPG", u"C:\\u.pack", u"\\img\\photo.JPG", "image/jpeg;"},
    {"xpack:///C:/u.pack/a.min.JpEg", u"C:\\u.pack", u"\\a.min.JpEg", "image/jpeg;"},
    {"xpack:///C:/u.pack/data.bin", u"C:\\u.pack", u"\\data.bin", ""},
    {"xpack:///C:/u.pack/README", u"C:\\u.pack", u"\\README", "text/html"},
    {"xpack:///C:/u.pack/v1.2/README", u"C:\\u.pack", u"\\v1.2\\README", "text/html"},
    {"xpack:///C:/u.pack/a.html5", u"C:\\u.pack", u"\\a.html5", ""},
    // A "%" without two characters after it stays as it is.
    {"xpack:///C:/u.pack/a.js%", u"C:\\u.pack", u"\\a.js%", ""},
    {"xpack:///C:/u.pack/a.js%4", u"C:\\u.pack", u"\\a.js%4", ""},
    // Nine characters are dropped unexamined, whatever they are.
    {"file:///C:/a.pack/x.css", u":\\a.pack", u"\\x.css", "text/css;"},
    {"xpack:///.pack/x.css", u".pack", u"\\x.css", "text/css;"},
};

class Addresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Addresses, SplitIntoPackAndEntry) {
  const AddressCase& c = GetParam();
  PackAddress a;
  ASSERT_TRUE(splitPackAddress(c.url, a)) << c.url;
  EXPECT_EQ(show(W(c.pack)), show(a.packPath)) << c.url;
  EXPECT_EQ(show(W(c.entry)), show(a.entryPath)) << c.url;
  EXPECT_EQ(c.mime, mimeTypeOf(extensionOf(a.entryPath))) << c.url;
}

INSTANTIATE_TEST_SUITE_P(Pack, Addresses, ::testing::ValuesIn(kAddresses));

TEST(AddressRefused, NoPackOrNoRoomForIt) {
  for (const char* url : {"", "xpack:///C:/a/b.zip/x.js", ".pack/x.js", "x.pack/a.js", "xpack:.pack/x.css",
                          "xpack://.pack/x.css", "xpack:///C:/a/b.PACK/x.js"}) {
    PackAddress a;
    EXPECT_FALSE(splitPackAddress(url, a)) << url;
  }
}

TEST(AddressRefused, DecodedTextLongerThanTheBuffer) {
  const std::string head = "xpack:///C:/u.pack/";
  PackAddress a;
  std::string fits = head + std::string(kMaxDecodedUnits - head.size() - 3, 'a') + ".js";
  ASSERT_TRUE(splitPackAddress(fits, a));
  EXPECT_EQ(fits.size() - head.size() + 1, a.entryPath.size());
  EXPECT_FALSE(splitPackAddress(fits + "x", a));
  // The limit counts decoded text: three bytes of escape are one unit.
  std::string escaped = head;
  for (int i = 0; i < 6000; ++i) escaped += "%41";
  EXPECT_TRUE(splitPackAddress(escaped, a));
  EXPECT_EQ(6001u, a.entryPath.size());
}

TEST(MimeTypes, LongExtensionMatchesNothing) {
  PackAddress a;
  ASSERT_TRUE(splitPackAddress("xpack:///C:/u.pack/a." + std::string(200, 'j'), a));
  EXPECT_EQ(201u, extensionOf(a.entryPath).size());
  EXPECT_EQ("", mimeTypeOf(extensionOf(a.entryPath)));
  EXPECT_EQ("", mimeTypeOf(W(u".jsjsjsjsjs")));
  EXPECT_EQ("", mimeTypeOf(W(u".j")));
}

struct DecodeCase {
  const char* source;
  const char16_t* decoded;
};

const DecodeCase kDecodes[] = {
    {"", u""},
    {"%41%4a%4A+b", u"AJJ b"},
    {"%4G", u"W"},  // not checked as hexadecimal: 16 * 4 + ('G' - '0')
    {"a%", u"a%"},
    {"a%4", u"a%4"},
    {"%", u"%"},
    {"%%41", u"T1"},     // "%%4": 16 * ('%' - '0') + 4 wraps to 0x54, then "1"
    {"ab%00cd", u"ab"},  // the text ends at a decoded zero
    {"%e4%b8%ad", u"中"},
    {"%C3(", u"\uFFFD("},
    {"%ED%A0%80", u"\uFFFD"},     // an encoded surrogate
    {"%C0%AF", u"\uFFFD\uFFFD"},  // overlong
    {"%E4%B8", u"\uFFFD"},        // cut short at the end
    {"%F4%90%80%80", u"\uFFFD"},  // beyond U+10FFFF
    {"%FF%FEa", u"\uFFFD\uFFFDa"},
};

TEST(UrlDecode, EscapesPlusAndUtf8) {
  for (const DecodeCase& c : kDecodes) {
    zolv::wstring16 out;
    ASSERT_TRUE(urlDecode(c.source, out)) << c.source;
    EXPECT_EQ(show(W(c.decoded)), show(out)) << c.source;
  }
}

TEST(ReplaceAll, SearchesOnAfterTheInsertedText) {
  zolv::wstring16 t = W(u"a//b/");
  replaceAll(t, W(u"/"), W(u"//"));
  EXPECT_EQ(show(W(u"a////b//")), show(t));
  replaceAll(t, W(u""), W(u"x"));
  EXPECT_EQ(show(W(u"a////b//")), show(t));
}

}  // namespace
