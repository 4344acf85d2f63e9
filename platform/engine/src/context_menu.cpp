#include "context_menu.h"

#include <map>

#include "engine.h"
#include "internal.h"
#include "yrq_context_menu_handler.h"
#include "yrq_test.h"

namespace yrq {
namespace {

class MenuModelImpl : public CefMenuModel {
 public:
  struct Item {
    int id;
    MenuItemType type;
    CefString label;
    bool visible = true, enabled = true, checked = false;
    int group = -1;
    CefRefPtr<MenuModelImpl> sub;
  };

  bool Clear() override {
    items_.clear();
    return true;
  }
  int GetCount() override { return static_cast<int>(items_.size()); }
  bool AddSeparator() override { return add({-1, MENUITEMTYPE_SEPARATOR, CefString()}); }
  bool AddItem(int id, const CefString& l) override { return add({id, MENUITEMTYPE_COMMAND, l}); }
  bool AddCheckItem(int id, const CefString& l) override { return add({id, MENUITEMTYPE_CHECK, l}); }
  bool AddRadioItem(int id, const CefString& l, int group) override {
    Item it{id, MENUITEMTYPE_RADIO, l};
    it.group = group;
    return add(it);
  }
  CefRefPtr<CefMenuModel> AddSubMenu(int id, const CefString& l) override {
    Item it{id, MENUITEMTYPE_SUBMENU, l};
    it.sub = new MenuModelImpl;
    items_.push_back(it);
    return it.sub.get();
  }
  bool InsertSeparatorAt(int i) override { return insert(i, {-1, MENUITEMTYPE_SEPARATOR, CefString()}); }
  bool InsertItemAt(int i, int id, const CefString& l) override { return insert(i, {id, MENUITEMTYPE_COMMAND, l}); }
  bool Remove(int id) override { return RemoveAt(GetIndexOf(id)); }
  bool RemoveAt(int i) override {
    if (!valid(i)) return false;
    items_.erase(items_.begin() + i);
    return true;
  }
  int GetIndexOf(int id) override {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].id == id && items_[i].type != MENUITEMTYPE_SEPARATOR) return static_cast<int>(i);
    return -1;
  }
  int GetCommandIdAt(int i) override { return valid(i) ? items_[i].id : -1; }
  bool SetCommandIdAt(int i, int id) override { return valid(i) && (items_[i].id = id, true); }
  CefString GetLabel(int id) override { return GetLabelAt(GetIndexOf(id)); }
  CefString GetLabelAt(int i) override { return valid(i) ? items_[i].label : CefString(); }
  bool SetLabel(int id, const CefString& l) override { return SetLabelAt(GetIndexOf(id), l); }
  bool SetLabelAt(int i, const CefString& l) override { return valid(i) && (items_[i].label = l, true); }
  MenuItemType GetType(int id) override { return GetTypeAt(GetIndexOf(id)); }
  MenuItemType GetTypeAt(int i) override { return valid(i) ? items_[i].type : MENUITEMTYPE_NONE; }
  CefRefPtr<CefMenuModel> GetSubMenu(int id) override {
    int i = GetIndexOf(id);
    return valid(i) ? items_[i].sub.get() : nullptr;
  }
  bool IsVisible(int id) override {
    int i = GetIndexOf(id);
    return valid(i) && items_[i].visible;
  }
  bool SetVisible(int id, bool v) override {
    int i = GetIndexOf(id);
    return valid(i) && (items_[i].visible = v, true);
  }
  bool IsEnabled(int id) override { return IsEnabledAt(GetIndexOf(id)); }
  bool SetEnabled(int id, bool e) override { return SetEnabledAt(GetIndexOf(id), e); }
  bool IsEnabledAt(int i) override { return valid(i) && items_[i].enabled; }
  bool SetEnabledAt(int i, bool e) override { return valid(i) && (items_[i].enabled = e, true); }
  bool IsChecked(int id) override {
    int i = GetIndexOf(id);
    return valid(i) && items_[i].checked;
  }
  bool SetChecked(int id, bool c) override {
    int i = GetIndexOf(id);
    return valid(i) && (items_[i].checked = c, true);
  }

  // This is a reference to the live list, so adding or removing an item during a walk over it
  // would invalidate the walk.
  const std::vector<Item>& items() const { return items_; }

 private:
  bool valid(int i) const { return i >= 0 && i < static_cast<int>(items_.size()); }
  bool add(const Item& it) {
    items_.push_back(it);
    return true;
  }
  // Unlike valid(), this accepts an index equal to the size, which appends. With 3 items,
  // inserting at 3 works while RemoveAt(3) returns false.
  bool insert(int i, const Item& it) {
    if (i < 0 || i > static_cast<int>(items_.size())) return false;
    items_.insert(items_.begin() + i, it);
    return true;
  }
  std::vector<Item> items_;  // UI thread
  IMPLEMENT_REFCOUNTING(MenuModelImpl);
};

