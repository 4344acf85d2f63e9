#include "script_env.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "document.h"
#include "duktape.h"
#include "html_parser.h"
#include "page_clock.h"

namespace yrq {
namespace page {

// JavaScript source that must evaluate to a function taking the natives object and the global
// object and returning the hooks object; InstallGlobals relies on that shape.
extern const char kScriptPrelude[];

namespace {

const char kEnvKey[] =
    "\xff"
    "env";
const char kHooksKey[] =
    "\xff"
    "hooks";
const char kRefsKey[] =
    "\xff"
    "refs";

// Duktape does not allow a fatal handler to return, so this ends the process. InstallGlobals also
// calls it when the prelude fails, since no hook could run after that.
void Fatal(void*, const char* msg) {
  fprintf(stderr, "script engine fatal error: %s\n", msg ? msg : "");
  fflush(stderr);
  abort();
}

ScriptEnv* Env(duk_context* ctx) { return ScriptEnv::From(ctx); }
Document* Doc(duk_context* ctx) { return Env(ctx)->document(); }

// Converts the argument slot itself to a string, as ToWide does. A missing argument arrives as
// undefined and so reads as the text "undefined", not as an empty string.
std::wstring Arg(duk_context* ctx, duk_idx_t i) { return Env(ctx)->ToWide(i); }
void PushW(duk_context* ctx, const std::wstring& s) { Env(ctx)->PushWide(s); }

// Ids stand in for pointers on the script side, so each call looks its node up again. Anything but
// a number gives null, and callers have to handle that.
Node* NodeArg(duk_context* ctx, duk_idx_t i) {
  if (!duk_is_number(ctx, i)) return nullptr;
  return Doc(ctx)->FindNode(duk_get_int(ctx, i));
}
Node* ElementArg(duk_context* ctx, duk_idx_t i) {
  Node* n = NodeArg(ctx, i);
  return n && n->IsElement() ? n : nullptr;
}
// The script side sees -1 where C++ has no node.
void PushId(duk_context* ctx, const Node* n) { duk_push_int(ctx, n ? n->id() : -1); }

// ---- tree ----
duk_ret_t NTag(duk_context* ctx) {
  Node* n = NodeArg(ctx, 0);
  if (!n) return 0;
  PushW(ctx, n->IsText() ? L"#text" : n->tag());
  return 1;
}
duk_ret_t NParent(duk_context* ctx) {
  Node* n = NodeArg(ctx, 0);
  PushId(ctx, n ? n->parent() : nullptr);
  return 1;
}
duk_ret_t NChildren(duk_context* ctx) {
  Node* n = NodeArg(ctx, 0);
  bool elements = duk_to_boolean(ctx, 1);
  duk_idx_t arr = duk_push_array(ctx);
  if (!n) return 1;
  duk_uarridx_t k = 0;
  for (const auto& c : n->children()) {
    if (elements && !c->IsElement()) continue;
    duk_push_int(ctx, c->id());
    duk_put_prop_index(ctx, arr, k++);
  }
  return 1;
}
void Descend(duk_context* ctx, duk_idx_t arr, duk_uarridx_t* k, const Node* n) {
  for (const auto& c : n->children()) {
    duk_push_int(ctx, c->id());
    duk_put_prop_index(ctx, arr, (*k)++);
    Descend(ctx, arr, k, c.get());
  }
}
duk_ret_t NDescendants(duk_context* ctx) {
  Node* n = NodeArg(ctx, 0);
  duk_idx_t arr = duk_push_array(ctx);
  duk_uarridx_t k = 0;
  if (n) Descend(ctx, arr, &k, n);
  return 1;
}
duk_ret_t NById(duk_context* ctx) {
  PushId(ctx, Doc(ctx)->GetElementById(Arg(ctx, 0)));
  return 1;
}
duk_ret_t NRootId(duk_context* ctx) {
  PushId(ctx, Doc(ctx)->root());
  return 1;
}
duk_ret_t NBodyId(duk_context* ctx) {
  PushId(ctx, Doc(ctx)->body());
  return 1;
}
duk_ret_t NHeadId(duk_context* ctx) {
  PushId(ctx, Doc(ctx)->head());
  return 1;
}
duk_ret_t NActiveId(duk_context* ctx) {
  PushId(ctx, Doc(ctx)->focused());
  return 1;
}
duk_ret_t NGetAttr(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  std::wstring name = Arg(ctx, 1);
  if (!n || !n->HasAttribute(name)) {
    duk_push_null(ctx);
  } else {
    PushW(ctx, n->GetAttribute(name));
  }
  return 1;
}
duk_ret_t NSetAttr(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  if (!n) return 0;
  std::wstring name = Arg(ctx, 1), value = Arg(ctx, 2);
  n->SetAttribute(name, value);
  if (name == L"value" && (n->Is(L"input") || n->Is(L"textarea"))) n->set_value(value);
  Doc(ctx)->TreeChanged();
  if (n->Is(L"iframe") && name == L"src") Doc(ctx)->NodeInserted(n);
  return 0;
}
duk_ret_t NRemoveAttr(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  if (n && n->RemoveAttribute(Arg(ctx, 1))) Doc(ctx)->TreeChanged();
  return 0;
}
duk_ret_t NText(duk_context* ctx) {
  Node* n = NodeArg(ctx, 0);
  PushW(ctx, n ? (n->Is(L"textarea") || n->Is(L"input") ? n->value() : n->TextContent()) : L"");
  return 1;
}
duk_ret_t NSetText(duk_context* ctx);
duk_ret_t NSetHtml(duk_context* ctx);

std::wstring Escape(const std::wstring& s, bool attr) {
  std::wstring out;
  for (wchar_t c : s) {
    if (c == L'&')
      out += L"&amp;";
    else if (c == L'<')
      out += L"&lt;";
    else if (c == L'>')
      out += L"&gt;";
    else if (attr && c == L'"')
      out += L"&quot;";
    else
      out += c;
  }
  return out;
}
void Serialize(const Node* n, std::wstring* out) {
  for (const auto& c : n->children()) {
    if (c->IsText()) {
      bool raw = n->Is(L"script") || n->Is(L"style");
      *out += raw ? c->text() : Escape(c->text(), false);
      continue;
    }
    *out += L"<" + c->tag();
    for (const auto& a : c->attributes()) *out += L" " + a.first + L"=\"" + Escape(a.second, true) + L"\"";
    *out += L">";
    Serialize(c.get(), out);
    static const wchar_t* const kVoid[] = {L"br", L"img", L"input", L"link", L"meta", L"hr"};
    bool is_void = false;
    for (const wchar_t* v : kVoid) is_void = is_void || c->tag() == v;
    if (!is_void) *out += L"</" + c->tag() + L">";
  }
}
duk_ret_t NHtml(duk_context* ctx) {
  Node* n = NodeArg(ctx, 0);
  std::wstring out;
  if (n) Serialize(n, &out);
  PushW(ctx, out);
  return 1;
}
duk_ret_t NValue(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  PushW(ctx, n ? n->value() : L"");
  return 1;
}
duk_ret_t NSetValue(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  if (!n) return 0;
  n->set_value(Arg(ctx, 1));
  Doc(ctx)->TreeChanged();
  return 0;
}

// For "  a b " the first kept index is 2 and the last is 4, so three characters remain. Blank or
// empty input gives an empty string.
std::wstring Trim(const std::wstring& s) {
  size_t b = s.find_first_not_of(L" \t\r\n"), e = s.find_last_not_of(L" \t\r\n");
  return b == std::wstring::npos ? std::wstring() : s.substr(b, e - b + 1);
}
duk_ret_t NStyle(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  std::wstring name = Arg(ctx, 1), out;
  if (n) {
    for (const auto& d : ParseDeclarations(n->GetAttribute(L"style"))) {
      // No early exit: a later declaration of the same property overrides an earlier one, as in
      // CSS. Only the inline style is consulted, not style sheets.
      if (d.first == name) out = d.second;
    }
  }
  PushW(ctx, out);
  return 1;
}
// Rebuilds the whole style attribute. The new value takes the place of the first declaration with
// that name and further ones are dropped; an unknown name is appended, and an empty value removes
// the property. Setting color to green on color: red, width: 5px, color: blue gives "color: green;
// width: 5px;".
duk_ret_t NSetStyle(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  if (!n) return 0;
  std::wstring name = Trim(Arg(ctx, 1)), value = Trim(Arg(ctx, 2)), text;
  bool done = false;
  for (const auto& d : ParseDeclarations(n->GetAttribute(L"style"))) {
    if (d.first == name) {
      if (!value.empty() && !done) text += name + L": " + value + L"; ";
      done = true;
    } else {
      text += d.first + L": " + d.second + L"; ";
    }
  }
  if (!done && !value.empty()) text += name + L": " + value + L"; ";
  n->SetAttribute(L"style", Trim(text));
  Doc(ctx)->TreeChanged();
  return 0;
}
duk_ret_t NFocus(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  if (n && n->IsFocusable()) Doc(ctx)->Focus(n);
  return 0;
}
duk_ret_t NBlur(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  // Only the node that holds the focus may clear it; blurring another element must not take the
  // focus away from its owner.
  if (n && Doc(ctx)->focused() == n) Doc(ctx)->Focus(nullptr);
  return 0;
}
duk_ret_t NHasFocus(duk_context* ctx) {
  duk_push_boolean(ctx, Doc(ctx)->has_window_focus());
  return 1;
}
duk_ret_t NCreate(duk_context* ctx);
duk_ret_t NCreateText(duk_context* ctx);
duk_ret_t NAppend(duk_context* ctx);
duk_ret_t NRemove(duk_context* ctx);
duk_ret_t NInsertBefore(duk_context* ctx);

duk_ret_t NRect(duk_context* ctx) {
  Node* n = NodeArg(ctx, 0);
  Document* d = Doc(ctx);
  // Boxes are valid only after layout, and a script may have changed the tree just before asking.
  // A null or unrendered node answers four zeros.
  d->Layout();
  duk_idx_t arr = duk_push_array(ctx);
  Rect r = n && n->rendered ? n->box : Rect{};
  int v[4] = {r.x, r.y, r.width, r.height};
  for (int i = 0; i < 4; ++i) {
    duk_push_int(ctx, v[i]);
    duk_put_prop_index(ctx, arr, i);
  }
  return 1;
}
duk_ret_t NElementAt(duk_context* ctx) {
  Document::Hit hit = Doc(ctx)->HitTest(duk_to_int(ctx, 0), duk_to_int(ctx, 1));
  // The hit may lie in a child document, whose ids mean nothing in this one, so such a point
  // answers -1.
  PushId(ctx, hit.document == Doc(ctx) ? hit.node : nullptr);
  return 1;
}

// ---- document and window ----
duk_ret_t NTitle(duk_context* ctx) {
  PushW(ctx, Doc(ctx)->title());
  return 1;
}
duk_ret_t NSetTitle(duk_context* ctx) {
  Doc(ctx)->SetTitle(Arg(ctx, 0));
  return 0;
}
duk_ret_t NCookie(duk_context* ctx) {
  Document* d = Doc(ctx);
  PushW(ctx, d->host() ? d->host()->GetCookie(*d) : L"");
  return 1;
}
duk_ret_t NSetCookie(duk_context* ctx) {
  Document* d = Doc(ctx);
  if (d->host()) d->host()->SetCookie(*d, Arg(ctx, 0));
  return 0;
}
duk_ret_t NUrl(duk_context* ctx) {
  PushW(ctx, Doc(ctx)->url());
  return 1;
}
duk_ret_t NFrameName(duk_context* ctx) {
  PushW(ctx, Doc(ctx)->frame_name());
  return 1;
}
duk_ret_t NReadyState(duk_context* ctx) {
  duk_push_string(ctx, Doc(ctx)->loaded() ? "complete" : "loading");
  return 1;
}
duk_ret_t NNavigate(duk_context* ctx) {
  Document* d = Doc(ctx);
  if (d->host()) d->host()->OnNavigate(*d, Arg(ctx, 0), false);
  return 0;
}
duk_ret_t NReload(duk_context* ctx) {
  Document* d = Doc(ctx);
  if (d->host()) d->host()->OnNavigate(*d, d->url(), true);
  return 0;
}
duk_ret_t NHistory(duk_context* ctx) {
  Document* d = Doc(ctx);
  if (d->host()) d->host()->OnHistory(*d, duk_to_int(ctx, 0));
  return 0;
}
duk_ret_t NHistoryLength(duk_context* ctx) {
  duk_push_int(ctx, 1);
  return 1;
}
duk_ret_t NOpen(duk_context* ctx) {
  Document* d = Doc(ctx);
  if (d->host()) d->host()->OnOpenPopup(*d, Arg(ctx, 0), Arg(ctx, 1), Arg(ctx, 2));
  return 0;
}
duk_ret_t NClose(duk_context* ctx) {
  Document* d = Doc(ctx);
  if (d->host()) d->host()->OnCloseRequested(*d);
  return 0;
}
duk_ret_t NDialog(duk_context* ctx) {
  Document* d = Doc(ctx);
  DialogKind kind = static_cast<DialogKind>(duk_to_int(ctx, 0));
  std::wstring input = Arg(ctx, 2);
  bool ok = d->host() && d->host()->OnDialog(*d, kind, Arg(ctx, 1), Arg(ctx, 2), &input);
  if (kind == DialogKind::Alert) return 0;
  if (kind == DialogKind::Confirm) {
    duk_push_boolean(ctx, ok);
  } else if (ok) {
    PushW(ctx, input);
  } else {
    duk_push_null(ctx);
  }
  return 1;
}
duk_ret_t NConsole(duk_context* ctx) {
  Document* d = Doc(ctx);
  std::wstring text;
  duk_idx_t n = duk_get_top(ctx);
  for (duk_idx_t i = 0; i < n; ++i) {
    if (i) text += L' ';
    duk_dup(ctx, i);
    text += Env(ctx)->ToWide(-1);
    duk_pop(ctx);
  }
  // The caller's position: -1 is this native, -2 the script that called it.
  std::wstring source;
  int line = 0;
  duk_inspect_callstack_entry(ctx, -2);
  if (duk_is_object(ctx, -1)) {
    line = duk_get_prop_string(ctx, -1, "lineNumber") ? duk_to_int(ctx, -1) : 0;
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, -1, "function") && duk_get_prop_string(ctx, -1, "fileName")) {
      source = Env(ctx)->ToWide(-1);
    }
    duk_pop_2(ctx);
  }
  duk_pop(ctx);
  if (d->host()) d->host()->OnConsoleMessage(*d, text, source, line);
  return 0;
}
duk_ret_t NAddTimer(duk_context* ctx) {
  duk_push_int(ctx, Doc(ctx)->AddTimer(duk_to_int(ctx, 0), duk_to_boolean(ctx, 1)));
  return 1;
}
duk_ret_t NClearTimer(duk_context* ctx) {
  Doc(ctx)->ClearTimer(duk_to_int(ctx, 0));
  return 0;
}
duk_ret_t NPerfNow(duk_context* ctx) {
  static const double start = MonotonicMs();
  duk_push_number(ctx, MonotonicMs() - start);
  return 1;
}
duk_ret_t NViewport(duk_context* ctx) {
  duk_idx_t arr = duk_push_array(ctx);
  duk_push_int(ctx, Doc(ctx)->viewport_width());
  duk_put_prop_index(ctx, arr, 0);
  duk_push_int(ctx, Doc(ctx)->viewport_height());
  duk_put_prop_index(ctx, arr, 1);
  return 1;
}
duk_ret_t NScreen(duk_context* ctx) {
  duk_idx_t arr = duk_push_array(ctx);
  duk_push_int(ctx, GetSystemMetrics(SM_CXSCREEN));
  duk_put_prop_index(ctx, arr, 0);
  duk_push_int(ctx, GetSystemMetrics(SM_CYSCREEN));
  duk_put_prop_index(ctx, arr, 1);
  return 1;
}
duk_ret_t NReportError(duk_context* ctx) {
  duk_dup(ctx, 0);
  ScriptError e;
  Env(ctx)->TakeError(&e);
  Env(ctx)->ReportUncaught(e);
  return 0;
}

// One row of the table below. nargs fixes the stack size a native sees: Duktape drops extra
// arguments and fills missing ones with undefined, so natives can read their slots without
// checking the count.
struct NativeDef {
  const char* name;
  duk_c_function fn;
  duk_idx_t nargs;
};

}  // namespace

