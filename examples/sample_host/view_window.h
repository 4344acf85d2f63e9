#pragma once
// The sample's web view: a frameless, transparent top-level window whose page comes from
// sample.pack. The host drags it by the page's "data-nc" caption.
namespace sample {

void openView();

}  // namespace sample
