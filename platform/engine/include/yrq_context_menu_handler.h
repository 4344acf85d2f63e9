// Context menus (UI thread).
#pragma once

#include "yrq_browser.h"

// Lets a host reshape a browser's context menu and take over its commands. CefContextMenuHandler
// gets the menu as a CefMenuModel together with a CefContextMenuParams describing the click, edits
// the model in OnBeforeContextMenu, and receives the chosen command_id with the params in
// OnContextMenuCommand. Model items can be reached by command id or by position, which is why many
// operations come in pairs. The params object has getters only, so a handler can read the click
// but not alter it.
class CefMenuModel : public CefBase {
 public:
  virtual bool Clear() = 0;
  virtual int GetCount() = 0;
  // A separator is given no command id, so it is reached by position afterwards, for example with
  // RemoveAt.
  virtual bool AddSeparator() = 0;
  virtual bool AddItem(int command_id, const CefString& label) = 0;
  virtual bool AddCheckItem(int command_id, const CefString& label) = 0;
  virtual bool AddRadioItem(int command_id, const CefString& label, int group_id) = 0;
  // Returns the nested model, which is filled through this same interface and can hold submenus in
  // turn.
  virtual CefRefPtr<CefMenuModel> AddSubMenu(int command_id, const CefString& label) = 0;
  // Inserting shifts the later items, so indexes kept from before go stale: with items at 0, 1 and
  // 2, an insert at 1 moves the old item 1 to 2. Check items, radio items and submenus have no
  // insert form, so their place depends on the order of the Add calls.
  virtual bool InsertSeparatorAt(int index) = 0;
  virtual bool InsertItemAt(int index, int command_id, const CefString& label) = 0;
  virtual bool Remove(int command_id) = 0;
  // Remove several positions from the highest down. Taking out 1 first turns the old 2 into 1, and
  // a following RemoveAt(2) would hit the old 3.
  virtual bool RemoveAt(int index) = 0;
  virtual int GetIndexOf(int command_id) = 0;
  virtual int GetCommandIdAt(int index) = 0;
  virtual bool SetCommandIdAt(int index, int command_id) = 0;
  virtual CefString GetLabel(int command_id) = 0;
  virtual CefString GetLabelAt(int index) = 0;
  virtual bool SetLabel(int command_id, const CefString& label) = 0;
  virtual bool SetLabelAt(int index, const CefString& label) = 0;
  virtual MenuItemType GetType(int command_id) = 0;
  virtual MenuItemType GetTypeAt(int index) = 0;
  virtual CefRefPtr<CefMenuModel> GetSubMenu(int command_id) = 0;
  virtual bool IsVisible(int command_id) = 0;
  virtual bool SetVisible(int command_id, bool visible) = 0;
  virtual bool IsEnabled(int command_id) = 0;
  virtual bool SetEnabled(int command_id, bool enabled) = 0;
  virtual bool IsEnabledAt(int index) = 0;
  virtual bool SetEnabledAt(int index, bool enabled) = 0;
  virtual bool IsChecked(int command_id) = 0;
  virtual bool SetChecked(int command_id, bool checked) = 0;
};

class CefContextMenuParams : public CefBase {
 public:
  typedef cef_context_menu_type_flags_t TypeFlags;
  typedef cef_context_menu_media_type_t MediaType;
  typedef cef_context_menu_media_state_flags_t MediaStateFlags;
  typedef cef_context_menu_edit_state_flags_t EditStateFlags;

  // View coordinates of the click.
  virtual int GetXCoord() = 0;
  virtual int GetYCoord() = 0;
  // A set of bits, to be tested with & and not ==, since one click can match several kinds, such
  // as an image inside a link.
  virtual TypeFlags GetTypeFlags() = 0;
  virtual CefString GetLinkUrl() = 0;
  virtual CefString GetUnfilteredLinkUrl() = 0;
  virtual CefString GetSourceUrl() = 0;
  virtual bool HasImageContents() = 0;
  virtual CefString GetPageUrl() = 0;
  virtual CefString GetFrameUrl() = 0;
  virtual CefString GetFrameCharset() = 0;
  virtual MediaType GetMediaType() = 0;
  virtual MediaStateFlags GetMediaStateFlags() = 0;
  virtual CefString GetSelectionText() = 0;
  virtual bool IsEditable() = 0;
  virtual bool IsSpeechInputEnabled() = 0;
  virtual EditStateFlags GetEditStateFlags() = 0;
};

class CefContextMenuHandler : public CefBase {
 public:
  typedef cef_event_flags_t EventFlags;

  // The model holds the engine's default items; clear it to show no menu.
  virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {}
  // true: handled; false: the engine runs its own command.
  virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefContextMenuParams> params, int command_id, EventFlags event_flags) {
    return false;
  }
  virtual void OnContextMenuDismissed(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {}
};
