// The document of one frame: its tree, style sheets, script environment, layout, paint,
// hit test, input, focus and timers. Renderer thread only. The host (the engine's frame)
// owns it and must not destroy it from inside one of its own PageHost callbacks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dom.h"
#include "page_host.h"
#include "script_env.h"
#include "style.h"
#include "text_renderer.h"

namespace yrq {
namespace page {

enum class MouseButton { Left = 0, Middle = 1, Right = 2 };
enum class KeyKind { RawKeyDown = 0, KeyDown = 1, KeyUp = 2, Char = 3 };

// Modifier bits as the engine's input events carry them.
enum Modifiers { kShift = 2, kControl = 4, kAlt = 8, kLeftMouse = 16, kMiddleMouse = 32, kRightMouse = 64 };

class Document {
 public:
  Document(PageHost* host, std::wstring url, std::wstring frame_name = std::wstring());
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  PageHost* host() const { return host_; }
  const std::wstring& url() const { return url_; }
  const std::wstring& frame_name() const { return frame_name_; }
  ScriptEnv& script() { return *script_; }
  // Free for the host: what frame this document belongs to.
  void* host_data = nullptr;

  // Loading: parses, fetches style sheets, images and scripts through the host and runs
  // the scripts in document order. Child frames are left to the host (FrameElements).
  void Load(const std::string& utf8_html);
  std::vector<Node*> FrameElements() const;
  // DOMContentLoaded, then (after the child frames) the window's load event.
  void FireContentLoaded();
  void FireLoad();
  bool loaded() const { return loaded_; }

  // Tree.
  Node* root() const { return root_.get(); }
  Node* head() const;
  Node* body() const;
  Node* FindNode(int id) const;
  Node* GetElementById(const std::wstring& id) const;
  std::unique_ptr<Node> MakeNode(Node::Kind kind);
  const std::wstring& title() const { return title_; }
  void SetTitle(const std::wstring& title);
  // After a script changed the tree or a style.
  void TreeChanged();
  void AddStyleSheet(const std::wstring& css);
  void NodeInserted(Node* node, bool run_scripts = true);
  void NodeRemoving(Node* node);
  // Takes every child of node out of the tree (kept detached).
  void RemoveChildren(Node* node);
  // Nodes out of the tree stay here, so that script references stay valid.
  Node* AddDetached(std::unique_ptr<Node> node);
  std::unique_ptr<Node> TakeDetached(Node* node);
  bool IsDetached(const Node* node) const;

  // Scripts in this frame's global environment; errors go to the host as uncaught.
  bool Execute(const std::wstring& code, const std::wstring& url, int line);

  // Layout and paint. The viewport is the frame's size in pixels.
  void SetViewport(int width, int height);
  int viewport_width() const { return vw_; }
  int viewport_height() const { return vh_; }
  void Layout();
  // Fills a width x height premultiplied BGRA buffer: transparent (all zero) where
  // nothing is painted when transparent is set, white otherwise.
  void Paint(uint32_t* pixels, int width, int height, bool transparent);
  void PaintInto(Surface& surface, int x, int y, int width, int height);
  bool needs_paint() const { return needs_paint_; }

  // Hit testing in viewport coordinates; descends into child frames.
  struct Hit {
    Document* document = nullptr;
    Node* node = nullptr;
    int x = 0, y = 0;  // in that document
  };
  Hit HitTest(int x, int y);
  // The attribute on the innermost element under the point that carries it, searching
  // outward through ancestors (and out of child frames); empty when none does.
  std::wstring QueryAttribute(int x, int y, const std::wstring& name);
  // Tooltip (title) and cursor style of what is under the point; empty when none.
  std::wstring TooltipAt(int x, int y);
  std::wstring CursorAt(int x, int y);

  // Input, as the host's events come in; coordinates in the viewport.
  void MouseMove(int x, int y, bool leave, int modifiers);
  // false when the page prevented the click's default (its mousedown, click or contextmenu event).
  bool MouseClick(int x, int y, MouseButton button, bool up, int click_count, int modifiers);
  void MouseWheel(int x, int y, int dx, int dy, int modifiers);
  // false when a handler of the page called preventDefault.
  bool Key(KeyKind kind, int key_code, wchar_t character, int modifiers);
  void SetWindowFocus(bool focused);
  void CaptureLost();

  // Focus inside this document (null: none).
  Node* focused() const { return focused_; }
  void Focus(Node* node);
  bool has_window_focus() const { return window_focus_; }

  // Timers on the page clock. RunTimers fires every timer that is due; the delay
  // answers ms until the next one (-1: none).
  int AddTimer(int delay_ms, bool repeat);
  void ClearTimer(int id);
  void RunTimers();
  int NextTimerDelay() const;
  // Also run the timers of child frames.
  std::vector<Document*> ChildDocuments() const;

 private:
  void HitChain(int x, int y, std::vector<Hit>* chain);
  void LoadResources();
  void RunScriptElement(Node* script);
  void MouseEvent(const Hit& hit, const char* type, int button, int detail, int modifiers, int related = -1);
  std::string MouseInit(const Hit& hit, int button, int detail, int modifiers, int related) const;
  void Activate(Node* target, int modifiers);
  void Invalidate();

  struct Timer {
    int id;
    uint32_t due;
    uint32_t interval;
    bool repeat;
  };

  PageHost* host_;
  std::wstring url_;
  std::wstring frame_name_;
  std::wstring title_;
  std::unique_ptr<Node> root_;
  std::map<int, Node*> nodes_;  // every node made here, by id (removed ones included)
  std::vector<std::unique_ptr<Node>> detached_;
  int next_id_ = 1;
  std::vector<std::unique_ptr<StyleSheet>> sheets_;
  std::unique_ptr<ScriptEnv> script_;
  std::vector<Node*> paint_order_;
  bool layout_dirty_ = true;
  bool needs_paint_ = true;
  int vw_ = 0, vh_ = 0;
  bool loaded_ = false;
  bool loading_ = false;
  Node* focused_ = nullptr;
  Node* hovered_ = nullptr;
  Node* pressed_ = nullptr;
  bool window_focus_ = false;
  std::vector<Timer> timers_;
  int next_timer_ = 1;
  friend class ScriptEnv;
};

}  // namespace page
}  // namespace yrq