// Tree edits that need the document's node store.
namespace {
duk_ret_t NSetText(duk_context* ctx) {
  Node* n = NodeArg(ctx, 0);
  if (!n) return 0;
  Document* d = Doc(ctx);
  std::wstring text = Arg(ctx, 1);
  if (n->IsText()) {
    n->set_text(text);
  } else if (n->Is(L"textarea") || n->Is(L"input")) {
    n->set_value(text);
  } else {
    d->RemoveChildren(n);
    auto t = d->MakeNode(Node::Kind::Text);
    t->set_text(text);
    n->AppendChild(std::move(t));
  }
  d->TreeChanged();
  return 0;
}
duk_ret_t NSetHtml(duk_context* ctx) {
  Node* n = ElementArg(ctx, 0);
  if (!n) return 0;
  Document* d = Doc(ctx);
  d->RemoveChildren(n);
  ParseFragment(Arg(ctx, 1), n, [d](Node::Kind k) { return d->MakeNode(k); });
  d->TreeChanged();
  for (const auto& c : n->children()) d->NodeInserted(c.get());
  return 0;
}
// A new node out of the tree: an element named by the argument, or a text.
duk_ret_t CreateNode(duk_context* ctx, Node::Kind kind) {
  Document* d = Doc(ctx);
  auto n = d->MakeNode(kind);
  if (kind == Node::Kind::Element)
    n->set_tag(Arg(ctx, 0));
  else
    n->set_text(Arg(ctx, 0));
  PushId(ctx, d->AddDetached(std::move(n)));
  return 1;
}
duk_ret_t NCreate(duk_context* ctx) { return CreateNode(ctx, Node::Kind::Element); }
duk_ret_t NCreateText(duk_context* ctx) { return CreateNode(ctx, Node::Kind::Text); }
duk_ret_t Insert(duk_context* ctx, Node* parent, Node* child, Node* before) {
  Document* d = Doc(ctx);
  if (!parent || !child || parent == child || child->IsAncestorOf(parent) || parent->IsText()) {
    return duk_error(ctx, DUK_ERR_TYPE_ERROR, "the node cannot be inserted here");
  }
  // Nothing with a destructor may be live when duk_error unwinds.
  if (!child->parent() && !d->IsDetached(child)) return duk_error(ctx, DUK_ERR_TYPE_ERROR, "unknown node");
  if (child->parent()) d->NodeRemoving(child);
  std::unique_ptr<Node> owned = child->parent() ? child->parent()->RemoveChild(child) : d->TakeDetached(child);
  Node* added = parent->InsertBefore(std::move(owned), before);
  d->TreeChanged();
  d->NodeInserted(added);
  return 0;
}
duk_ret_t NAppend(duk_context* ctx) { return Insert(ctx, NodeArg(ctx, 0), NodeArg(ctx, 1), nullptr); }
duk_ret_t NInsertBefore(duk_context* ctx) { return Insert(ctx, NodeArg(ctx, 0), NodeArg(ctx, 1), NodeArg(ctx, 2)); }
duk_ret_t NRemove(duk_context* ctx) {
  Node* parent = NodeArg(ctx, 0);
  Node* child = NodeArg(ctx, 1);
  if (!parent || !child || child->parent() != parent) {
    return duk_error(ctx, DUK_ERR_TYPE_ERROR, "the node is not a child of this node");
  }
  Document* d = Doc(ctx);
  d->NodeRemoving(child);
  d->AddDetached(parent->RemoveChild(child));
  d->TreeChanged();
  return 0;
}

const NativeDef kNatives[] = {
    {"tag", NTag, 1},
    {"parent", NParent, 1},
    {"children", NChildren, 2},
    {"descendants", NDescendants, 1},
    {"byId", NById, 1},
    {"rootId", NRootId, 0},
    {"bodyId", NBodyId, 0},
    {"headId", NHeadId, 0},
    {"activeId", NActiveId, 0},
    {"getAttr", NGetAttr, 2},
    {"setAttr", NSetAttr, 3},
    {"removeAttr", NRemoveAttr, 2},
    {"text", NText, 1},
    {"setText", NSetText, 2},
    {"html", NHtml, 1},
    {"setHtml", NSetHtml, 2},
    {"value", NValue, 1},
    {"setValue", NSetValue, 2},
    {"style", NStyle, 2},
    {"setStyle", NSetStyle, 3},
    {"focus", NFocus, 1},
    {"blur", NBlur, 1},
    {"hasFocus", NHasFocus, 0},
    {"create", NCreate, 1},
    {"createText", NCreateText, 1},
    {"append", NAppend, 2},
    {"remove", NRemove, 2},
    {"insertBefore", NInsertBefore, 3},
    {"rect", NRect, 1},
    {"elementAt", NElementAt, 2},
    {"title", NTitle, 0},
    {"setTitle", NSetTitle, 1},
    {"cookie", NCookie, 0},
    {"setCookie", NSetCookie, 1},
    {"url", NUrl, 0},
    {"frameName", NFrameName, 0},
    {"readyState", NReadyState, 0},
    {"navigate", NNavigate, 1},
    {"reload", NReload, 0},
    {"history", NHistory, 1},
    {"historyLength", NHistoryLength, 0},
    {"open", NOpen, 3},
    {"close", NClose, 0},
    {"dialog", NDialog, 3},
    {"addTimer", NAddTimer, 2},
    {"clearTimer", NClearTimer, 1},
    {"perfNow", NPerfNow, 0},
    {"viewport", NViewport, 0},
    {"screen", NScreen, 0},
    {"reportError", NReportError, 1},
};
}  // namespace

