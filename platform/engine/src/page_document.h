// The seam between the engine's frames and the page model: the document a frame
// shows. The page model implements PageDocument and createPageDocument; until it
// does, a document only knows its title and paints its background colour.
// Renderer thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "yrq_v8.h"

namespace yrq {

class PageFrame;

class PageDocument {
 public:
  virtual ~PageDocument() {}
  virtual CefString title() = 0;
  // Paints into bgra: width*height*4 bytes, premultiplied BGRA, top-down rows,
  // cleared to 0 before the call. transparent: areas the page paints nothing stay
  // 0; otherwise the page's canvas is white.
  virtual void paint(uint8_t* bgra, int width, int height, bool transparent) = 0;
  // The document's script context, empty without scripts.
  virtual CefRefPtr<CefV8Context> context() { return nullptr; }
  virtual void executeScript(const CefString& code, const CefString& url, int line) {}
  // false: the page prevented the click's default (no context menu, no file dialog).
  virtual bool mouseClick(int x, int y, uint32 modifiers, int button, bool up, int count) { return true; }
  virtual void mouseMove(int x, int y, uint32 modifiers, bool leave) {}
  virtual void mouseWheel(int x, int y, uint32 modifiers, int dx, int dy) {}
  // false: the page took the key (preventDefault).
  virtual bool key(const CefKeyEvent& event) { return true; }
  virtual void focus(bool focused) {}
  virtual void captureLost() {}
  // The attribute `name` of the element at view point (x, y), empty when none.
  virtual CefString attributeAt(int x, int y, const CefString& name) { return CefString(); }
  // Whether the element at view point (x, y) takes text input.
  virtual bool editableAt(int x, int y) { return false; }
  // Before the document is dropped (new document, frame or browser gone).
  virtual void release() {}
};

// Builds the document of a frame from its loaded resource. Called after the
// page side's OnLoadStart and before OnDocumentComplete; a page model creates the
// frame's script context here (OnContextCreated) and runs its scripts.
std::unique_ptr<PageDocument> createPageDocument(PageFrame* frame, const CefString& url, const std::string& mime,
                                                 const std::vector<uint8_t>& body);

// Frees what the page model keeps per thread; the renderer thread's last call.
void releasePageThreadState();

}  // namespace yrq
