#include "frame_document.h"

#include <algorithm>

#include "dom_node.h"
#include "engine.h"
#include "page_apis.h"
#include "page_requests.h"
#include "html_parser.h"
#include "text_renderer.h"
#include "url_util.h"
#include "v8_bridge.h"
#include "v8_internal.h"
#include "yrq_request.h"
#include "yrq_task.h"

namespace yrq {
namespace {

// Longest wait of one timer task, in ms. Only one task is pending at a time, so a shorter timer
// added meanwhile is noticed when the current slice ends.
const int kTimerSliceMs = 10;

struct CursorName {
  const wchar_t* css;
  cef_cursor_type_t type;
};
const CursorName kCursors[] = {
    {L"default", CT_POINTER},
    {L"auto", CT_POINTER},
    {L"pointer", CT_HAND},
    {L"text", CT_IBEAM},
    {L"crosshair", CT_CROSS},
    {L"wait", CT_WAIT},
    {L"help", CT_HELP},
    {L"move", CT_MOVE},
    {L"e-resize", CT_EASTRESIZE},
    {L"n-resize", CT_NORTHRESIZE},
    {L"ne-resize", CT_NORTHEASTRESIZE},
    {L"nw-resize", CT_NORTHWESTRESIZE},
    {L"s-resize", CT_SOUTHRESIZE},
    {L"se-resize", CT_SOUTHEASTRESIZE},
    {L"sw-resize", CT_SOUTHWESTRESIZE},
    {L"w-resize", CT_WESTRESIZE},
    {L"ns-resize", CT_NORTHSOUTHRESIZE},
    {L"ew-resize", CT_EASTWESTRESIZE},
};

// Compares the whole string, case included; an empty or unlisted value gives the arrow.
cef_cursor_type_t CursorType(const std::wstring& css) {
  for (const auto& c : kCursors) {
    if (css == c.css) return c.type;
  }
  return CT_POINTER;
}

// A missing type is taken as HTML. The substring test also accepts application/xhtml+xml and
// text/xml, while text/plain fails it and Start shows that body as preformatted text.
bool IsHtml(const std::string& mime) {
  return mime.empty() || mime.find("html") != std::string::npos || mime.find("xml") != std::string::npos;
}

std::string EscapeText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

FrameDocument* ModelOf(PageFrame* frame) { return frame ? dynamic_cast<FrameDocument*>(frame->document()) : nullptr; }

}  // namespace

FrameDocument::FrameDocument(PageFrame* frame, const CefString& url)
    : frame_(frame), frame_ref_(frame), browser_(frame->GetBrowser()), alive_(std::make_shared<bool>(true)) {
  doc_ = std::make_unique<page::Document>(this, url.ToWString(), frame->GetName().ToWString());
}

FrameDocument::~FrameDocument() { release(); }

void FrameDocument::Start(const std::string& mime, const std::vector<uint8_t>& body) {
  context_ = v8::CreateContext(&doc_->script(), browser_, frame_ref_.get());
  // Entered first: the handler may make script values in the new context.
  starting_ = true;
  context_->Enter();
  // The page APIs, the handler's own bindings and the extensions must all be in place before Load,
  // because Load already runs the page's scripts.
  installPageApis(context_);
  CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
  if (rph) rph->OnContextCreated(browser_, frame_ref_.get(), context_);
  v8::RunExtensions(context_);
  std::string text(body.begin(), body.end());
  if (!IsHtml(mime)) text = "<pre>" + EscapeText(text) + "</pre>";
  AttachToParent(true);
  doc_->Load(text);
  doc_->FireContentLoaded();
  // An iframe that got its frame while the page was loading is skipped inside OnChildFrame, so
  // going over all of them is harmless.
  for (page::Node* iframe : doc_->FrameElements()) OnChildFrame(*doc_, *iframe);
  doc_->FireLoad();
  context_->Exit();
  starting_ = false;
  ScheduleTimers();
}

page::Node* FrameDocument::FrameElement(int64 id) {
  auto it = child_frames_.find(id);
  return it == child_frames_.end() ? nullptr : it->second;
}

// Sets or clears the raw child_document pointer on the parent's iframe element. The parent looks
// the element up by frame id, so its child_frames_ entry must exist before the child starts. The
// main frame returns at once.
void FrameDocument::AttachToParent(bool attach) {
  if (!frame_ || frame_->IsMain() || !frame_->browser()) return;
  CefRefPtr<CefFrame> parent = frame_->browser()->GetFrame(frame_->parentId());
  FrameDocument* owner = ModelOf(static_cast<PageFrame*>(parent.get()));
  if (!owner) return;
  if (page::Node* element = owner->FrameElement(frame_->GetIdentifier())) {
    element->child_document = attach ? doc_.get() : nullptr;
  }
}

void FrameDocument::release() {
  // The destructor calls this as well; after an earlier release doc_ is null and nothing is done
  // twice.
  if (!doc_) return;
  *alive_ = false;
  // The parent's element holds a raw pointer to doc_, so it has to be cleared before doc_ is
  // destroyed.
  AttachToParent(false);
  // The child frames go with this document: their documents and contexts first.
  std::map<int64, page::Node*> children;
  // Emptying the member first keeps the loop on a local map: a child that detaches itself while
  // being removed looks its element up here, finds nothing and cannot disturb the iteration.
  children.swap(child_frames_);
  for (auto& kv : children) {
    kv.second->child_document = nullptr;
    if (frame_ && frame_->browser()) frame_->browser()->removeChildFrame(kv.first);
  }
  if (context_) {
    CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
    // The handler is told while the context and the document behind it still exist.
    if (rph) rph->OnContextReleased(browser_, frame_ref_.get(), context_);
    v8::ReleaseContext(context_);
    context_ = nullptr;
  }
  // Last, because the context was created on this document's script environment and the child
  // elements cleared above are its nodes.
  doc_.reset();
}

void FrameDocument::paint(uint8_t* bgra, int width, int height, bool transparent) {
  if (!doc_) return;
  doc_->Paint(reinterpret_cast<uint32_t*>(bgra), width, height, transparent);
}

void FrameDocument::executeScript(const CefString& code, const CefString& url, int line) {
  if (!doc_) return;
  context_->Enter();
  doc_->Execute(code.ToWString(), url.ToWString(), std::max(1, line));
  context_->Exit();
  ScheduleTimers();
}

void FrameDocument::AfterInput() {
  ScheduleTimers();
  // A handler may have released the document, so doc_ is tested again. A negative last_x_ means
  // the mouse has left, or no position is known.
  if (doc_ && last_x_ >= 0) {
    // What is under the mouse may have changed with the page.
    std::wstring tip = doc_->TooltipAt(last_x_, last_y_);
    // The browser hears only of changes; without the comparison each timer slice would repeat the
    // same tooltip.
    if (tip != tooltip_ && browser_) {
      tooltip_ = tip;
      static_cast<PageBrowser*>(browser_.get())->notifyTooltip(tip);
    }
    int cursor = CursorType(doc_->CursorAt(last_x_, last_y_));
    if (cursor != cursor_ && browser_) {
      cursor_ = cursor;
      static_cast<PageBrowser*>(browser_.get())->notifyCursor(cursor);
    }
  }
}

bool FrameDocument::mouseClick(int x, int y, uint32 modifiers, int button, bool up, int count) {
  if (!doc_) return true;
  context_->Enter();
  // The casts are unchecked, so button must follow page::MouseButton: 0 left, 1 middle, 2 right.
  // The result is false when the page prevented the default.
  bool go_on = doc_->MouseClick(x, y, static_cast<page::MouseButton>(button), up, count, static_cast<int>(modifiers));
  // A handler can lead to release, which sets context_ to null and leaves nothing to exit here.
  if (context_) context_->Exit();
  AfterInput();
  return go_on;
}

void FrameDocument::mouseMove(int x, int y, uint32 modifiers, bool leave) {
  if (!doc_) return;
  // Stored before the handlers run, so that AfterInput tests the new position. On leave, -1
  // switches its tooltip and cursor lookup off.
  last_x_ = leave ? -1 : x;
  last_y_ = leave ? -1 : y;
  context_->Enter();
  doc_->MouseMove(x, y, leave, static_cast<int>(modifiers));
  if (context_) context_->Exit();
  // AfterInput skips the lookup once the mouse has left, so the tooltip still showing must be
  // cleared here.
  if (leave && !tooltip_.empty() && browser_) {
    tooltip_.clear();
    static_cast<PageBrowser*>(browser_.get())->notifyTooltip(CefString());
  }
  AfterInput();
}

void FrameDocument::mouseWheel(int x, int y, uint32 modifiers, int dx, int dy) {
  if (!doc_) return;
  context_->Enter();
  doc_->MouseWheel(x, y, dx, dy, static_cast<int>(modifiers));
  if (context_) context_->Exit();
  AfterInput();
}

bool FrameDocument::key(const CefKeyEvent& e) {
  if (!doc_) return true;
  context_->Enter();
  // Without a character the key code stands in: character 0 with key code 13 passes 13 on.
  wchar_t ch = e.character ? e.character : static_cast<wchar_t>(e.windows_key_code);
  bool go_on = doc_->Key(static_cast<page::KeyKind>(e.type), e.windows_key_code, ch, static_cast<int>(e.modifiers));
  if (context_) context_->Exit();
  AfterInput();
  return go_on;
}

void FrameDocument::focus(bool focused) {
  if (!doc_) return;
  context_->Enter();
  doc_->SetWindowFocus(focused);
  if (context_) context_->Exit();
  AfterInput();
}

void FrameDocument::captureLost() {
  if (doc_) doc_->CaptureLost();
}

CefString FrameDocument::attributeAt(int x, int y, const CefString& name) {
  return doc_ ? doc_->QueryAttribute(x, y, name.ToWString()) : std::wstring();
}

bool FrameDocument::editableAt(int x, int y) {
  if (!doc_) return false;
  page::Document::Hit hit = doc_->HitTest(x, y);
  // The hit can lie in a child frame's document, since HitTest descends into frames; node is null
  // when nothing was hit.
  return hit.node && hit.node->IsEditable();
}

// ---- timers ----

void FrameDocument::ScheduleTimers() {
  if (!doc_ || timer_task_pending_) return;
  int delay = doc_->NextTimerDelay();
  // -1 means that no timer is set, so the chain of tasks stops until one is added.
  if (delay < 0) return;
  timer_task_pending_ = true;
  std::shared_ptr<bool> alive = alive_;
  FrameDocument* self = this;
  // The task may outlive this object. It holds its own reference to the flag and tests it before
  // touching self. With a delay of 250 it wakes after 10 ms, finds nothing due and is posted again
  // through RunTimers and AfterInput; with a delay of 3 it wakes after 3 ms.
  CefPostDelayedTask(TID_RENDERER, CefCreateClosureTask([alive, self] {
                       if (!*alive) return;
                       self->timer_task_pending_ = false;
                       self->RunTimers();
                     }),
                     std::min(delay, kTimerSliceMs));
}

// Timers set by a script that no input or load started (a host's Eval) are run too; the
// schedule is a posted task, so this never runs script from inside the adding one. While
// the page starts, the end of its start schedules them, as before.
void FrameDocument::OnTimerAdded(page::Document&) {
  if (!starting_) ScheduleTimers();
}

void FrameDocument::RunTimers() {
  if (!doc_) return;
  // A timer's script can release this document, so local references keep the context and the flag
  // usable afterwards; members are touched again only if the flag is still true.
  CefRefPtr<CefV8Context> keep = context_;
  std::shared_ptr<bool> alive = alive_;
  keep->Enter();
  doc_->RunTimers();
  keep->Exit();
  if (*alive) AfterInput();
}

// ---- what the page asks of the engine ----

void FrameDocument::OnTitleChanged(page::Document&, const std::wstring& title) {
  if (!starting_ && frame_ && frame_->IsMain() && browser_)
    static_cast<PageBrowser*>(browser_.get())->notifyTitle(title);
}

void FrameDocument::OnConsoleMessage(page::Document&, const std::wstring& message, const std::wstring& source,
                                     int line) {
  if (browser_) static_cast<PageBrowser*>(browser_.get())->notifyConsole(message, source, line);
}

void FrameDocument::OnUncaughtException(page::Document&, const page::ScriptError& error) {
  CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
  if (!rph || !context_) return;
  rph->OnUncaughtException(browser_, frame_ref_.get(), context_,
                           v8::MakeException(error.message, error.source, error.line), CefV8StackTrace::GetCurrent(10));
}

bool FrameDocument::Fetch(page::Document&, const std::wstring& url, page::Resource* out) {
  if (!frame_ || !frame_->browser()) return false;
  std::vector<uint8_t> body;
  std::string mime;
  int status = 0;
  // On failure out is left untouched; it is filled only once the fetch has succeeded.
  if (!frame_->browser()->fetch(frame_->GetIdentifier(), url, &mime, &status, &body)) return false;
  out->bytes.assign(body.begin(), body.end());
  out->mime_type = CefString(mime).ToWString();
  out->status = status;
  return true;
}

void FrameDocument::OnChildFrame(page::Document& parent, page::Node& iframe) {
  if (!frame_ || !frame_->browser()) return;
  for (auto& kv : child_frames_) {
    if (kv.second == &iframe) return;  // already has its frame
  }
  CefRefPtr<PageFrame> child = frame_->browser()->addChildFrame(frame_->GetIdentifier(), iframe.GetAttribute(L"name"));
  if (!child) return;
  // Recorded before the navigation is requested, because the child's document finds its iframe
  // element through this map when it attaches.
  child_frames_[child->GetIdentifier()] = &iframe;
  std::wstring src = iframe.GetAttribute(L"src");
  std::wstring url = src.empty() ? std::wstring(L"about:blank") : page::ResolveUrl(parent.url(), src);
  frame_->browser()->requestNavigate(child->GetIdentifier(), url);
}

void FrameDocument::OnChildFrameRemoved(page::Document&, page::Node& iframe) {
  for (auto it = child_frames_.begin(); it != child_frames_.end(); ++it) {
    if (it->second != &iframe) continue;
    // The id is copied because erase invalidates the iterator. The entry goes before the frame
    // does, so a lookup during the removal no longer finds the element, and the return keeps the
    // loop from using the dead iterator.
    int64 id = it->first;
    iframe.child_document = nullptr;
    child_frames_.erase(it);
    if (frame_ && frame_->browser()) frame_->browser()->removeChildFrame(id);
    return;
  }
}

void FrameDocument::OnOpenPopup(page::Document&, const std::wstring& url, const std::wstring& target,
                                const std::wstring& features) {
  // The host decides (OnBeforePopup on its IO thread) and makes the popup browser.
  if (!frame_ || !frame_->browser()) return;
  std::wstring resolved = page::ResolveUrl(doc_ ? doc_->url() : std::wstring(), url);
  frame_->browser()->pageRequest(frame_->GetIdentifier(), kPagePopup, resolved, target, features, nullptr);
}

bool FrameDocument::OnDialog(page::Document&, page::DialogKind kind, const std::wstring& message,
                             const std::wstring& default_text, std::wstring* input) {
  if (!frame_ || !frame_->browser()) return false;
  CefString text;
  bool ok = frame_->browser()->pageRequest(frame_->GetIdentifier(), kPageDialog,
                                           std::to_wstring(static_cast<int>(kind)), message, default_text, &text);
  // When the dialog is refused or cancelled the caller's string stays as it was; input may be null
  // for dialogs that return no text.
  if (ok && input) *input = text.ToWString();
  return ok;
}

std::wstring FrameDocument::GetCookie(page::Document& doc) {
  if (!frame_ || !frame_->browser()) return std::wstring();
  CefString text;
  frame_->browser()->pageRequest(frame_->GetIdentifier(), kPageCookieGet, doc.url(), CefString(), CefString(), &text);
  return text.ToWString();
}

void FrameDocument::SetCookie(page::Document& doc, const std::wstring& cookie) {
  if (!frame_ || !frame_->browser()) return;
  frame_->browser()->pageRequest(frame_->GetIdentifier(), kPageCookieSet, doc.url(), cookie, CefString(), nullptr);
}

void FrameDocument::OnCloseRequested(page::Document&) {
  if (frame_ && frame_->browser()) frame_->browser()->requestClose();
}

void FrameDocument::OnNavigate(page::Document&, const std::wstring& url, bool reload) {
  if (!frame_ || !frame_->browser()) return;
  std::wstring resolved = page::ResolveUrl(doc_ ? doc_->url() : std::wstring(), url);
  CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
  if (rph) {
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(resolved);
    if (rph->OnBeforeNavigation(browser_, frame_ref_.get(), request,
                                reload ? NAVIGATION_RELOAD : NAVIGATION_LINK_CLICKED, false)) {
      return;
    }
  }
  if (reload && frame_->IsMain())
    frame_->browser()->Reload();
  else
    frame_->browser()->requestNavigate(frame_->GetIdentifier(), resolved);
}

void FrameDocument::OnHistory(page::Document&, int delta) {
  if (!frame_ || !frame_->browser()) return;
  if (delta < 0)
    frame_->browser()->GoBack();
  else if (delta > 0)
    frame_->browser()->GoForward();
}

void FrameDocument::OnFocusChanged(page::Document&, page::Node* node) {
  CefRefPtr<CefRenderProcessHandler> rph = renderProcessHandler();
  if (rph) rph->OnFocusedNodeChanged(browser_, frame_ref_.get(), v8::MakeDOMNode(node));
  // node is null when focus is cleared, which reports that nothing editable has focus.
  if (frame_ && frame_->browser()) frame_->browser()->notifyEditableFocus(node && node->IsEditable());
}

void FrameDocument::OnInvalidate(page::Document&) {
  if (frame_ && frame_->browser()) frame_->browser()->schedulePaint();
}

// Start runs to its end before the return, so the page's scripts and its load event have already
// run when the caller receives the document.
std::unique_ptr<PageDocument> createPageDocument(PageFrame* frame, const CefString& url, const std::string& mime,
                                                 const std::vector<uint8_t>& body) {
  auto doc = std::make_unique<FrameDocument>(frame, url);
  FrameDocument* raw = doc.get();
  // The frame holds the document from here on; scripts may already look for it.
  raw->Start(mime, body);
  return doc;
}

void releasePageThreadState() {
  v8::releaseThreadState();
  page::ReleaseTextThreadState();
}

}  // namespace yrq
