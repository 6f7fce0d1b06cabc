// Modal dialogs built on a template of the library's resources, with data exchange
// between controls and members and a message map: a static table that routes each
// notification of a control to a handler of the dialog class.
#pragma once

#include <cstddef>

#include "ui/win_api.h"
#include "ui/window.h"

class CDialog;

// One direction of a data exchange run by UpdateData.
struct CDataExchange {
  CDialog* dialog;
  bool saveAndValidate;  // true: controls to members; false: members to controls
  bool complete;         // false once a named control was missing
};

// Binds the member control object to the dialog's control `id`.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// The radio group that starts at control `id`: saving stores the index of the checked
// button (-1 for none); loading checks button `value` and unchecks the others.
void DDX_Radio(CDataExchange* dx, int id, int& value);

// Handlers are member functions of the derived dialog, called through small function
// templates that cast the dialog back to its own class.
using CommandHandler = void (*)(CDialog& dialog);
using ScrollHandler = void (*)(CDialog& dialog, UINT code, UINT position, CWnd* scrollBar);

struct MessageMapEntry {
  UINT message;       // WM_COMMAND or WM_HSCROLL
  UINT notification;  // BN_CLICKED, EN_CHANGE (WM_COMMAND only)
  int controlId;      // the notifying control (WM_COMMAND only)
  CommandHandler onCommand;
  ScrollHandler onScroll;
};

struct MessageMap {
  const MessageMapEntry* entries;
  size_t count;
};

template <typename Member>
struct ClassOfMember;
template <typename Class, typename Type>
struct ClassOfMember<Type Class::*> {
  using type = Class;
};

template <auto Handler>
void InvokeCommand(CDialog& dialog) {
  using Dialog = typename ClassOfMember<decltype(Handler)>::type;
  (static_cast<Dialog&>(dialog).*Handler)();
}
template <auto Handler>
void InvokeScroll(CDialog& dialog, UINT code, UINT position, CWnd* scrollBar) {
  using Dialog = typename ClassOfMember<decltype(Handler)>::type;
  (static_cast<Dialog&>(dialog).*Handler)(code, position, scrollBar);
}

// Entries of a derived dialog's map: OnCommand<&CMyDialog::OnLayer1Clicked>(BN_CLICKED, id).
template <auto Handler>
constexpr MessageMapEntry OnCommand(UINT notification, int controlId) {
  return {WM_COMMAND, notification, controlId, &InvokeCommand<Handler>, nullptr};
}
template <auto Handler>
constexpr MessageMapEntry OnHorizontalScroll() {
  return {WM_HSCROLL, 0, 0, nullptr, &InvokeScroll<Handler>};
}
template <size_t N>
constexpr MessageMap MakeMessageMap(const MessageMapEntry (&entries)[N]) {
  return {entries, N};
}

class CDialog : public CWnd {
 public:
  // `templateId` names a dialog template of the library's resources.
  explicit CDialog(int templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_parent(parent) {}
  ~CDialog() override = default;

  // Shows the dialog and returns once it is closed: IDOK when the user pressed OK, any
  // other value otherwise (-1 when the dialog could not be shown).
  INT_PTR DoModal();
  // Runs DoDataExchange in one direction; FALSE when a control was missing.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Called by the backend for every message of the dialog window; returns whether the
  // message was handled. WM_INITDIALOG answers OnInitDialog's result.
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual const MessageMap* GetMessageMap() const;
  virtual void DoDataExchange(CDataExchange* dx);
  // Binds the controls and loads them from the members; TRUE gives the focus to the
  // default control.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // The default scroll handler, which does nothing; a dialog's own handler ends in it.
  void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
  void EndDialog(int result);

 private:
  bool RouteCommand(UINT notification, int controlId);
  bool RouteScroll(UINT code, UINT position, HWND scrollBar);

  int m_templateId;
  CWnd* m_parent;
};