// The stash entries come before InstallGlobals: natives find their ScriptEnv through the env key,
// and Retain expects the refs table to exist.
ScriptEnv::ScriptEnv(Document* doc) : doc_(doc) {
  ctx_ = duk_create_heap(nullptr, nullptr, nullptr, this, Fatal);
  duk_push_global_stash(ctx_);
  duk_push_pointer(ctx_, this);
  duk_put_prop_string(ctx_, -2, kEnvKey);
  duk_push_object(ctx_);
  duk_put_prop_string(ctx_, -2, kRefsKey);
  duk_pop(ctx_);
  InstallGlobals();
}

ScriptEnv::~ScriptEnv() {
  if (ctx_) duk_destroy_heap(ctx_);
}

ScriptEnv* ScriptEnv::From(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kEnvKey);
  auto* env = static_cast<ScriptEnv*>(duk_get_pointer(ctx, -1));
  duk_pop_2(ctx);
  return env;
}

void ScriptEnv::InstallGlobals() {
  duk_context* ctx = ctx_;
  // Leaves the prelude's function on the stack, where it waits as the callee while its two
  // arguments are built above it.
  if (duk_peval_string(ctx, kScriptPrelude) != 0) Fatal(nullptr, duk_safe_to_string(ctx, -1));
  duk_push_object(ctx);  // natives
  for (const NativeDef& def : kNatives) {
    duk_push_c_function(ctx, def.fn, def.nargs);
    duk_put_prop_string(ctx, -2, def.name);
  }
  duk_push_object(ctx);  // console
  static const char* const kLevels[] = {"log", "info", "warn", "error", "debug"};
  for (const char* level : kLevels) {
    duk_push_c_function(ctx, NConsole, DUK_VARARGS);
    duk_put_prop_string(ctx, -2, level);
  }
  duk_put_prop_string(ctx, -2, "console");
  duk_push_global_object(ctx);
  // Calls the function with natives and global, which are replaced by its result, the hooks
  // object. The swap below then puts the stash under that object so that it can be stored there.
  if (duk_pcall(ctx, 2) != 0) Fatal(nullptr, duk_safe_to_string(ctx, -1));
  duk_push_global_stash(ctx);
  duk_swap_top(ctx, -2);
  duk_put_prop_string(ctx, -2, kHooksKey);
  duk_pop(ctx);
}

