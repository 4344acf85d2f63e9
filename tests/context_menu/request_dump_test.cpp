// The request-dump page as the engine asks for it: ClientHandler::GetResourceHandler on a
// request, then the handler read to its end.
#include <gtest/gtest.h>

#include <string>

#include "app/client_handler.h"
#include "app/client_handler_menu.h"
#include "yrq_engine.h"

namespace {

// Exercises the request-dump page through a resource handler, and calls dumpRequest and
// parseTestUrl directly for the text and name rules. load() drives a handler through
// ProcessRequest, GetResponseHeaders and ReadResponse, in that order, and gathers the results in a
// Page. page() builds the expected body around a dump that the test has already escaped by hand.
// CountingCallback lets load() check that the handler has called Continue exactly once by the time
// ProcessRequest returns.
class CountingCallback : public CefCallback {
 public:
  void Continue() override { ++continues; }
  void Cancel() override {}
  int continues = 0;
  IMPLEMENT_REFCOUNTING(CountingCallback);
};

// When the client gives no handler, served stays false and both strings stay empty.
struct Page {
  bool served = false;
  std::string mime;
  std::string body;
};

Page load(CefRefPtr<CefRequest> request) {
  Page page;
  CefRefPtr<ClientHandler> client(new ClientHandler);
  CefRefPtr<CefResourceHandler> handler = client->GetResourceHandler(nullptr, nullptr, request);
  if (!handler) return page;
  CefRefPtr<CountingCallback> callback(new CountingCallback);
  page.served = handler->ProcessRequest(request, callback.get());
  EXPECT_EQ(callback->continues, 1);
  CefRefPtr<CefResponse> response = CefResponse::Create();
  int64 length = 0;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);
  page.mime = response->GetMimeType().ToString();
  // Kept smaller than a page so that the body must arrive in pieces: the shortest one expected
  // here is 53 bytes of HTML around a 37-byte dump, 90 in all, which needs at least two reads.
  char buffer[64];
  int got = 0;
  while (handler->ReadResponse(buffer, sizeof(buffer), got, callback.get())) page.body.append(buffer, got);
  return page;
}

CefRefPtr<CefRequest> request(const std::string& url) {
  CefRefPtr<CefRequest> r = CefRequest::Create();
  r->SetURL(url);
  return r;
}

CefRefPtr<CefPostDataElement> bytes(const std::string& data) {
  CefRefPtr<CefPostDataElement> e = CefPostDataElement::Create();
  e->SetToBytes(data.size(), data.data());
  return e;
}

std::string page(const std::string& escapedDump) {
  return "<html><body bgcolor=\"white\"><pre>" + escapedDump + "</pre></body></html>";
}

TEST(RequestDump, PlainRequestShowsItsAddressAndMethodOnly) {
  for (const char* url : {"http://tests/request", "http://tests/request.html?q=1#top"}) {
    const Page p = load(request(url));
    ASSERT_TRUE(p.served) << url;
    EXPECT_EQ(p.mime, "text/html");
    EXPECT_EQ(p.body, page(std::string("URL: ") + url + "\nMethod: GET")) << url;
  }
}

TEST(RequestDump, HeadersAndPostDataAreShownAsTextInOrder) {
  CefRefPtr<CefRequest> r = request("http://tests/request");
  CefRefPtr<CefPostData> post = CefPostData::Create();
  post->AddElement(bytes("a=1"));
  CefRefPtr<CefPostDataElement> empty = CefPostDataElement::Create();
  // Zero bytes still make this a bytes element, shown as "(empty)", unlike the untyped element
  // added last.
  empty->SetToBytes(0, nullptr);
  post->AddElement(empty);
  CefRefPtr<CefPostDataElement> file = CefPostDataElement::Create();
  file->SetToFile("C:\\up<1>.txt");
  post->AddElement(file);
  post->AddElement(CefPostDataElement::Create());  // an empty element adds no line
  r->SetPostData(post);
  CefRequest::HeaderMap headers;
  headers.insert(std::make_pair(CefString("X-Markup"), CefString("<b>bold</b> & more")));
  // Inserted second but expected first, because the header map is sorted by name.
  headers.insert(std::make_pair(CefString("Accept"), CefString("*/*")));
  r->SetHeaderMap(headers);
  r->SetMethod("POST");

  const Page p = load(r);
  ASSERT_TRUE(p.served);
  EXPECT_EQ(p.body, page("URL: http://tests/request\nMethod: POST"
                         "\nHeaders:\n\tAccept: */*\n\tX-Markup: &lt;b&gt;bold&lt;/b&gt; &amp; more"
                         "\nPost Data:\n\tBytes: a=1\n\tBytes: (empty)\n\tFile: C:\\up&lt;1&gt;.txt"));
}

// Calls dumpRequest directly, so the expected text has no HTML around it and no newline at its
// end. The method is never set: POST follows from the post data.
TEST(RequestDump, PostWithOneElementEndsWithItsBytes) {
  CefRefPtr<CefRequest> r = request("http://tests/request");
  CefRefPtr<CefPostData> post = CefPostData::Create();
  post->AddElement(bytes("a=1"));
  r->SetPostData(post);
  EXPECT_EQ(dumpRequest(r), "URL: http://tests/request\nMethod: POST\nPost Data:\n\tBytes: a=1");
}

TEST(RequestDump, OtherAddressesLoadAsUsual) {
  for (const char* url : {"http://tests/", "http://tests/other", "http://tests/request.png", "http://tests/request.txt",
                          "http://tests/re-quest", "http://tests/sub/request", "http://other/request",
                          "https://tests/request", "about:blank"}) {
    EXPECT_FALSE(load(request(url)).served) << url;
  }
}

TEST(RequestDump, TestAddressNames) {
  const struct {
    const char* url;
    const char* name;
  } cases[] = {
      {"http://tests/request", "request.html"},
      {"http://tests/logo.png", "logo.png"},
      {"http://tests/a_b.html?x", "a_b.html"},
      {"http://tests/a.b.html", ""},
      {"http://tests/x.js", ""},
      {"http://tests/", ""},
      {"http://tests/%41", ""},
      {"not a url", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTestUrl(c.url), c.name) << c.url;
}

}  // namespace
