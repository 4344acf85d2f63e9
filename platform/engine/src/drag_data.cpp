// CefDragData: what a drag carries.
#include "yrq_drag_handler.h"

namespace {

class DragDataImpl : public CefDragData {
 public:
  CefRefPtr<CefDragData> Clone() override { return new DragDataImpl(*this); }
  bool IsReadOnly() override { return false; }
  bool IsLink() override { return !link_url_.empty(); }
  bool IsFragment() override { return !fragment_text_.empty() || !fragment_html_.empty(); }
  bool IsFile() override { return !files_.empty(); }
  CefString GetLinkURL() override { return link_url_; }
  CefString GetLinkTitle() override { return link_title_; }
  CefString GetLinkMetadata() override { return CefString(); }
  CefString GetFragmentText() override { return fragment_text_; }
  CefString GetFragmentHtml() override { return fragment_html_; }
  CefString GetFragmentBaseURL() override { return CefString(); }
  // The first file added stands for the whole list; GetFileNames gives them all and replaces what
  // the caller's vector held.
  CefString GetFileName() override { return files_.empty() ? CefString() : files_[0]; }
  bool GetFileNames(std::vector<CefString>& names) override {
    names = files_;
    return !files_.empty();
  }
  void SetLinkURL(const CefString& url) override { link_url_ = url; }
  void SetLinkTitle(const CefString& title) override { link_title_ = title; }
  void SetFragmentText(const CefString& text) override { fragment_text_ = text; }
  void SetFragmentHtml(const CefString& html) override { fragment_html_ = html; }
  void AddFile(const CefString& path, const CefString&) override { files_.push_back(path); }

  DragDataImpl() {}
  DragDataImpl(const DragDataImpl& o)
      : CefDragData(),
        link_url_(o.link_url_),
        link_title_(o.link_title_),
        fragment_text_(o.fragment_text_),
        fragment_html_(o.fragment_html_),
        files_(o.files_) {}

 private:
  CefString link_url_, link_title_, fragment_text_, fragment_html_;
  std::vector<CefString> files_;
  IMPLEMENT_REFCOUNTING(DragDataImpl);
};

}  // namespace

CefRefPtr<CefDragData> CefDragData::Create() { return new DragDataImpl; }