// Replaces the value at index by its string form. The safe conversion does not throw even if the
// value's own toString does, which matters because C++ strings may be live in the caller.
std::wstring ScriptEnv::ToWide(int index) {
  duk_size_t len = 0;
  const char* s = duk_safe_to_lstring(ctx_, index, &len);
  return DecodeUtf8(std::string(s ? s : "", len));
}

void ScriptEnv::PushWide(const std::wstring& s) {
  std::string u = EncodeUtf8(s);
  duk_push_lstring(ctx_, u.data(), u.size());
}

void ScriptEnv::TakeError(ScriptError* error) {
  duk_context* ctx = ctx_;
  ScriptError e;
  if (duk_is_error(ctx, -1)) {
    // A property read pushes a value even when the property is missing, so the pop after it is
    // unconditional.
    if (duk_get_prop_string(ctx, -1, "lineNumber")) e.line = duk_to_int(ctx, -1);
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, -1, "fileName")) e.source = ToWide(-1);
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, -1, "stack")) e.stack = ToWide(-1);
    duk_pop(ctx);
  }
  // Has to come after the property reads, because ToWide overwrites the error object with its
  // string.
  e.message = L"Uncaught " + ToWide(-1);
  duk_pop(ctx);
  if (error) *error = e;
}

void ScriptEnv::ReportUncaught(const ScriptError& error) {
  if (doc_->host()) doc_->host()->OnUncaughtException(*doc_, error);
}

