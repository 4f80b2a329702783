/*
 * Runs the search's modal dialogs from a resource template, passes their window messages to the
 * C++ object, and builds the extension check boxes. DoModal hands the object to DialogBoxParamA as
 * the init parameter. DialogProc stores that pointer in DWLP_USER on WM_INITDIALOG, reads it back
 * for later messages, and clears it and m_hWnd on WM_NCDESTROY, so the object must outlive its
 * window. OnMessage turns messages into the virtual handlers. CExtensionBoxes::Layout recreates
 * its boxes on each call and grows or shrinks the dialog when the row count changes.
 */
#include "search/SearchDialog.h"

#include "app/EditorApp.h"

#include <cstring>

namespace {

int DefaultMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    return MessageBoxA(owner, text, caption, type);
}

} // namespace

CSearchDialog::MessageBoxFn CSearchDialog::s_messageBox = DefaultMessageBox;
CSearchDialog::HelpFn CSearchDialog::s_showHelp = [](const char* topic) { CEditorApp::ShowHelpTopic(topic); };

CSearchDialog::CSearchDialog(UINT templateId) : m_resources(GetResourceModule()), m_templateId(templateId) {}

// While a window is already attached, a second modal run is refused with -1, the same value as a
// template that cannot be shown.
INT_PTR CSearchDialog::DoModal(HWND owner) {
    if (m_hWnd)
        return -1;
    return DialogBoxParamA(m_resources, MAKEINTRESOURCEA(m_templateId), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CSearchDialog::EndDialog(int result) {
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

std::string CSearchDialog::GetItemText(int id) const {
    const HWND item = Item(id);
    const int length = item ? GetWindowTextLengthA(item) : 0;
    if (length <= 0)
        return std::string();
    // The buffer has room for the reported length plus the terminator. It is then trimmed to what
    // GetWindowTextA actually copied, which may be less.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(item, &text[0], length + 1);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

void CSearchDialog::ShowHelp(const char* topic) const {
    if (s_showHelp)
        s_showHelp(topic);
}

INT_PTR CALLBACK CSearchDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CSearchDialog* dialog = nullptr;
    // Messages that arrive before WM_INITDIALOG find no pointer stored yet and return FALSE, which
    // leaves them to default handling.
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CSearchDialog*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        if (dialog)
            dialog->m_hWnd = hwnd;
    } else {
        dialog = reinterpret_cast<CSearchDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    }
    if (!dialog)
        return FALSE;
    INT_PTR result = FALSE;
    try {
        result = dialog->OnMessage(message, wParam, lParam);
    } catch (...) {
        // No exception may unwind through the system's frames.
        result = FALSE;
    }
    // Clearing the pointer and m_hWnd here makes EndDialog a no-op afterwards and lets DoModal run
    // again.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
    }
    return result;
}

INT_PTR CSearchDialog::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id == IDOK && code == BN_CLICKED)
            OnOK();
        else if (id == IDCANCEL && code == BN_CLICKED)
            OnCancel();
        else
            OnCommand(id, code);
        // Every WM_COMMAND reports handled, including those passed on to OnCommand.
        return TRUE;
    }
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default:
        return FALSE;
    }
}

void CExtensionBoxes::Layout(HWND dialog, int rowModelId, int groupId, const int movedIds[3],
                             const std::vector<SearchExtension>& entries, const std::vector<bool>& ticked) {
    if (!dialog || !IsWindow(dialog))
        return;
    // Row counts round up to whole rows of three: 7 entries give (7+2)/3 = 3 rows, and 0 entries
    // give 0 rows.
    const int oldRows = (GetCount() + 2) / 3;
    const int newRows = (static_cast<int>(entries.size()) + 2) / 3;

    const HWND model = GetDlgItem(dialog, rowModelId);
    const HWND group = GetDlgItem(dialog, groupId);
    RECT dialogRect = {};
    GetWindowRect(dialog, &dialogRect);
    RECT modelRect = {};
    if (model)
        GetWindowRect(model, &modelRect);
    const int h = modelRect.bottom - modelRect.top;
    const HFONT font = model ? reinterpret_cast<HFONT>(SendMessageA(model, WM_GETFONT, 0, 0)) : nullptr;
    RECT groupRect = {};
    if (group) {
        GetWindowRect(group, &groupRect);
        // The group is mapped to the dialog's client coordinates for moving a child. The dialog's
        // own rectangle stays in screen coordinates for its MoveWindow.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&groupRect), 2);
    }
    const int x0 = groupRect.left;
    const int y0 = groupRect.top;
    // Each column gets a third of the group's width after 50 pixels are set aside. For example, a
    // 350-pixel group gives 100-pixel boxes.
    const int w = (groupRect.right - groupRect.left - 50) / 3;

    if (oldRows != newRows) {
        // Each row adds the model's height plus a 3-pixel gap, with 7 pixels more. With h = 20,
        // going from 2 rows to 3 gives d = 23 + 7 = 30; fewer rows give a negative d that shrinks
        // the dialog.
        const int d = (h + 3) * (newRows - oldRows) + 7;
        MoveWindow(dialog, dialogRect.left, dialogRect.top, dialogRect.right - dialogRect.left,
                   dialogRect.bottom - dialogRect.top + d, TRUE);
        for (int i = 0; i < 3; ++i) {
            const HWND button = GetDlgItem(dialog, movedIds[i]);
            if (!button)
                continue;
            RECT r;
            GetWindowRect(button, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            MoveWindow(button, r.left, r.top + d, r.right - r.left, r.bottom - r.top, TRUE);
        }
        if (group)
            MoveWindow(group, groupRect.left, groupRect.top, groupRect.right - groupRect.left,
                       groupRect.bottom - groupRect.top + d, TRUE);
    }

    // Old boxes are destroyed on every call, even when the row count is unchanged.
    for (HWND box : m_boxes) {
        if (box && IsWindow(box))
            DestroyWindow(box);
    }
    m_boxes.assign(entries.size(), nullptr);

    int x = x0;
    int y = y0;
    HWND previous = group;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Every third entry starts a new row, 38 pixels in from the group's left edge, so the
        // first row sits one step of h + 3 below the group's top.
        if (i % 3 == 0) {
            x = x0 + 38;
            y += h + 3;
        } else {
            x += w + 5;
        }
        // The extension field may fill its array with no terminator, so it is copied into a buffer
        // one byte longer that stays zero.
        char text[sizeof(entries[i].extension) + 1] = {};
        memcpy(text, entries[i].extension, sizeof(entries[i].extension));
        const HWND box = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, x,
                                         y, w, h, dialog, reinterpret_cast<HMENU>(INT_PTR(kFirstId + int(i))),
                                         GetModuleHandleA(nullptr), nullptr);
        m_boxes[i] = box;
        if (!box)
            continue;
        SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Each box is placed after the previous window in z-order, starting after the group. This
        // gives tab order in entry order.
        SetWindowPos(box, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = box;
        // Entries beyond the end of ticked start unchecked.
        if (i < ticked.size() && ticked[i])
            SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    }
}

bool CExtensionBoxes::IsTicked(int index) const {
    // Indices outside the laid-out boxes, and boxes whose creation failed, read as unticked.
    if (index < 0 || index >= GetCount() || !m_boxes[size_t(index)])
        return false;
    return SendMessageA(m_boxes[size_t(index)], BM_GETCHECK, 0, 0) == BST_CHECKED;
}
