// The engine frame's document, made from the page model: it builds the frame's script
// context, reports the page-side callbacks, runs the page's timers on the renderer
// thread, and passes the host's input in as DOM events. Renderer thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "document.h"
#include "page_document.h"
#include "page_side.h"

namespace yrq {

class FrameDocument : public PageDocument, public page::PageHost {
 public:
  FrameDocument(PageFrame* frame, const CefString& url);
  ~FrameDocument() override;

  // Builds the context (OnContextCreated), parses and runs the page, asks for its
  // child frames.
  void Start(const std::string& mime, const std::vector<uint8_t>& body);

  page::Document* model() { return doc_.get(); }
  // The iframe element that shows child frame `id` (null when none).
  page::Node* FrameElement(int64 id);

  // PageDocument
  CefString title() override { return doc_ ? CefString(doc_->title()) : CefString(); }
  void paint(uint8_t* bgra, int width, int height, bool transparent) override;
  CefRefPtr<CefV8Context> context() override { return context_; }
  void executeScript(const CefString& code, const CefString& url, int line) override;
  bool mouseClick(int x, int y, uint32 modifiers, int button, bool up, int count) override;
  void mouseMove(int x, int y, uint32 modifiers, bool leave) override;
  void mouseWheel(int x, int y, uint32 modifiers, int dx, int dy) override;
  bool key(const CefKeyEvent& event) override;
  void focus(bool focused) override;
  void captureLost() override;
  CefString attributeAt(int x, int y, const CefString& name) override;
  bool editableAt(int x, int y) override;
  void release() override;

  // page::PageHost
  void OnTitleChanged(page::Document& doc, const std::wstring& title) override;
  void OnConsoleMessage(page::Document& doc, const std::wstring& message, const std::wstring& source,
                        int line) override;
  void OnUncaughtException(page::Document& doc, const page::ScriptError& error) override;
  bool Fetch(page::Document& doc, const std::wstring& url, page::Resource* out) override;
  bool OnDialog(page::Document& doc, page::DialogKind kind, const std::wstring& message,
                const std::wstring& default_text, std::wstring* input) override;
  std::wstring GetCookie(page::Document& doc) override;
  void SetCookie(page::Document& doc, const std::wstring& cookie) override;
  void OnChildFrame(page::Document& parent, page::Node& iframe) override;
  void OnChildFrameRemoved(page::Document& parent, page::Node& iframe) override;
  void OnOpenPopup(page::Document& doc, const std::wstring& url, const std::wstring& target,
                   const std::wstring& features) override;
  void OnCloseRequested(page::Document& doc) override;
  void OnNavigate(page::Document& doc, const std::wstring& url, bool reload) override;
  void OnHistory(page::Document& doc, int delta) override;
  void OnFocusChanged(page::Document& doc, page::Node* node) override;
  void OnInvalidate(page::Document& doc) override;
  void OnTimerAdded(page::Document& doc) override;

 private:
  // Timers run from renderer tasks that look at the page clock again at least every
  // kTimerSliceMs, so that a scaled clock changes how soon they fire.
  void ScheduleTimers();
  void RunTimers();
  void AfterInput();
  void AttachToParent(bool attach);

  PageFrame* frame_;  // owns this document
  CefRefPtr<PageFrame> frame_ref_;
  CefRefPtr<CefBrowser> browser_;
  std::unique_ptr<page::Document> doc_;
  CefRefPtr<CefV8Context> context_;
  std::map<int64, page::Node*> child_frames_;  // iframe elements by child frame id
  std::shared_ptr<bool> alive_;
  bool timer_task_pending_ = false;
  bool starting_ = false;  // the engine reports the loaded title itself
  std::wstring tooltip_;
  int cursor_ = -1;
  int last_x_ = -1, last_y_ = -1;
};

}  // namespace yrq
