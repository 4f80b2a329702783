/*
 * Ties window handles to CWnd objects and routes their messages through one shared procedure.
 * Create records the object in a per-thread slot; Trampoline attaches it on the window's first
 * message, passes each message to WindowProc, and DefWindowProc sends it on to the saved control
 * procedure or the system default. On WM_NCDESTROY the tie is cut before PostNcDestroy runs.
 * SubclassControl ties an existing window by swapping its procedure, and the destructor swaps it
 * back. Menu command updates and string-resource loading share the resource module chosen by the
 * application.
 */
#include "framework/Wnd.h"

#include "framework/WinApp.h"

namespace {

// The window property that holds the object pointer; FromHandle, the destructor and Trampoline all
// read or clear it.
const char kObjectProperty[] = "LumadrelWnd";
// The object whose window CreateWindowEx is making on this thread: its first message attaches it.
thread_local CWnd* t_creating = nullptr;

} // namespace

bool CCmdTarget::OnCmdMsg(UINT, CCmdUI*) {
    return false;
}

// Only undoes the tie when the property still names this object, so a handle reused for another
// window is left alone.
CWnd::~CWnd() {
    // A window that outlives its object must not reach it any more.
    if (m_hWnd && IsWindow(m_hWnd) && GetPropA(m_hWnd, kObjectProperty) == this) {
        RemovePropA(m_hWnd, kObjectProperty);
        if (m_superProc)
            SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
    }
}

// An m_hWnd equal to hwnd is allowed: Create of a system-class window names it without tying it,
// so that window can be subclassed afterwards.
bool CWnd::SubclassControl(HWND hwnd) {
    // The object may already name the window it made of a system class.
    if ((m_hWnd && m_hWnd != hwnd) || !hwnd || !IsWindow(hwnd) || FromHandle(hwnd))
        return false;
    // Without a previous procedure there is nothing for DefWindowProc to chain to.
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    if (!previous)
        return false;
    m_hWnd = hwnd;
    m_superProc = previous;
    // The property is set before the procedure is swapped, so the first message through Trampoline
    // already finds its object.
    SetPropA(hwnd, kObjectProperty, this);
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Trampoline));
    return true;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<CWnd*>(GetPropA(hwnd, kObjectProperty)) : nullptr;
}

namespace {

// An existing class of that name in this module is reused as it is, even if its style, brush or
// icon differ; null only when registration fails.
const char* RegisterTrampolineClass(const char* name, UINT style, HBRUSH background, HICON icon, HCURSOR cursor,
                                    WNDPROC procedure) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    if (GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc))
        return name;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    return RegisterClassExA(&wc) ? name : nullptr;
}

} // namespace

const char* CWnd::RegisterClassOnce(const char* name, UINT style, HBRUSH background, HICON icon) {
    return RegisterTrampolineClass(name, style, background, icon, LoadCursor(nullptr, IDC_ARROW), Trampoline);
}

const char* CWnd::RegisterPlainClassOnce(const char* name) {
    return RegisterTrampolineClass(name, 0, nullptr, nullptr, nullptr, Trampoline);
}

bool CWnd::Create(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int cx,
                  int cy, HWND parent, HMENU menuOrId) {
    if (m_hWnd || !className)
        return false;
    // The outer object is saved and restored, so a child made during its parent's WM_CREATE
    // attaches to the child's object and the parent's slot comes back afterwards.
    CWnd* const outer = t_creating;
    t_creating = this;
    const HWND hwnd = CreateWindowExA(exStyle, className, title, style, x, y, cx, cy, parent, menuOrId,
                                      GetModuleHandleA(nullptr), nullptr);
    // Restored on failure as well, so a failed creation leaves no stale object behind.
    t_creating = outer;
    if (!hwnd)
        return false;
    // A window of a class of the system's keeps no tie to its object, but the object still names it.
    if (!m_hWnd && IsWindow(hwnd))
        m_hWnd = hwnd;
    return true;
}

void CWnd::DestroyWindow() {
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

bool CWnd::PreTranslateMessage(MSG*) {
    return false;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_superProc)
        return CallWindowProcA(m_superProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::Trampoline(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromHandle(hwnd);
    // Only an object not yet tied is attached, which makes the first message of a trampoline-class
    // window the one that ties it.
    if (!wnd && t_creating && !t_creating->m_hWnd) {
        wnd = t_creating;
        wnd->m_hWnd = hwnd;
        SetPropA(hwnd, kObjectProperty, wnd);
    }
    // Messages of windows that have no object go straight to the system default.
    if (!wnd)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // No exception may unwind through the system's frames.
        result = 0;
    }
    // The tie is cut and the fields cleared before PostNcDestroy, because that call may delete the
    // object; wnd is not touched after it.
    if (message == WM_NCDESTROY) {
        RemovePropA(hwnd, kObjectProperty);
        wnd->m_hWnd = nullptr;
        wnd->m_superProc = nullptr;
        wnd->PostNcDestroy();
    }
    return result;
}

// The base ignores text; only menu items can show it.
void CCmdUI::SetText(const char*) {}

// The item is found by m_index position, not by command id, so updaters that insert items must
// keep m_index right.
void CMenuCmdUI::Enable(bool on) {
    EnableMenuItem(m_menu, m_index, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CMenuCmdUI::SetCheck(int check) {
    CheckMenuItem(m_menu, m_index, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

// A null text clears the item's label.
void CMenuCmdUI::SetText(const char* text) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(text ? text : "");
    SetMenuItemInfoA(m_menu, m_index, TRUE, &info);
}

// Block id / 16 + 1, entry id % 16: for 57345 that is block 3585, entry 1, so one counted string
// is skipped first.
std::string LoadResourceString(UINT id) {
    // Strings live in blocks of 16; the block holds counted UTF-16 texts.
    const HINSTANCE module = GetFrameworkResourceModule();
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id / 16 + 1), MAKEINTRESOURCEA(6));
    if (!found)
        return std::string();
    const DWORD size = SizeofResource(module, found);
    const HGLOBAL loaded = LoadResource(module, found);
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data)
        return std::string();
    DWORD pos = 0;
    for (UINT i = 0; i < id % 16; ++i) {
        if (pos + 2 > size)
            return std::string();
        // A 16-bit little-endian count of UTF-16 units; skipping an entry moves pos by 2 + 2 x
        // length bytes.
        const DWORD length = data[pos] | (data[pos + 1] << 8);
        pos += 2 + length * 2;
    }
    if (pos + 2 > size)
        return std::string();
    const DWORD length = data[pos] | (data[pos + 1] << 8);
    pos += 2;
    // A zero-length entry counts as missing.
    if (length == 0 || pos + length * 2 > size)
        return std::string();
    std::wstring wide(length, L'\0');
    for (DWORD i = 0; i < length; ++i)
        wide[i] = static_cast<wchar_t>(data[pos + i * 2] | (data[pos + i * 2 + 1] << 8));
    // The first call measures the ANSI text and the second one fills it.
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(length), &text[0], bytes, nullptr, nullptr);
    return text;
}

// For "a\nb\nc", n = 1 gives "b", n = 2 gives "c" up to the end, and n = 3 gives an empty string.
std::string GetStringField(const std::string& text, int n) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t lf = text.find('\n', start);
        if (lf == std::string::npos)
            return std::string();
        start = lf + 1;
    }
    const size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

HINSTANCE GetFrameworkResourceModule() {
    const CWinApp* app = GetWinApp();
    const HINSTANCE module = app ? app->GetResourceHandle() : nullptr;
    return module ? module : GetModuleHandleA(nullptr);
}
