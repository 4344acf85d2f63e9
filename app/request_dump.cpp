// The request-dump page: a built-in page that shows the request that asked for it. Called
// on the engine's IO thread; uses only the request it is given.
#include "app/client_handler_menu.h"
#include "app/markup_escape.h"

namespace {

const char kPageStart[] = "<html><body bgcolor=\"white\"><pre>";
const char kPageEnd[] = "</pre></body></html>";
const char kDefaultExtension[] = ".html";
const char* const kServedExtensions[] = {"html", "png"};

bool nameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

void appendElement(std::string& out, CefRefPtr<CefPostDataElement> element) {
  switch (element->GetType()) {
    case PDE_TYPE_BYTES: {
      out += "\n\tBytes: ";
      const size_t size = element->GetBytesCount();
      if (size == 0) {
        out += "(empty)";
        break;
      }
      std::string bytes(size, '\0');
      // Cut to the count really read, so a short read leaves no zero bytes in the dump.
      bytes.resize(element->GetBytes(size, &bytes[0]));
      out += bytes;
      break;
    }
    case PDE_TYPE_FILE:
      out += "\n\tFile: " + element->GetFile().ToString();
      break;
    default:
      break;
  }
}

}  // namespace

const char requestDumpPrefix[] = "http://tests/";

std::string parseTestUrl(const std::string& url) {
  CefURLParts parts;
  if (!CefParseURL(url, parts)) return std::string();
  const std::string path = parts.path.ToString();
  // An empty path or a bare "/" names nothing; the check also keeps substr(1) in range.
  if (path.size() <= 1) return std::string();
  std::string name = path.substr(1);
  for (char c : name)
    if (!nameCharacter(c)) return std::string();
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return name + kDefaultExtension;
  const std::string extension = name.substr(dot + 1);
  for (const char* served : kServedExtensions)
    if (extension == served) return name;
  return std::string();
}

std::string dumpRequest(CefRefPtr<CefRequest> request) {
  std::string out = "URL: " + request->GetURL().ToString();
  out += "\nMethod: " + request->GetMethod().ToString();

  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  if (!headers.empty()) {
    out += "\nHeaders:";
    // The map is a multimap, so a header present twice gets two lines.
    for (const auto& header : headers) out += "\n\t" + header.first.ToString() + ": " + header.second.ToString();
  }

  CefRefPtr<CefPostData> postData = request->GetPostData();
  // A request without a body has null post data, and then the heading is left out too.
  if (postData && postData->GetElementCount() > 0) {
    out += "\nPost Data:";
    CefPostData::ElementVector elements;
    postData->GetElements(elements);
    for (const auto& element : elements) appendElement(out, element);
  }
  return out;
}

std::string requestDumpPage(CefRefPtr<CefRequest> request) {
  // Escaping the finished dump once covers URL, headers and posted bytes alike. Quotes stay as
  // they are because the text stands in an element, not an attribute.
  return kPageStart + escapeMarkup(dumpRequest(request), false) + kPageEnd;
}
