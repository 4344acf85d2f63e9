// How the engine's frames give their script environments to the binding API.
// Renderer thread only.
#pragma once

#include "yrq_browser.h"
#include "yrq_frame.h"
#include "yrq_task.h"
#include "yrq_v8.h"

namespace yrq {
namespace page {
class ScriptEnv;
}

namespace v8 {

// Makes the context object of a frame's environment. The frame keeps it and calls
// ReleaseContext when the environment goes; values of the context become invalid then.
CefRefPtr<CefV8Context> CreateContext(page::ScriptEnv* env, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
void ReleaseContext(CefRefPtr<CefV8Context> context);

// The context of an environment, or null.
CefRefPtr<CefV8Context> ContextOf(page::ScriptEnv* env);

// Runs the code of every registered extension in the context.
void RunExtensions(CefRefPtr<CefV8Context> context);

// The exception object for an uncaught page error.
CefRefPtr<CefV8Exception> MakeException(const std::wstring& message, const std::wstring& source, int line);

}  // namespace v8
}  // namespace yrq
