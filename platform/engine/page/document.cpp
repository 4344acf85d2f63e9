/*
 * Turns the HTML of one frame into a node tree, runs its scripts and then answers paint, hit-test,
 * input, focus and timer calls. Load parses first and then works through style sheets, images and
 * scripts in document order. TreeChanged only marks the layout stale; Layout rebuilds paint_order_
 * when painting or hit testing next needs it. Mouse input is hit-tested down through child frames
 * and goes to the script environment of the document that owns the node found, while keys follow
 * the focus. Where an event has a default action here, a false result from its handlers stops it.
 */
#include "document.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <functional>

#include "html_parser.h"
#include "layout.h"
#include "page_clock.h"
#include "url_util.h"

namespace yrq {
namespace page {
namespace {

// Maps one wchar_t at a time, so the length never changes.
std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

// Visits a node before its children, so matches come out in document order, n itself included.
// Appends to out without clearing it.
void CollectTag(Node* n, const wchar_t* tag, std::vector<Node*>* out) {
  if (n->Is(tag)) out->push_back(n);
  for (const auto& c : n->children()) CollectTag(c.get(), tag, out);
}

// The nearest ancestor-or-self that carries the attribute.
const Node* Carrier(const Node* n, const std::wstring& name) {
  // A null n falls straight through to null, which QueryAttribute relies on when the point hit no
  // node.
  for (; n; n = n->parent()) {
    if (n->IsElement() && n->HasAttribute(name)) return n;
  }
  return nullptr;
}

}  // namespace

Document::Document(PageHost* host, std::wstring url, std::wstring frame_name)
    : host_(host), url_(std::move(url)), frame_name_(std::move(frame_name)) {
  // The root exists from the start, so head(), body() and the parser need no check for it. It is
  // the first node made and so has id 1.
  root_ = MakeNode(Node::Kind::Element);
  root_->set_tag(L"html");
  script_ = std::make_unique<ScriptEnv>(this);
}

Document::~Document() {
  // The heap goes first: finalizers must not see a half-destroyed tree.
  script_.reset();
}

// Ownership goes to the caller, while nodes_ keeps a plain pointer that nothing here removes. A
// node taken out of the tree must therefore be parked with AddDetached, not freed, or FindNode
// would hand out a dead pointer.
std::unique_ptr<Node> Document::MakeNode(Node::Kind kind) {
  auto n = std::make_unique<Node>(kind, next_id_++);
  nodes_[n->id()] = n.get();
  return n;
}

Node* Document::AddDetached(std::unique_ptr<Node> node) {
  if (!node) return nullptr;
  // Growing the vector moves only the owning pointers, so the Node's address stays the same and
  // the returned pointer remains good.
  detached_.push_back(std::move(node));
  return detached_.back().get();
}

std::unique_ptr<Node> Document::TakeDetached(Node* node) {
  for (auto it = detached_.begin(); it != detached_.end(); ++it) {
    if (it->get() == node) {
      // Ownership is moved out before the erase, which would otherwise destroy the node.
      std::unique_ptr<Node> out = std::move(*it);
      detached_.erase(it);
      return out;
    }
  }
  return nullptr;
}

bool Document::IsDetached(const Node* node) const {
  for (const auto& n : detached_) {
    if (n.get() == node) return true;
  }
  return false;
}

Node* Document::FindNode(int id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second;
}

// Looks at the root's direct children only. Null until the tree has such an element, so callers
// must check.
Node* Document::head() const {
  for (const auto& c : root_->children()) {
    if (c->Is(L"head")) return c.get();
  }
  return nullptr;
}

Node* Document::body() const {
  for (const auto& c : root_->children()) {
    if (c->Is(L"body")) return c.get();
  }
  return nullptr;
}

namespace {
// Depth first, so with duplicate ids the first in document order wins. The comparison is
// case-sensitive.
Node* FindById(Node* n, const std::wstring& id) {
  if (n->IsElement() && n->HasAttribute(L"id") && n->GetAttribute(L"id") == id) return n;
  for (const auto& c : n->children()) {
    if (Node* f = FindById(c.get(), id)) return f;
  }
  return nullptr;
}
}  // namespace

// Searches the attached tree only; a detached node can still be found by number through FindNode.
// The empty check keeps an element with an empty id attribute from matching.
Node* Document::GetElementById(const std::wstring& id) const {
  return id.empty() ? nullptr : FindById(root_.get(), id);
}

void Document::SetTitle(const std::wstring& title) {
  if (title == title_) return;
  // Stored before the host is told, so a host that reads title() in the callback gets the new one.
  title_ = title;
  if (host_) host_->OnTitleChanged(*this, title_);
}

// Asks for a repaint but leaves the layout valid. Changes that can move boxes must go through
// TreeChanged instead.
void Document::Invalidate() {
  needs_paint_ = true;
  if (host_) host_->OnInvalidate(*this);
}

void Document::TreeChanged() {
  layout_dirty_ = true;
  Invalidate();
}

void Document::AddStyleSheet(const std::wstring& css) {
  auto sheet = std::make_unique<StyleSheet>();
  sheet->Parse(css);
  // Order matters: Layout hands the sheets over in the order they were added.
  sheets_.push_back(std::move(sheet));
  TreeChanged();
}

bool Document::Execute(const std::wstring& code, const std::wstring& url, int line) {
  ScriptError e;
  // An empty url stands for the document's own. A failure is reported here, so callers need not
  // report it again.
  if (script_->Evaluate(code, url.empty() ? url_ : url, line, false, &e)) return true;
  script_->ReportUncaught(e);
  return false;
}

void Document::Load(const std::string& utf8_html) {
  // While this is set, NodeInserted does not announce iframes; after loading, the host collects
  // them itself through FrameElements.
  loading_ = true;
  ParseDocument(DecodeUtf8(utf8_html), root_.get(), [this](Node::Kind k) { return MakeNode(k); });
  layout_dirty_ = true;
  std::vector<Node*> titles;
  CollectTag(root_.get(), L"title", &titles);
  if (!titles.empty()) {
    std::wstring t = titles[0]->TextContent();
    // Trims the first title only. With two spaces, "Hi", a space and a newline, b is 2 and e is 3,
    // so substr(2, 2) gives "Hi". All-blank text gives npos and an empty title.
    size_t b = t.find_first_not_of(L" \t\r\n"), e = t.find_last_not_of(L" \t\r\n");
    SetTitle(b == std::wstring::npos ? L"" : t.substr(b, e - b + 1));
  }
  LoadResources();
  loading_ = false;
}

void Document::LoadResources() {
  // Document order; a script sees the tree as parsed and the style sheets before it.
  std::vector<Node*> work;
  // The list is complete before anything runs, because a script may change child lists that a live
  // walk would still be iterating over. Elements that scripts add are not in it; NodeInserted
  // deals with those.
  std::function<void(Node*)> walk = [&](Node* n) {
    if (n->Is(L"script") || n->Is(L"style") || n->Is(L"link") || n->Is(L"img")) work.push_back(n);
    for (const auto& c : n->children()) walk(c.get());
  };
  walk(root_.get());
  for (Node* n : work) {
    if (n->Is(L"style")) {
      AddStyleSheet(n->TextContent());
    } else if (n->Is(L"link")) {
      // The whole rel value must match, apart from case, so a list such as "alternate stylesheet"
      // is skipped.
      if (Lower(n->GetAttribute(L"rel")) != L"stylesheet" || !n->HasAttribute(L"href")) continue;
      Resource r;
      if (host_ && host_->Fetch(*this, ResolveUrl(url_, n->GetAttribute(L"href")), &r)) {
        AddStyleSheet(DecodeUtf8(r.bytes));
      }
    } else if (n->Is(L"img")) {
      Resource r;
      // The fetched bytes are not used here; the call only lets the host see the request.
      if (n->HasAttribute(L"src") && host_) host_->Fetch(*this, ResolveUrl(url_, n->GetAttribute(L"src")), &r);
    } else {
      RunScriptElement(n);
    }
  }
}

void Document::RunScriptElement(Node* script) {
  std::wstring type = Lower(script->GetAttribute(L"type"));
  // A missing or empty type counts as JavaScript. Other types, such as application/json, mark the
  // element as data and are not run. A module runs like a plain script.
  if (!type.empty() && type != L"text/javascript" && type != L"application/javascript" && type != L"module" &&
      type != L"text/ecmascript") {
    return;
  }
  // With a src the inline text is ignored, even when the fetch fails. The resolved address also
  // becomes the script's url for error reports.
  if (script->HasAttribute(L"src")) {
    std::wstring src = ResolveUrl(url_, script->GetAttribute(L"src"));
    Resource r;
    if (host_ && host_->Fetch(*this, src, &r)) Execute(DecodeUtf8(r.bytes), src, 1);
    return;
  }
  int line = 1;
  // Starts from the line of the script's text in the page, so that error positions refer to the
  // HTML source and not to the script alone.
  if (!script->children().empty()) line = std::max(1, script->children()[0]->source_line);
  Execute(script->TextContent(), url_, line);
}

// Both lists are gathered before any callback, since callbacks may change the subtree. Frames are
// announced before scripts run, so an inserted script comes after the host has heard of its
// sibling frames. This does not mark the layout stale; the caller does that with TreeChanged.
void Document::NodeInserted(Node* node, bool run_scripts) {
  std::vector<Node*> frames, scripts;
  CollectTag(node, L"iframe", &frames);
  if (run_scripts) CollectTag(node, L"script", &scripts);
  if (!loading_ && host_) {
    for (Node* f : frames) host_->OnChildFrame(*this, *f);
  }
  for (Node* s : scripts) RunScriptElement(s);
}

void Document::NodeRemoving(Node* node) {
  // Drops what points into the subtree about to go. Focus is cleared through Focus so that blur
  // events and the host's notice go out; hover and press are just forgotten, without events.
  auto within = [node](Node* n) { return n && (n == node || node->IsAncestorOf(n)); };
  std::vector<Node*> frames;
  CollectTag(node, L"iframe", &frames);
  if (host_) {
    for (Node* f : frames) host_->OnChildFrameRemoved(*this, *f);
  }
  if (within(focused_)) Focus(nullptr);
  if (within(hovered_)) hovered_ = nullptr;
  if (within(pressed_)) pressed_ = nullptr;
}

void Document::RemoveChildren(Node* node) {
  while (!node->children().empty()) {
    Node* last = node->children().back().get();
    // Runs before the child is unlinked, while its place in the tree is still intact. Children go
    // from last to first, so A, B, C are parked as C, B, A.
    NodeRemoving(last);
    AddDetached(node->RemoveChild(last));
  }
}

std::vector<Node*> Document::FrameElements() const {
  std::vector<Node*> out;
  CollectTag(root_.get(), L"iframe", &out);
  return out;
}

std::vector<Document*> Document::ChildDocuments() const {
  std::vector<Document*> out;
  for (Node* f : FrameElements()) {
    // A frame for which the host has set no document yet is left out. Only direct children are
    // listed; deeper ones are reached by recursion.
    if (f->child_document) out.push_back(f->child_document);
  }
  return out;
}

void Document::FireContentLoaded() { script_->DispatchWindowEvent("DOMContentLoaded", "{}"); }

void Document::FireLoad() {
  // Set before the event, so code run by a load handler already finds loaded() true.
  loaded_ = true;
  script_->DispatchWindowEvent("load", "{}");
}

// ---- layout and paint ----

void Document::SetViewport(int width, int height) {
  // Painting and hit testing call this each time, so without the early return every call would
  // force a new layout.
  if (width == vw_ && height == vh_) return;
  vw_ = width;
  vh_ = height;
  layout_dirty_ = true;
  needs_paint_ = true;
}

void Document::Layout() {
  if (!layout_dirty_) return;
  std::vector<const StyleSheet*> sheets;
  for (const auto& s : sheets_) sheets.push_back(s.get());
  // The result holds plain node pointers from the current tree, so whoever changes the tree must
  // call TreeChanged before the next paint or hit test.
  paint_order_ = LayoutDocument(root_.get(), sheets, vw_, vh_);
  layout_dirty_ = false;
}

void Document::Paint(uint32_t* pixels, int width, int height, bool transparent) {
  SetViewport(width, height);
  // Widened to size_t before multiplying: 50000 x 50000 is 2.5 billion pixels, more than an int
  // holds.
  std::fill(pixels, pixels + static_cast<size_t>(width) * height, transparent ? 0u : 0xFFFFFFFFu);
  Surface s{pixels, width, height, Rect{0, 0, width, height}};
  PaintInto(s, 0, 0, width, height);
}

void Document::PaintInto(Surface& surface, int x, int y, int width, int height) {
  SetViewport(width, height);
  Layout();
  // The root's background, or else the body's, paints the whole canvas.
  Node* canvas = root_.get();
  // Both flags are set again on each paint, because an earlier paint may have cleared one. The
  // element that supplies the canvas colour has its flag cleared below, as a translucent
  // background painted twice would come out too dense.
  canvas->paints_background = true;
  if (Node* b = body()) b->paints_background = true;
  if (canvas->style.background.IsTransparent() && body()) canvas = body();
  if (canvas->rendered && !canvas->style.background.IsTransparent()) {
    canvas->paints_background = false;
    Rect old = surface.clip;
    FillBox(surface, Rect{x, y, width, height}, canvas->style.background);
    // Nodes are painted with the caller's clip, whatever the fill did to it.
    surface.clip = old;
  }
  PaintNodes(paint_order_, surface, focused_, x, y);
  needs_paint_ = false;
}

// ---- hit testing ----

void Document::HitChain(int x, int y, std::vector<Hit>* chain) {
  Layout();
  // Pushed even when no node was hit, so the chain is never empty and HitTest can take back().
  // Each entry keeps the point in its own document's coordinates.
  Hit hit{this, HitTestNodes(paint_order_, x, y), x, y};
  chain->push_back(hit);
  Node* n = hit.node;
  if (n && n->Is(L"iframe") && n->child_document) {
    // With the box at x 100, width 300, border 2 and padding 3, the inset is 5 and the inner area
    // starts at 105 with width 290. A point at x 120 becomes 15 in the child. Points on the border
    // or padding stay with the iframe element.
    int inset = n->style.border + n->style.padding;
    Rect inner{n->box.x + inset, n->box.y + inset, n->box.width - 2 * inset, n->box.height - 2 * inset};
    if (inner.Contains(x, y)) {
      // The child must be laid out at the size it is shown in before it is searched.
      n->child_document->SetViewport(inner.width, inner.height);
      size_t before = chain->size();
      n->child_document->HitChain(x - inner.x, y - inner.y, chain);
      // If the child found nothing, its entries are dropped and the iframe element itself is the
      // innermost hit.
      if (!chain->back().node) chain->resize(before);
    }
  }
}

Document::Hit Document::HitTest(int x, int y) {
  std::vector<Hit> chain;
  HitChain(x, y, &chain);
  return chain.back();
}

std::wstring Document::QueryAttribute(int x, int y, const std::wstring& name) {
  if (name.empty()) return std::wstring();
  std::wstring key = Lower(name);
  std::vector<Hit> chain;
  HitChain(x, y, &chain);
  // Innermost document first, then outward through the frames that hold it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // Presence decides, not content: an inner element with an empty title hides the title of an
    // outer one.
    if (const Node* c = Carrier(it->node, key)) return c->GetAttribute(key);
  }
  return std::wstring();
}

std::wstring Document::TooltipAt(int x, int y) { return QueryAttribute(x, y, L"title"); }

std::wstring Document::CursorAt(int x, int y) {
  Hit hit = HitTest(x, y);
  if (!hit.node) return std::wstring();
  std::wstring c = hit.node->style.cursor;
  if (c.empty() || c == L"auto") return hit.node->IsEditable() ? L"text" : L"default";
  return c;
}

// ---- input ----

std::string Document::MouseInit(const Hit& hit, int button, int detail, int modifiers, int related) const {
  // The DOM orders its bits left, right, middle, unlike the engine's. Left and right held together
  // are 16 + 64 = 80 in modifiers and give 3 here.
  int buttons =
      (modifiers & kLeftMouse ? 1 : 0) | (modifiers & kRightMouse ? 2 : 0) | (modifiers & kMiddleMouse ? 4 : 0);
  char buf[400];
  // Client, page and screen positions are all the same point in the hit document; no scroll or
  // window offset is added. A negative related id becomes null.
  snprintf(buf, sizeof buf,
           "{\"clientX\":%d,\"clientY\":%d,\"pageX\":%d,\"pageY\":%d,\"screenX\":%d,\"screenY\":%d,"
           "\"offsetX\":%d,\"offsetY\":%d,\"button\":%d,\"buttons\":%d,\"detail\":%d,\"shiftKey\":%s,"
           "\"ctrlKey\":%s,\"altKey\":%s,\"relatedTarget\":%s}",
           hit.x, hit.y, hit.x, hit.y, hit.x, hit.y, hit.node ? hit.x - hit.node->box.x : 0,
           hit.node ? hit.y - hit.node->box.y : 0, button, buttons, detail, modifiers & kShift ? "true" : "false",
           modifiers & kControl ? "true" : "false", modifiers & kAlt ? "true" : "false",
           related >= 0 ? std::to_string(related).c_str() : "null");
  return buf;
}

void Document::MouseEvent(const Hit& hit, const char* type, int button, int detail, int modifiers, int related) {
  if (!hit.node) return;
  hit.document->script().DispatchEvent(hit.node->id(), type, MouseInit(hit, button, detail, modifiers, related));
}

void Document::MouseMove(int x, int y, bool leave, int modifiers) {
  // Leaving is treated as a move onto no node, so the old node gets its mouseout and nothing is
  // entered.
  Hit hit = leave ? Hit{this, nullptr, x, y} : HitTest(x, y);
  Node* now = hit.node;
  Node* before = hovered_;
  if (now != before) {
    // The old node may belong to a child frame; it is only touched when still reachable.
    bool reachable = false;
    Document* owner = nullptr;
    // Compares pointer values only, so before is not dereferenced until some document's node map
    // is found to hold it.
    std::function<void(Document*)> find = [&](Document* d) {
      if (reachable) return;
      for (const auto& kv : d->nodes_) {
        if (kv.second == before) {
          reachable = true;
          owner = d;
          return;
        }
      }
      for (Document* c : d->ChildDocuments()) find(c);
    };
    if (before) find(this);
    if (reachable && owner) {
      Hit old{owner, before, x, y};
      // Ids are unique only within one document, the root being 1 in each, so relatedTarget is
      // given only when both nodes share a document.
      MouseEvent(old, "mouseout", 0, 0, modifiers, owner == hit.document && now ? now->id() : -1);
      MouseEvent(old, "mouseleave", 0, 0, modifiers);
    }
    hovered_ = now;
    if (now) {
      MouseEvent(hit, "mouseover", 0, 0, modifiers, owner == hit.document && before ? before->id() : -1);
      MouseEvent(hit, "mouseenter", 0, 0, modifiers);
    }
  }
  if (now) MouseEvent(hit, "mousemove", 0, 0, modifiers);
}

bool Document::MouseClick(int x, int y, MouseButton button, bool up, int click_count, int modifiers) {
  Hit hit = HitTest(x, y);
  if (!hit.node) return true;
  int b = static_cast<int>(button);
  Document* doc = hit.document;
  if (!up) {
    pressed_ = hit.node;
    bool go_on =
        doc->script().DispatchEvent(hit.node->id(), "mousedown", MouseInit(hit, b, click_count, modifiers, -1));
    if (go_on && button == MouseButton::Left) {
      // The nearest focusable ancestor takes the focus; if there is none, f ends up null and the
      // focus is cleared.
      Node* f = hit.node;
      while (f && !f->IsFocusable()) f = f->parent();
      doc->Focus(f);
      if (doc != this) Focus(nullptr);
    }
    return go_on;
  }
  MouseEvent(hit, "mouseup", b, click_count, modifiers);
  pressed_ = nullptr;
  if (button == MouseButton::Left) {
    // The order is mouseup, click, dblclick, then the default action. Only the result of click
    // decides whether a link is followed.
    bool go_on = doc->script().DispatchEvent(hit.node->id(), "click", MouseInit(hit, b, click_count, modifiers, -1));
    if (click_count == 2) MouseEvent(hit, "dblclick", b, click_count, modifiers);
    // Called on the hit document, so a link inside a child frame resolves against that frame's
    // address and navigates that frame.
    if (go_on) doc->Activate(hit.node, modifiers);
    return go_on;
  }
  if (button == MouseButton::Right)
    return doc->script().DispatchEvent(hit.node->id(), "contextmenu", MouseInit(hit, b, click_count, modifiers, -1));
  MouseEvent(hit, "auxclick", b, click_count, modifiers);
  return true;
}

void Document::Activate(Node* target, int modifiers) {
  // Climbs from the hit node, so a click on bold text inside a link still finds the link. An
  // anchor without href is passed over.
  Node* a = target;
  while (a && !(a->Is(L"a") && a->HasAttribute(L"href"))) a = a->parent();
  if (!a || !host_) return;
  std::wstring href = a->GetAttribute(L"href");
  // The prefix is 11 characters long, so "JavaScript:go()" runs "go()". A shorter href is no
  // problem, as substr stops at the end.
  if (Lower(href.substr(0, 11)) == L"javascript:") {
    Execute(href.substr(11), url_, 1);
    return;
  }
  std::wstring url = ResolveUrl(url_, href);
  std::wstring target_name = a->GetAttribute(L"target");
  if (Lower(target_name) == L"_blank" || (modifiers & kShift)) {
    host_->OnOpenPopup(*this, url, target_name, L"");
  } else {
    host_->OnNavigate(*this, url, false);
  }
}

void Document::MouseWheel(int x, int y, int dx, int dy, int modifiers) {
  Hit hit = HitTest(x, y);
  if (!hit.node) return;
  std::string init = MouseInit(hit, 0, 0, modifiers, -1);
  // Removes the closing brace so the wheel fields can join the same JSON object; the format below
  // closes it again. A dy of 120 gives deltaY -120 and wheelDelta 120.
  init.pop_back();
  char buf[160];
  // The engine's deltas are positive upwards; the DOM's deltaY is positive downwards.
  snprintf(buf, sizeof buf, ",\"deltaX\":%d,\"deltaY\":%d,\"wheelDelta\":%d,\"wheelDeltaX\":%d,\"wheelDeltaY\":%d}",
           -dx, -dy, dy, dx, dy);
  init += buf;
  hit.document->script().DispatchEvent(hit.node->id(), "wheel", init);
  hit.document->script().DispatchEvent(hit.node->id(), "mousewheel", init);
}

bool Document::Key(KeyKind kind, int key_code, wchar_t character, int modifiers) {
  Document* doc = this;
  // Follows the focus down through nested iframes to the document that should get the key. Without
  // a focused node there, its body is the target.
  while (doc->focused_ && doc->focused_->Is(L"iframe") && doc->focused_->child_document) {
    doc = doc->focused_->child_document;
  }
  Node* target = doc->focused_ ? doc->focused_ : doc->body();
  if (!target) return true;
  char buf[240];
  const char* mods_fmt = "\"shiftKey\":%s,\"ctrlKey\":%s,\"altKey\":%s";
  char mods[96];
  snprintf(mods, sizeof mods, mods_fmt, modifiers & kShift ? "true" : "false", modifiers & kControl ? "true" : "false",
           modifiers & kAlt ? "true" : "false");
  if (kind == KeyKind::Char) {
    snprintf(buf, sizeof buf, "{\"charCode\":%d,\"keyCode\":%d,\"which\":%d,%s}", character, character, character,
             mods);
    bool go_on = doc->script().DispatchEvent(target->id(), "keypress", buf);
    // Control characters insert nothing; Enter becomes a newline, except in an input element. So
    // Tab (9) is dropped and a space (32) goes in.
    if (go_on && target->IsEditable() && (character >= 32 || (character == 13 && !target->Is(L"input")))) {
      wchar_t ch = character == 13 ? L'\n' : character;
      if (target->Is(L"input") || target->Is(L"textarea")) {
        target->set_value(target->value() + ch);
      } else {
        // Made by doc, not by this, so that the node's id is registered in the document whose tree
        // it joins.
        auto t = doc->MakeNode(Node::Kind::Text);
        t->set_text(std::wstring(1, ch));
        target->AppendChild(std::move(t));
      }
      // Comes before the input event, so a layout asked for by a handler already takes the new
      // text into account.
      doc->TreeChanged();
      doc->script().DispatchEvent(target->id(), "input", "{}");
    }
    return go_on;
  }
  snprintf(buf, sizeof buf, "{\"keyCode\":%d,\"which\":%d,%s}", key_code, key_code, mods);
  // RawKeyDown and KeyDown both become keydown.
  bool up = kind == KeyKind::KeyUp;
  bool go_on = doc->script().DispatchEvent(target->id(), up ? "keyup" : "keydown", buf);
  const int kBackspace = 8;
  if (!up && go_on && key_code == kBackspace && target->IsEditable()) {
    if (target->Is(L"input") || target->Is(L"textarea")) {
      std::wstring v = target->value();
      if (!v.empty()) {
        v.pop_back();
        target->set_value(v);
      }
    } else {
      // The text of all descendants is flattened, shortened by one and put back as a single text
      // node. Two text nodes "a" and "bc" become one "ab", and the old nodes are parked as
      // detached.
      std::wstring v = target->TextContent();
      if (!v.empty()) {
        v.pop_back();
        doc->RemoveChildren(target);
        auto t = doc->MakeNode(Node::Kind::Text);
        t->set_text(v);
        target->AppendChild(std::move(t));
      }
    }
    doc->TreeChanged();
    doc->script().DispatchEvent(target->id(), "input", "{}");
  }
  return go_on;
}

void Document::SetWindowFocus(bool focused) {
  if (focused == window_focus_) return;
  window_focus_ = focused;
  script_->DispatchWindowEvent(focused ? "focus" : "blur", "{}");
}

void Document::CaptureLost() { pressed_ = nullptr; }

void Document::Focus(Node* node) {
  if (node == focused_) return;
  Node* old = focused_;
  // Changed before any event goes out, so a blur handler sees the new state and may itself call
  // Focus.
  focused_ = node;
  if (old) {
    script_->DispatchEvent(old->id(), "blur", "{}");
    script_->DispatchEvent(old->id(), "focusout", "{}");
  }
  // A blur handler may have moved the focus on; that inner call has then sent its own focus
  // events, and node must not get any.
  if (node && focused_ == node) {
    script_->DispatchEvent(node->id(), "focus", "{}");
    script_->DispatchEvent(node->id(), "focusin", "{}");
  }
  if (host_) host_->OnFocusChanged(*this, focused_);
  Invalidate();
}

// ---- timers ----

int Document::AddTimer(int delay_ms, bool repeat) {
  // A negative delay counts as 0.
  uint32_t delay = static_cast<uint32_t>(std::max(0, delay_ms));
  if (repeat && delay == 0) delay = 1;  // an interval of 0 would never let the loop rest
  int id = next_timer_++;
  timers_.push_back(Timer{id, TimerClockMs() + delay, delay, repeat});
  // Told after the timer is stored, so a host that asks NextTimerDelay now has it counted.
  if (host_) host_->OnTimerAdded(*this);
  return id;
}

void Document::ClearTimer(int id) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }),
                timers_.end());
}

