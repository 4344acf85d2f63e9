#pragma once
// The library's own context-menu item and the request-dump page of ClientHandler.
#include <string>

#include "yrq_request.h"

// The paste-and-visit item on an editable element whose "data-nc" is "inputUrl" (views
// only). The library performs no command itself: the host's onContextMenuCommand does.
constexpr int kCommandPasteAndVisit = 26508;
extern const wchar_t kPasteAndVisitLabel[];
// The "data-nc" value of the address field that gets the item.
extern const wchar_t kInputUrlMark[];

// Addresses under this prefix may name the request-dump page.
extern const char requestDumpPrefix[];

// The resource name of a test address: its path without the leading slash, made of ASCII
// letters, digits, '_' and '.'; ".html" added when it has no dot; only "html" and "png"
// after the first dot. Empty when the address names none.
std::string parseTestUrl(const std::string& url);

// The request as text: "URL: ", "\nMethod: ", then "\nHeaders:" with one "\n\t<name>:
// <value>" line each, then "\nPost Data:" with one "\n\tBytes: " or "\n\tFile: " line per
// element. UTF-8, no line feed at the end. Post-data bytes are copied as they are.
std::string dumpRequest(CefRefPtr<CefRequest> request);

// The whole page: the escaped dump inside <pre> on a white body.
std::string requestDumpPage(CefRefPtr<CefRequest> request);