// The facts of one click, fixed at construction. The addresses are stored when the menu opens, so
// a later navigation does not change what the handler reads when an item is chosen.
class ContextMenuParamsImpl : public CefContextMenuParams {
 public:
  ContextMenuParamsImpl(int x, int y, bool editable, const CefString& page, const CefString& frame)
      : x_(x), y_(y), editable_(editable), page_(page), frame_(frame) {}
  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  TypeFlags GetTypeFlags() override {
    return static_cast<TypeFlags>(editable_ ? CM_TYPEFLAG_EDITABLE : CM_TYPEFLAG_PAGE);
  }
  CefString GetLinkUrl() override { return CefString(); }
  CefString GetUnfilteredLinkUrl() override { return CefString(); }
  CefString GetSourceUrl() override { return CefString(); }
  bool HasImageContents() override { return false; }
  CefString GetPageUrl() override { return page_; }
  CefString GetFrameUrl() override { return frame_; }
  CefString GetFrameCharset() override { return CefString(); }
  MediaType GetMediaType() override { return CM_MEDIATYPE_NONE; }
  MediaStateFlags GetMediaStateFlags() override { return CM_MEDIAFLAG_NONE; }
  CefString GetSelectionText() override { return CefString(); }
  bool IsEditable() override { return editable_; }
  bool IsSpeechInputEnabled() override { return false; }
  // Selection is not tracked here (GetSelectionText is empty), so an editable field reports just
  // the two actions that need none.
  EditStateFlags GetEditStateFlags() override {
    return static_cast<EditStateFlags>(editable_ ? (CM_EDITFLAG_CAN_PASTE | CM_EDITFLAG_CAN_SELECT_ALL)
                                                 : CM_EDITFLAG_NONE);
  }

 private:
  const int x_, y_;
  const bool editable_;
  const CefString page_, frame_;
  IMPLEMENT_REFCOUNTING(ContextMenuParamsImpl);
};

// The references keep the browser, frame and model alive while the menu is open. Copying the
// struct shares the same model rather than duplicating its items.
struct OpenMenu {
  CefRefPtr<HostBrowser> browser;
  CefRefPtr<HostFrame> frame;
  CefRefPtr<ContextMenuParamsImpl> params;
  CefRefPtr<MenuModelImpl> model;
};

// Read by the test interface from any thread.
std::mutex g_menus_lock;
// A browser has an entry only while its menu is open; a menu whose model the client emptied never
// gets one.
std::map<int, OpenMenu> g_menus;  // by browser id

// Null when the browser has no client or the client has no menu handler, so callers test the
// result before using it.
CefRefPtr<CefContextMenuHandler> handlerOf(CefRefPtr<HostBrowser> b) {
  CefRefPtr<CefClient> c = b->GetClient();
  return c ? c->GetContextMenuHandler() : nullptr;
}

// Finds, copies and erases under one lock, so a menu can be taken only once: a second caller gets
// false and cannot report the same menu as closed again. out is left untouched on false.
bool takeMenu(int id, OpenMenu* out) {
  std::lock_guard<std::mutex> g(g_menus_lock);
  auto it = g_menus.find(id);
  if (it == g_menus.end()) return false;
  *out = it->second;
  g_menus.erase(it);
  return true;
}

// The engine's own command of a default item (UI thread).
void runDefault(const OpenMenu& m, int id) {
  switch (id) {
    case MENU_ID_BACK:
      m.browser->GoBack();
      break;
    case MENU_ID_FORWARD:
      m.browser->GoForward();
      break;
    case MENU_ID_RELOAD:
      m.browser->Reload();
      break;
    case MENU_ID_RELOAD_NOCACHE:
      m.browser->ReloadIgnoreCache();
      break;
    case MENU_ID_STOPLOAD:
      m.browser->StopLoad();
      break;
    case MENU_ID_UNDO:
      m.frame->Undo();
      break;
    case MENU_ID_REDO:
      m.frame->Redo();
      break;
    case MENU_ID_CUT:
      m.frame->Cut();
      break;
    case MENU_ID_COPY:
      m.frame->Copy();
      break;
    case MENU_ID_PASTE:
      m.frame->Paste();
      break;
    case MENU_ID_DELETE:
      m.frame->Delete();
      break;
    case MENU_ID_SELECT_ALL:
      m.frame->SelectAll();
      break;
    default:
      break;
  }
  logCall("context menu default command", std::to_string(id));
}

}  // namespace