// Compiles as eval code, so the result is the value of the last statement. With keep_result it
// stays on the stack and the caller must pop it; on failure nothing is left there and the answer
// is false.
bool ScriptEnv::Evaluate(const std::wstring& code, const std::wstring& url, int line, bool keep_result,
                         ScriptError* error) {
  duk_context* ctx = ctx_;
  std::string src = EncodeUtf8(code);
  // Line offsets: pad with newlines so that reported lines match the page's.
  if (line > 1) src.insert(0, std::string(line - 1, '\n'));
  PushWide(url.empty() ? std::wstring(L"about:blank") : url);
  if (duk_pcompile_lstring_filename(ctx, DUK_COMPILE_EVAL, src.data(), src.size()) != 0) {
    TakeError(error);
    return false;
  }
  if (duk_pcall(ctx, 0) != 0) {
    TakeError(error);
    return false;
  }
  if (!keep_result) duk_pop(ctx);
  return true;
}

// Expects the function, its this value and then nargs arguments on the stack. Success leaves the
// result for the caller to pop; failure leaves nothing.
bool ScriptEnv::Call(int nargs, ScriptError* error) {
  if (duk_pcall_method(ctx_, nargs) != 0) {
    TakeError(error);
    return false;
  }
  return true;
}

void ScriptEnv::PushHook(const char* hook) {
  // Leaves: the hook function, then the hooks object as its this.
  duk_context* ctx = ctx_;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kHooksKey);
  duk_get_prop_string(ctx, -1, hook);
  // The stack goes from stash, hooks, function to stash, function, hooks; removing the stash
  // leaves the order that duk_pcall_method wants below the arguments.
  duk_swap_top(ctx, -2);
  duk_remove(ctx, -3);
}

