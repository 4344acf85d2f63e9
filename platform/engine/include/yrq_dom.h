// Read access to a page's document (renderer thread only).
#pragma once

#include "yrq_base.h"
#include "yrq_export.h"
#include "yrq_types.h"

// Lets page-side code walk a document as a tree of nodes, read it, and change form values and
// attributes. A CefDOMVisitor receives the document in Visit, takes a starting node from it with
// calls such as GetBody or GetElementById, and moves on through the parent, sibling and child
// links. Documents return nodes and nodes return their document, so both types are declared ahead
// of their definitions.
class CefDOMDocument;
class CefDOMNode;

class CefDOMVisitor : public CefBase {
 public:
  // The document is valid only during the call.
  virtual void Visit(CefRefPtr<CefDOMDocument> document) = 0;
};

// Copy out the strings needed later while Visit is still running, and keep neither this pointer
// nor nodes taken from it.
class CefDOMDocument : public CefBase {
 public:
  virtual cef_dom_document_type_t GetType() = 0;
  virtual CefRefPtr<CefDOMNode> GetDocument() = 0;
  virtual CefRefPtr<CefDOMNode> GetBody() = 0;
  virtual CefRefPtr<CefDOMNode> GetHead() = 0;
  virtual CefString GetTitle() = 0;
  virtual CefRefPtr<CefDOMNode> GetElementById(const CefString& id) = 0;
  virtual CefRefPtr<CefDOMNode> GetFocusedNode() = 0;
  virtual bool HasSelection() = 0;
  virtual CefString GetSelectionAsMarkup() = 0;
  virtual CefString GetSelectionAsText() = 0;
  virtual CefString GetBaseURL() = 0;
  // Resolves a relative address against the document's base: with a base path of /a/, "b.html"
  // becomes /a/b.html.
  virtual CefString GetCompleteURL(const CefString& partialURL) = 0;
};

class CefDOMNode : public CefBase {
 public:
  typedef std::map<CefString, CefString> AttributeMap;

  virtual cef_dom_node_type_t GetType() = 0;
  virtual bool IsText() = 0;
  virtual bool IsElement() = 0;
  // Inputs, text areas and contenteditable elements.
  virtual bool IsEditable() = 0;
  virtual bool IsFormControlElement() = 0;
  virtual CefString GetFormControlElementType() = 0;
  // Compare nodes with this and not by pointer, as two wrapper objects may stand for the same
  // node.
  virtual bool IsSame(CefRefPtr<CefDOMNode> that) = 0;
  virtual CefString GetName() = 0;
  virtual CefString GetValue() = 0;
  virtual bool SetValue(const CefString& value) = 0;
  virtual CefString GetAsMarkup() = 0;
  virtual CefRefPtr<CefDOMDocument> GetDocument() = 0;
  virtual CefRefPtr<CefDOMNode> GetParent() = 0;
  virtual CefRefPtr<CefDOMNode> GetPreviousSibling() = 0;
  virtual CefRefPtr<CefDOMNode> GetNextSibling() = 0;
  virtual bool HasChildren() = 0;
  // To go through all children, start here and follow GetNextSibling until it gives null.
  virtual CefRefPtr<CefDOMNode> GetFirstChild() = 0;
  virtual CefRefPtr<CefDOMNode> GetLastChild() = 0;
  virtual CefString GetElementTagName() = 0;
  virtual bool HasElementAttributes() = 0;
  virtual bool HasElementAttribute(const CefString& attrName) = 0;
  virtual CefString GetElementAttribute(const CefString& attrName) = 0;
  // Being a std::map, the result iterates in key order, not in the order the attributes have in
  // the markup.
  virtual void GetElementAttributes(AttributeMap& attrMap) = 0;
  virtual bool SetElementAttribute(const CefString& attrName, const CefString& value) = 0;
  virtual CefString GetElementInnerText() = 0;
};
