#include "dom_node.h"

#include <cwctype>

#include "html_parser.h"

namespace yrq {
namespace v8 {
namespace {

class DOMNodeImpl : public CefDOMNode {
 public:
  explicit DOMNodeImpl(page::Node* node) : node_(node) {}

  cef_dom_node_type_t GetType() override { return node_->IsText() ? DOM_NODE_TYPE_TEXT : DOM_NODE_TYPE_ELEMENT; }
  bool IsText() override { return node_->IsText(); }
  bool IsElement() override { return node_->IsElement(); }
  bool IsEditable() override { return node_->IsEditable(); }
  bool IsFormControlElement() override {
    return node_->Is(L"input") || node_->Is(L"textarea") || node_->Is(L"select") || node_->Is(L"button");
  }
  CefString GetFormControlElementType() override {
    if (node_->Is(L"input")) {
      std::wstring t = node_->GetAttribute(L"type");
      return t.empty() ? std::wstring(L"text") : t;
    }
    return IsFormControlElement() ? node_->tag() : std::wstring();
  }
  bool IsSame(CefRefPtr<CefDOMNode> that) override {
    auto* other = static_cast<DOMNodeImpl*>(that.get());
    return other && other->node_ == node_;
  }
  CefString GetName() override { return node_->IsText() ? std::wstring(L"#text") : Upper(node_->tag()); }
  CefString GetValue() override { return node_->IsText() ? node_->text() : node_->value(); }
  bool SetValue(const CefString& value) override {
    if (node_->IsText())
      node_->set_text(value.ToWString());
    else
      node_->set_value(value.ToWString());
    return true;
  }
  CefString GetAsMarkup() override { return node_->TextContent(); }
  CefRefPtr<CefDOMDocument> GetDocument() override { return nullptr; }
  CefRefPtr<CefDOMNode> GetParent() override { return Wrap(node_->parent()); }
  CefRefPtr<CefDOMNode> GetPreviousSibling() override { return Sibling(-1); }
  CefRefPtr<CefDOMNode> GetNextSibling() override { return Sibling(1); }
  bool HasChildren() override { return !node_->children().empty(); }
  CefRefPtr<CefDOMNode> GetFirstChild() override {
    return node_->children().empty() ? nullptr : Wrap(node_->children().front().get());
  }
  CefRefPtr<CefDOMNode> GetLastChild() override {
    return node_->children().empty() ? nullptr : Wrap(node_->children().back().get());
  }
  CefString GetElementTagName() override { return node_->IsElement() ? Upper(node_->tag()) : std::wstring(); }
  bool HasElementAttributes() override { return !node_->attributes().empty(); }
  bool HasElementAttribute(const CefString& name) override { return node_->HasAttribute(name.ToWString()); }
  CefString GetElementAttribute(const CefString& name) override { return node_->GetAttribute(name.ToWString()); }
  void GetElementAttributes(AttributeMap& map) override {
    for (const auto& a : node_->attributes()) map[a.first] = a.second;
  }
  bool SetElementAttribute(const CefString& name, const CefString& value) override {
    if (!node_->IsElement()) return false;
    node_->SetAttribute(name.ToWString(), value.ToWString());
    return true;
  }
  CefString GetElementInnerText() override { return node_->TextContent(); }

 private:
  static std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(towupper(c));
    return s;
  }
  // Null stays null, so a walk up the parents ends at the root without a special case.
  static CefRefPtr<CefDOMNode> Wrap(page::Node* n) { return n ? new DOMNodeImpl(n) : nullptr; }
  // Finds the node's own position by scanning the parent's children, so each step costs time in
  // proportion to their number. A node without a parent has no siblings.
  CefRefPtr<CefDOMNode> Sibling(int step) {
    page::Node* p = node_->parent();
    if (!p) return nullptr;
    const auto& kids = p->children();
    for (size_t i = 0; i < kids.size(); ++i) {
      if (kids[i].get() != node_) continue;
      // Signed arithmetic: from position 0 a step of -1 gives -1, which the range check turns into
      // null. In size_t it would wrap to a huge index.
      long j = static_cast<long>(i) + step;
      return j >= 0 && j < static_cast<long>(kids.size()) ? Wrap(kids[j].get()) : nullptr;
    }
    return nullptr;
  }

  // Not owned. The node must outlive the wrapper, whatever references callers still hold to the
  // wrapper.
  page::Node* node_;
  IMPLEMENT_REFCOUNTING(DOMNodeImpl);
};

}  // namespace

CefRefPtr<CefDOMNode> MakeDOMNode(page::Node* node) { return node ? new DOMNodeImpl(node) : nullptr; }

}  // namespace v8
}  // namespace yrq
