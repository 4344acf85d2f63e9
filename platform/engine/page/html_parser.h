// A tolerant parser for the HTML subset of the page model: it never fails, it
// closes what is left open and skips what it does not know.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dom.h"

namespace yrq {
namespace page {

// Makes node ids; the document keeps them unique for its lifetime.
using NodeFactory = std::function<std::unique_ptr<Node>(Node::Kind)>;

// Parses a whole document into root (an <html> element made by the caller). <head>
// and <body> are made when missing, so that root always holds both, in that order.
void ParseDocument(const std::wstring& html, Node* root, const NodeFactory& make);

// Parses markup into parent's children (innerHTML).
void ParseFragment(const std::wstring& html, Node* parent, const NodeFactory& make);

// Decodes &amp; &lt; &gt; &quot; &apos; &nbsp; &#N; &#xN;; unknown entities stay as written.
std::wstring DecodeEntities(const std::wstring& text);

// UTF-8 bytes to UTF-16, invalid sequences as U+FFFD; a leading byte-order mark is dropped.
std::wstring DecodeUtf8(const std::string& bytes);
std::string EncodeUtf8(const std::wstring& text);

}  // namespace page
}  // namespace yrq
