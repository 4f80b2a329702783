// The least plumbing the search's modal dialogs need: a template run with DialogBoxParam and one dialog
// procedure that reaches the object, plus the check boxes both dialogs make for the extension table.
#pragma once

#include "search/SearchResult.h"

#include "image/WinApi.h"

#include <string>
#include <vector>

class CSearchDialog {
  public:
    explicit CSearchDialog(UINT templateId);
    virtual ~CSearchDialog() = default;
    CSearchDialog(const CSearchDialog&) = delete;
    CSearchDialog& operator=(const CSearchDialog&) = delete;

    // IDOK or IDCANCEL; -1 when the template cannot be shown.
    INT_PTR DoModal(HWND owner);

    // Shows the validation and other messages of the dialogs; replaceable so that nothing blocks a test.
    using MessageBoxFn = int (*)(HWND owner, const char* text, const char* caption, UINT type);
    static MessageBoxFn s_messageBox;
    // The application's help by default; the topic is the dialog's window of the help file.
    using HelpFn = void (*)(const char* topic);
    static HelpFn s_showHelp;

    HWND m_hWnd = nullptr;
    HINSTANCE m_resources; // where the template lives: the application's resource module by default

  protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // A command of a control other than OK and Cancel.
    virtual void OnCommand(UINT /*id*/, UINT /*code*/) {}
    virtual void OnDestroy() {}
    void EndDialog(int result);
    HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
    bool IsChecked(int id) const { return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
    void Check(int id, bool on) { CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
    std::string GetItemText(int id) const;
    void ShowHelp(const char* topic) const;

  private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_templateId;
};

// The extension check boxes of a dialog, three per row inside a group box, ids 2000 + entry index.
class CExtensionBoxes {
  public:
    static constexpr int kFirstId = 2000;

    // Lays out one box per entry when the dialog exists: the dialog, the group and the buttons below it
    // follow a change in the number of rows. rowModel gives the row height and the font.
    void Layout(HWND dialog, int rowModelId, int groupId, const int movedIds[3],
                const std::vector<SearchExtension>& entries, const std::vector<bool>& ticked);
    // The dialog's window is gone and its boxes with it.
    void Forget() { m_boxes.clear(); }
    int GetCount() const { return static_cast<int>(m_boxes.size()); }
    bool IsTicked(int index) const;

  private:
    std::vector<HWND> m_boxes;
};
