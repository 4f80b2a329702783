// Dialogs from templates of the resource module: modal runs (with the dialog's own keyboard pre-translation)
// and modeless child dialogs such as the pages of a tabbed dialog. No data exchange: a dialog reads and sets
// its controls itself.
#pragma once

#include "framework/Wnd.h"

#include <string>

class CDialog : public CWnd {
  public:
    explicit CDialog(UINT templateId, HWND parent = nullptr);
    ~CDialog() override;

    // Runs the dialog until EndDialog; the code given to EndDialog, or -1 when the dialog cannot be made.
    INT_PTR DoModal();
    // A modeless dialog (a child dialog when the template says so); false when it cannot be made.
    bool Create(HWND parent);
    // Ends a modal run with the code, or destroys a modeless dialog.
    void EndDialog(INT_PTR result);

    bool PreTranslateMessage(MSG* msg) override;

    UINT GetTemplateId() const { return m_templateId; }
    HWND GetItem(int id) const { return GetDlgItem(m_hWnd, id); }
    bool IsChecked(int id) const { return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
    void SetChecked(int id, bool checked) const { CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED); }
    std::string GetItemText(int id) const;
    void SetItemText(int id, const std::string& text) const { SetDlgItemTextA(m_hWnd, id, text.c_str()); }
    bool IsModal() const { return m_modal; }
    // The tooltip control of EnableToolTips; null before.
    HWND GetToolTip() const { return m_toolTip; }

    // The command that F1 raises (0: F1 is left alone).
    UINT m_helpCommand = 0;

  protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // A WM_COMMAND; true when handled. OK and Cancel go to OnOK and OnCancel.
    virtual bool OnCommand(UINT id, UINT code, HWND control);
    // WM_CTLCOLOR*: a brush to paint with, or null for the system's colours.
    virtual HBRUSH OnCtlColor(HDC dc, HWND control, UINT message);
    // Every message first; sets handled to stop the default treatment, whose result is then returned.
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

    // A tooltip for each child control whose id has a string of the resource module (its second line-feed
    // field when it has one, else all of it).
    void EnableToolTips();
    // A copy of the dialog's font with another weight and underline; the caller deletes it.
    HFONT CreateDialogFont(int weight, bool underline) const;

    HWND m_parent;

  private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
    bool m_modal = false;
    HWND m_toolTip = nullptr;
};