// Builds the menu completely before publishing it in g_menus, so other threads never see a
// half-filled model. Without a handler the default items are stored as they are.
void showContextMenu(CefRefPtr<HostBrowser> b, CefRefPtr<HostFrame> frame, int x, int y, bool editable) {
  if (b->closed() || !frame) return;
  // Closing the old menu first means the client hears OnContextMenuDismissed for it before
  // OnBeforeContextMenu for the new one. This also happens when the new menu turns out empty.
  dismissMenu(b->GetIdentifier());  // one menu at a time
  OpenMenu m;
  m.browser = b;
  m.frame = frame;
  m.params = new ContextMenuParamsImpl(x, y, editable, b->GetMainFrame()->GetURL(), frame->GetURL());
  m.model = new MenuModelImpl;
  if (editable) {
    m.model->AddItem(MENU_ID_UNDO, "&Undo");
    m.model->AddItem(MENU_ID_REDO, "&Redo");
    m.model->AddSeparator();
    m.model->AddItem(MENU_ID_CUT, "Cu&t");
    m.model->AddItem(MENU_ID_COPY, "&Copy");
    m.model->AddItem(MENU_ID_PASTE, "&Paste");
    m.model->AddItem(MENU_ID_DELETE, "&Delete");
    m.model->AddSeparator();
    m.model->AddItem(MENU_ID_SELECT_ALL, "Select &All");
  } else {
    m.model->AddItem(MENU_ID_BACK, "&Back");
    m.model->AddItem(MENU_ID_FORWARD, "&Forward");
    m.model->AddItem(MENU_ID_RELOAD, "Re&load");
    // The state is read once, as the menu opens. It matters later because chooseMenuItem refuses
    // disabled items: with no history to go back to, choosing MENU_ID_BACK returns false.
    m.model->SetEnabled(MENU_ID_BACK, b->CanGoBack());
    m.model->SetEnabled(MENU_ID_FORWARD, b->CanGoForward());
  }
  logCall("context menu", std::to_string(x) + "," + std::to_string(y) + "," + (editable ? "1" : "0"));
  CefRefPtr<CefContextMenuHandler> h = handlerOf(b);
  // The handler may add, remove or change items here, so the count is checked only afterwards. The
  // lock is taken later still, since a handler that reads the open menu would otherwise block on
  // it.
  if (h) h->OnBeforeContextMenu(b.get(), frame.get(), m.params.get(), m.model.get());
  if (m.model->GetCount() == 0) return;  // the client wants no menu
  std::lock_guard<std::mutex> g(g_menus_lock);
  g_menus[b->GetIdentifier()] = m;
}

// Lists disabled and hidden items as well, leaving out only separators. Labels keep the & before
// their shortcut letter, so the cut item ends in ":Cu&t".
std::vector<std::string> openMenuItems(int id) {
  std::lock_guard<std::mutex> g(g_menus_lock);
  std::vector<std::string> out;
  auto it = g_menus.find(id);
  if (it == g_menus.end()) return out;
  for (auto& item : it->second.model->items())
    if (item.type != MENUITEMTYPE_SEPARATOR) out.push_back(std::to_string(item.id) + ":" + narrow(item.label));
  return out;
}

bool chooseMenuItem(int id, int command) {
  OpenMenu m;
  {
    std::lock_guard<std::mutex> g(g_menus_lock);
    auto it = g_menus.find(id);
    if (it == g_menus.end() || !it->second.model->IsEnabled(command) || !it->second.model->IsVisible(command))
      return false;
  }
  if (!takeMenu(id, &m)) return false;
  CefRefPtr<CefContextMenuHandler> h = handlerOf(m.browser);
  bool handled = h && h->OnContextMenuCommand(m.browser.get(), m.frame.get(), m.params.get(), command, EVENTFLAG_NONE);
  if (!handled) runDefault(m, command);
  if (h) h->OnContextMenuDismissed(m.browser.get(), m.frame.get());
  return true;
}

// Running no command is the only difference from choosing an item. A second call for the same menu
// finds no entry and returns false, so the client is told once.
bool dismissMenu(int id) {
  OpenMenu m;
  if (!takeMenu(id, &m)) return false;
  CefRefPtr<CefContextMenuHandler> h = handlerOf(m.browser);
  if (h) h->OnContextMenuDismissed(m.browser.get(), m.frame.get());
  return true;
}

}  // namespace yrq

// Test interface (yrq_test.h).
std::vector<std::string> YrqTestContextMenuItems(int browser_id) { return yrq::openMenuItems(browser_id); }

// Calls from other threads are refused before anything is logged, because choosing an item runs
// client handlers and browser commands that belong to the UI thread.
bool YrqTestChooseContextMenuItem(int browser_id, int command_id) {
  if (yrq::currentThreadId() != TID_UI) return false;
  yrq::logCall("YrqTestChooseContextMenuItem", std::to_string(browser_id) + "," + std::to_string(command_id));
  return yrq::chooseMenuItem(browser_id, command_id);
}
