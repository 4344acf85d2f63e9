// What a document asks of whoever hosts it (the engine's frame). Every call comes on
// the renderer thread, from inside the document's own work (parsing, scripts, input),
// and may run scripts again before it returns.
#pragma once

#include <string>

namespace yrq {
namespace page {

class Document;
class Node;

struct Resource {
  std::string bytes;
  std::wstring mime_type;
  int status = 0;
};

struct ScriptError {
  std::wstring message;
  std::wstring source;  // script URL
  int line = 0;
  std::wstring stack;
};

enum class DialogKind { Alert, Confirm, Prompt };

class PageHost {
 public:
  virtual ~PageHost() = default;

  virtual void OnTitleChanged(Document& doc, const std::wstring& title) {}
  virtual void OnConsoleMessage(Document& doc, const std::wstring& message, const std::wstring& source, int line) {}
  virtual void OnUncaughtException(Document& doc, const ScriptError& error) {}

  // Sub-resources (<script src>, <link rel=stylesheet>, <img src>) and iframe pages.
  // Answers false when the address cannot be loaded. Blocks the renderer thread.
  virtual bool Fetch(Document& doc, const std::wstring& url, Resource* out) { return false; }

  // An <iframe> element was inserted; the host may make a frame and attach its
  // document to element.child_document.
  virtual void OnChildFrame(Document& parent, Node& iframe) {}
  // An <iframe> element left the tree (its frame goes with it).
  virtual void OnChildFrameRemoved(Document& parent, Node& iframe) {}

  // window.open and links with target=_blank.
  virtual void OnOpenPopup(Document& doc, const std::wstring& url, const std::wstring& target,
                           const std::wstring& features) {}
  virtual void OnCloseRequested(Document& doc) {}
  // location changes, link clicks in the same frame, reload (url empty, reload true).
  virtual void OnNavigate(Document& doc, const std::wstring& url, bool reload) {}
  virtual void OnHistory(Document& doc, int delta) {}

  // Answers for confirm (true = OK) and prompt (true = OK, text in *input).
  virtual bool OnDialog(Document& doc, DialogKind kind, const std::wstring& message, const std::wstring& default_text,
                        std::wstring* input) {
    return false;
  }

  virtual std::wstring GetCookie(Document& doc) { return std::wstring(); }
  virtual void SetCookie(Document& doc, const std::wstring& cookie) {}

  // node is null when the focus left every element.
  virtual void OnFocusChanged(Document& doc, Node* node) {}

  // The document's pixels changed.
  virtual void OnInvalidate(Document& doc) {}

  // A timer was added, from any script (the host's own evaluations too): the host makes
  // sure its timers get run.
  virtual void OnTimerAdded(Document& doc) {}
};

}  // namespace page
}  // namespace yrq
