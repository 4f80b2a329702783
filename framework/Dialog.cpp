/*
 * Runs dialog templates from the framework's resource module, either modally through
 * DialogBoxParamA or modelessly through CreateDialogParamA, with DialogProc as the procedure in
 * both cases. DialogProc binds the window to its CDialog on WM_INITDIALOG by storing the object as
 * a window property. It then routes each message through Dispatch, where OnMessage has the first
 * turn before the OK/Cancel, command and colour handlers. For modal runs, a thread-local pointer
 * to the innermost dialog and a message-filter hook let PreTranslateMessage see keys inside the
 * system's dialog loop; nested runs save and restore the outer pointer and reuse the outermost
 * run's hook. On WM_NCDESTROY the binding is undone and PostNcDestroy is called.
 */
#include "framework/Dialog.h"

#include <commctrl.h>

#include <vector>

namespace {

// The property CWnd keeps its object under, so that FromHandle and the pre-translation find dialogs too.
const char kObjectProperty[] = "LumadrelWnd";

// The innermost modal dialog of this thread and the filter hook that feeds it keys.
thread_local CDialog* t_modal = nullptr;
// Installed only by the outermost DoModal; nested runs find it set and leave it, so it lives until
// the outermost run returns.
thread_local HHOOK t_filterHook = nullptr;

// Carried through EnumChildWindows' LPARAM: the dialog whose direct children get tools, and the
// tooltip control they are added to.
struct ToolTipFill {
    HWND dialog;
    HWND toolTip;
};

BOOL CALLBACK AddToolTip(HWND child, LPARAM param) {
    const ToolTipFill* fill = reinterpret_cast<const ToolTipFill*>(param);
    // Controls of child dialogs belong to those dialogs' own tips.
    const int id = GetDlgCtrlID(child);
    // EnumChildWindows also visits grandchildren, hence the parent test; ids of 0 or below and
    // 0xFFFF are skipped, and returning TRUE keeps the enumeration going.
    if (GetParent(child) != fill->dialog || id <= 0 || id == 0xFFFF)
        return TRUE;
    const std::string full = LoadResourceString(static_cast<UINT>(id));
    if (full.empty())
        return TRUE;
    // For example, a string "Save the file\nSave" gives "Save", while a string with no line feed
    // is used whole.
    std::string text = full.find('\n') == std::string::npos ? full : GetStringField(full, 1);
    if (text.empty())
        return TRUE;
    TOOLINFOA info = {};
    info.cbSize = sizeof(info);
    // TTF_IDISHWND makes uId the control's handle so the tool covers the whole control;
    // TTF_SUBCLASS lets the tooltip watch the mouse itself, so no relaying is needed.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = fill->dialog;
    info.uId = reinterpret_cast<UINT_PTR>(child);
    info.lpszText = &text[0];
    SendMessageA(fill->toolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}

} // namespace

CDialog::CDialog(UINT templateId, HWND parent) : m_parent(parent), m_templateId(templateId) {}

// The window is destroyed only while the property still names this object. The property is removed
// first, so DialogProc finds no object for the destruction messages and never calls PostNcDestroy
// on an object that is already being destroyed.
CDialog::~CDialog() {
    if (m_hWnd && IsWindow(m_hWnd) && GetPropA(m_hWnd, kObjectProperty) == this) {
        RemovePropA(m_hWnd, kObjectProperty);
        ::DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
}

INT_PTR CDialog::DoModal() {
    // A dialog that already has a window (modeless, or a run in progress) cannot start a run; -1
    // is the same code as a failed creation.
    if (m_hWnd)
        return -1;
    m_modal = true;
    // Saved so that a dialog opened from inside another one restores the outer dialog as the
    // filter's target when it ends.
    CDialog* const outer = t_modal;
    t_modal = this;
    const bool ownsHook = t_filterHook == nullptr;
    if (ownsHook)
        t_filterHook = SetWindowsHookExA(WH_MSGFILTER, MessageFilter, nullptr, GetCurrentThreadId());
    // Blocks in the system's own dialog loop until ::EndDialog; the lParam carries this object to
    // WM_INITDIALOG, where DialogProc binds it.
    const INT_PTR result = DialogBoxParamA(GetFrameworkResourceModule(), MAKEINTRESOURCEA(m_templateId), m_parent,
                                           DialogProc, reinterpret_cast<LPARAM>(this));
    // Only the run that installed the hook removes it.
    if (ownsHook && t_filterHook) {
        UnhookWindowsHookEx(t_filterHook);
        t_filterHook = nullptr;
    }
    t_modal = outer;
    m_modal = false;
    return result;
}

bool CDialog::Create(HWND parent) {
    if (m_hWnd)
        return false;
    m_parent = parent;
    m_modal = false;
    // WM_INITDIALOG arrives inside this call, so m_hWnd is already set when it returns a window.
    return CreateDialogParamA(GetFrameworkResourceModule(), MAKEINTRESOURCEA(m_templateId), parent, DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialog::EndDialog(INT_PTR result) {
    if (!m_hWnd)
        return;
    // ::EndDialog only marks the modal run to end, and the system destroys the window after its
    // loop returns; a modeless window is destroyed now, and WM_NCDESTROY clears m_hWnd.
    if (m_modal)
        ::EndDialog(m_hWnd, result);
    else
        ::DestroyWindow(m_hWnd);
}

bool CDialog::PreTranslateMessage(MSG* msg) {
    // F1 becomes a BN_CLICKED command for m_helpCommand, sent synchronously; returning true keeps
    // the key from the normal dialog handling. For modal runs the key arrives through
    // MessageFilter.
    if (m_helpCommand && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && m_hWnd) {
        SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(m_helpCommand, BN_CLICKED), 0);
        return true;
    }
    return false;
}

std::string CDialog::GetItemText(int id) const {
    const HWND item = GetItem(id);
    if (!item)
        return std::string();
    const int length = GetWindowTextLengthA(item);
    // One extra zeroed character, so a control that reports no length or fails to read still gives
    // an empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    GetWindowTextA(item, text.data(), static_cast<int>(text.size()));
    return std::string(text.data());
}

bool CDialog::OnCommand(UINT id, UINT, HWND) {
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

// Null makes Dispatch return 0, which leaves the colours to the system.
HBRUSH CDialog::OnCtlColor(HDC, HWND, UINT) { return nullptr; }

INT_PTR CDialog::OnMessage(UINT, WPARAM, LPARAM, bool&) { return 0; }

void CDialog::EnableToolTips() {
    // One tooltip per window; m_toolTip is cleared on WM_NCDESTROY, so a later window of the same
    // object can get its own.
    if (!m_hWnd || m_toolTip)
        return;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // Owned by the dialog, so it goes when the dialog goes.
    m_toolTip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!m_toolTip)
        return;
    ToolTipFill fill = {m_hWnd, m_toolTip};
    EnumChildWindows(m_hWnd, AddToolTip, reinterpret_cast<LPARAM>(&fill));
}

HFONT CDialog::CreateDialogFont(int weight, bool underline) const {
    // WM_GETFONT answers null for a dialog that uses the system font, and DEFAULT_GUI_FONT is
    // taken then, as it is when there is no window.
    const HFONT font = m_hWnd ? reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
    LOGFONTA logFont = {};
    // GetObjectA returns the bytes it wrote; anything short of a full LOGFONTA counts as failure.
    if (!font || GetObjectA(font, sizeof(logFont), &logFont) != sizeof(logFont))
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
    logFont.lfWeight = weight;
    logFont.lfUnderline = underline ? TRUE : FALSE;
    return CreateFontIndirectA(&logFont);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent before WM_INITDIALOG (such as WM_SETFONT) find no object and get FALSE, which
    // is the system's default handling.
    CDialog* dialog = static_cast<CDialog*>(GetPropA(hwnd, kObjectProperty));
    if (!dialog && message == WM_INITDIALOG && lParam) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = hwnd;
        // Stored as the CWnd base, so code that reads the property as a CWnd finds this object.
        SetPropA(hwnd, kObjectProperty, static_cast<CWnd*>(dialog));
    }
    if (!dialog)
        return FALSE;
    INT_PTR result = FALSE;
    try {
        result = dialog->Dispatch(message, wParam, lParam);
    } catch (...) {
        // No exception may unwind through the system's frames.
        result = FALSE;
    }
    // Runs after WM_NCDESTROY has been dispatched; handles are cleared before PostNcDestroy, and
    // the object is not touched here after that call.
    if (message == WM_NCDESTROY) {
        RemovePropA(hwnd, kObjectProperty);
        dialog->m_hWnd = nullptr;
        dialog->m_toolTip = nullptr;
        dialog->PostNcDestroy();
    }
    return result;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    const INT_PTR own = OnMessage(message, wParam, lParam, handled);
    if (handled)
        return own;
    switch (message) {
    case WM_INITDIALOG:
        // TRUE lets the system put the focus on the first control.
        return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // For WM_CTLCOLOR* a dialog procedure returns the brush itself rather than TRUE.
        return reinterpret_cast<INT_PTR>(
            OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message));
    default:
        return FALSE;
    }
}

LRESULT CALLBACK CDialog::MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    // MSGF_DIALOGBOX marks messages of a dialog's own loop; only those for the innermost modal
    // dialog or its controls are offered to it.
    if (code == MSGF_DIALOGBOX && t_modal && t_modal->m_hWnd) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        const HWND dialog = t_modal->m_hWnd;
        if (msg && (msg->hwnd == dialog || IsChild(dialog, msg->hwnd)) && t_modal->PreTranslateMessage(msg))
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
