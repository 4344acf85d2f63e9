// The document tree of one frame: elements and text, owned by their parent.
// Lives on the renderer thread with the Document that owns the root.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry.h"
#include "style.h"

namespace yrq {
namespace page {

class Document;

class Node {
 public:
  enum class Kind { Element, Text };

  Node(Kind kind, int id) : kind_(kind), id_(id) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Kind kind() const { return kind_; }
  bool IsElement() const { return kind_ == Kind::Element; }
  bool IsText() const { return kind_ == Kind::Text; }
  int id() const { return id_; }

  // Elements: lower-case tag name. Text: empty.
  const std::wstring& tag() const { return tag_; }
  void set_tag(std::wstring tag) { tag_ = std::move(tag); }
  bool Is(const wchar_t* tag) const { return IsElement() && tag_ == tag; }

  // Text nodes: the text with entities decoded.
  const std::wstring& text() const { return text_; }
  void set_text(std::wstring text) { text_ = std::move(text); }

  // Attributes in source order; names lower-case.
  bool HasAttribute(const std::wstring& name) const;
  std::wstring GetAttribute(const std::wstring& name) const;
  void SetAttribute(const std::wstring& name, const std::wstring& value);
  bool RemoveAttribute(const std::wstring& name);
  const std::vector<std::pair<std::wstring, std::wstring>>& attributes() const { return attrs_; }

  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  Node* AppendChild(std::unique_ptr<Node> child);
  // before null or not a child: appends.
  Node* InsertBefore(std::unique_ptr<Node> child, Node* before);
  std::unique_ptr<Node> RemoveChild(Node* child);
  void RemoveAllChildren() { children_.clear(); }
  bool IsAncestorOf(const Node* other) const;

  // Concatenated text of the subtree.
  std::wstring TextContent() const;

  // Form value of inputs and text areas (starts from the value attribute or the text).
  const std::wstring& value() const { return value_; }
  void set_value(std::wstring value) { value_ = std::move(value); }

  // True for nodes a user can type into: inputs, text areas, contenteditable.
  bool IsEditable() const;
  bool IsFocusable() const;

  // Layout results, in the document's coordinates.
  ComputedStyle style;
  Rect box;
  bool rendered = false;
  // False for the element whose background became the canvas's.
  bool paints_background = true;
  // Text nodes: laid-out lines, each with its own rectangle.
  std::vector<std::pair<Rect, std::wstring>> lines;

  // Line in the page's source where a text node starts (for inline script positions).
  int source_line = 0;

  // <iframe>: the child frame's document, set by whoever made the frame (not owned).
  Document* child_document = nullptr;

 private:
  Kind kind_;
  int id_;
  std::wstring tag_;
  std::wstring text_;
  std::wstring value_;
  std::vector<std::pair<std::wstring, std::wstring>> attrs_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
};

}  // namespace page
}  // namespace yrq