// Answers false only when the hook itself returns false. Any other result counts as true, and so
// does an exception, which is reported to the host.
bool ScriptEnv::RunHook(int nargs) {
  ScriptError e;
  if (duk_pcall_method(ctx_, nargs) != 0) {
    TakeError(&e);
    ReportUncaught(e);
    return true;
  }
  bool result = duk_is_boolean(ctx_, -1) ? duk_get_boolean(ctx_, -1) != 0 : true;
  duk_pop(ctx_);
  return result;
}

// The init text must be valid JSON: it is decoded before the protected call begins, so RunHook
// does not catch a parse error.
bool ScriptEnv::DispatchEvent(int node_id, const char* type, const std::string& init_json) {
  PushHook("dispatch");
  duk_push_int(ctx_, node_id);
  duk_push_string(ctx_, type);
  duk_push_lstring(ctx_, init_json.data(), init_json.size());
  duk_json_decode(ctx_, -1);
  return RunHook(3);
}

bool ScriptEnv::DispatchWindowEvent(const char* type, const std::string& init_json) {
  PushHook("dispatchWindow");
  duk_push_string(ctx_, type);
  duk_push_lstring(ctx_, init_json.data(), init_json.size());
  duk_json_decode(ctx_, -1);
  return RunHook(2);
}