void Document::RunTimers() {
  // One pass over what is due now; timers added while firing wait for the next pass.
  uint32_t now = TimerClockMs();
  // Holds ids rather than pointers or positions, because callbacks may add or clear timers and so
  // shift the vector.
  std::vector<int> due;
  for (const Timer& t : timers_) {
    // The signed difference stays right when the 32-bit clock wraps. With due at 0x10 and now at
    // 0xFFFFFFF8 it is -24, so not due yet; a plain comparison would fire it early. This holds
    // while the two are less than 2^31 ms apart.
    if (static_cast<int32_t>(now - t.due) >= 0) due.push_back(t.id);
  }
  std::sort(due.begin(), due.end(), [this](int a, int b) {
    auto find = [this](int id) {
      for (const Timer& t : timers_)
        if (t.id == id) return t.due;
      return 0u;
    };
    int32_t d = static_cast<int32_t>(find(a) - find(b));
    // Earliest first, and equal times by id, which is the order of creation. Dues 100 (id 3), 100
    // (id 1) and 90 (id 5) fire as 5, 1, 3.
    return d != 0 ? d < 0 : a < b;
  });
  for (int id : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) continue;  // cleared by an earlier callback
    if (it->repeat) {
      // Set again before firing, so the callback can still clear it. Counting from the present
      // means a late pass does not catch up: an interval of 10 that is 35 ms late fires once.
      it->due = TimerClockMs() + it->interval;
    } else {
      // Gone before its callback runs, so NextTimerDelay no longer counts it.
      timers_.erase(it);
    }
    script_->FireTimer(id);
  }
}

int Document::NextTimerDelay() const {
  if (timers_.empty()) return -1;
  uint32_t now = TimerClockMs();
  int32_t best = INT32_MAX;
  for (const Timer& t : timers_) best = std::min(best, static_cast<int32_t>(t.due - now));
  // An overdue timer gives a negative difference, which becomes 0 so as not to be taken for the -1
  // of no timers. Child frames are not included.
  return std::max<int32_t>(0, best);
}

}  // namespace page
}  // namespace yrq
