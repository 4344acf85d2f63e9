#include "dom.h"

#include <algorithm>
#include <cwctype>

namespace yrq {
namespace page {

bool Node::HasAttribute(const std::wstring& name) const {
  for (const auto& a : attrs_) {
    if (a.first == name) return true;
  }
  return false;
}

std::wstring Node::GetAttribute(const std::wstring& name) const {
  for (const auto& a : attrs_) {
    if (a.first == name) return a.second;
  }
  return std::wstring();
}

void Node::SetAttribute(const std::wstring& name, const std::wstring& value) {
  for (auto& a : attrs_) {
    if (a.first == name) {
      a.second = value;
      return;
    }
  }
  attrs_.emplace_back(name, value);
}

bool Node::RemoveAttribute(const std::wstring& name) {
  auto it = std::find_if(attrs_.begin(), attrs_.end(), [&](const auto& a) { return a.first == name; });
  if (it == attrs_.end()) return false;
  attrs_.erase(it);
  return true;
}

Node* Node::AppendChild(std::unique_ptr<Node> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

Node* Node::InsertBefore(std::unique_ptr<Node> child, Node* before) {
  child->parent_ = this;
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == before) return children_.insert(it, std::move(child))->get();
  }
  children_.push_back(std::move(child));
  return children_.back().get();
}

std::unique_ptr<Node> Node::RemoveChild(Node* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      // Moved out before the erase, which would otherwise destroy the node. The caller then owns
      // it.
      std::unique_ptr<Node> out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      return out;
    }
  }
  return nullptr;
}

bool Node::IsAncestorOf(const Node* other) const {
  // Starts at the parent, so a node is not its own ancestor; a null argument gives false.
  for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_) {
    if (n == this) return true;
  }
  return false;
}

std::wstring Node::TextContent() const {
  if (IsText()) return text_;
  std::wstring out;
  for (const auto& c : children_) out += c->TextContent();
  return out;
}

bool Node::IsEditable() const {
  if (!IsElement()) return false;
  if (tag_ == L"textarea") return true;
  if (tag_ == L"input") {
    std::wstring type = GetAttribute(L"type");
    for (auto& c : type) c = static_cast<wchar_t>(towlower(c));
    return type.empty() || type == L"text" || type == L"password" || type == L"search" || type == L"email" ||
           type == L"url" || type == L"number" || type == L"tel";
  }
  for (const Node* n = this; n; n = n->parent_) {
    if (n->HasAttribute(L"contenteditable")) {
      std::wstring v = n->GetAttribute(L"contenteditable");
      return v != L"false";
    }
  }
  return false;
}

bool Node::IsFocusable() const {
  if (!IsElement()) return false;
  if (IsEditable()) return true;
  if (tag_ == L"input" || tag_ == L"button" || tag_ == L"select") return true;
  if (tag_ == L"a" && HasAttribute(L"href")) return true;
  return HasAttribute(L"tabindex");
}

}  // namespace page
}  // namespace yrq