void ScriptEnv::FireTimer(int timer_id) {
  PushHook("fireTimer");
  duk_push_int(ctx_, timer_id);
  RunHook(1);
}

// Keeps a script value reachable for C++, out of the garbage collector's hands, until Release.
// Numbers are not reused, so an old one cannot come to mean another value.
int ScriptEnv::Retain(int index) {
  duk_context* ctx = ctx_;
  // A relative index such as -1 would point at the stash after the pushes below, so it is made
  // absolute first.
  index = duk_normalize_index(ctx, index);
  int ref = next_ref_++;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kRefsKey);
  duk_dup(ctx, index);
  duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(ref));
  duk_pop_2(ctx);
  return ref;
}

// Leaves just the value on the stack, which the caller pops. After Release the same number gives
// undefined.
void ScriptEnv::PushRetained(int ref) {
  duk_context* ctx = ctx_;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kRefsKey);
  duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(ref));
  duk_remove(ctx, -2);
  duk_remove(ctx, -2);
}

void ScriptEnv::Release(int ref) {
  duk_context* ctx = ctx_;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kRefsKey);
  duk_del_prop_index(ctx, -1, static_cast<duk_uarridx_t>(ref));
  duk_pop_2(ctx);
}

}  // namespace page
}  // namespace yrq
