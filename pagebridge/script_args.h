#pragma once
// Reading script arguments and sending requests for the page object. Renderer thread.
// A missing argument reads as 0, false or an empty text; a present one goes through the
// engine's typed getter whatever its script type.
#include <string>

#include "ipc/wire/instruct.h"
#include "ipc/wire/wide.h"
#include "yrq_browser.h"
#include "yrq_v8.h"

namespace pagebridge {

int intArg(const CefV8ValueList& arguments, size_t i);
bool boolArg(const CefV8ValueList& arguments, size_t i);
zolv::wstring16 textArg(const CefV8ValueList& arguments, size_t i);
std::string utf8Arg(const CefV8ValueList& arguments, size_t i);

// Two-way call through the page call engine; the renderer thread waits here. The reply
// when the host answered with success, else empty.
zolv::InstructPtr callHost(CefRefPtr<CefBrowser> browser, zolv::Instruct* request);
// One-way: nothing is sent for a browser the host has closed.
void postToHost(CefRefPtr<CefBrowser> browser, zolv::Instruct* request);

// Value 0 of a successful reply as text / int; false without a reply or a value.
bool replyText(const zolv::InstructPtr& reply, zolv::wstring16* text);
bool replyInt(const zolv::InstructPtr& reply, int* value);

}  // namespace pagebridge
