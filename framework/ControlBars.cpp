#include "framework/ControlBars.h"

#include "framework/FrameWnd.h"
#include "framework/WinApp.h"

#include <commctrl.h>

namespace {

// The toolbar resource type of the shell: WORD version 1, width, height, count, then the command ids.
constexpr WORD kToolbarResourceType = 241;

// A toolbar button's update state.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(bool on = true) override {
        SendMessageA(m_toolbar, TB_ENABLEBUTTON, m_id, MAKELONG(on ? TRUE : FALSE, 0));
    }
    void SetCheck(int check = 1) override {
        SendMessageA(m_toolbar, TB_CHECKBUTTON, m_id, MAKELONG(check ? TRUE : FALSE, 0));
    }
    HWND m_toolbar = nullptr;
};

int TextWidth(HWND window, const std::string& text) {
    const HDC dc = GetDC(window);
    if (!dc)
        return 0;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cx;
}

} // namespace

bool CControlBar::IsVisible() const {
    return m_hWnd && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

int CControlBar::CalcHeight(int) {
    RECT rect = {};
    if (m_hWnd)
        GetWindowRect(m_hWnd, &rect);
    return rect.bottom - rect.top;
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*) {}

CToolBar::~CToolBar() {
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

bool CToolBar::CreateEx(CFrameWnd* parent, DWORD controlStyle, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd)
        return false;
    const DWORD fullStyle = style | controlStyle | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;
    if (!Create(0, TOOLBARCLASSNAMEA, nullptr, fullStyle, 0, 0, 0, 0, parent->m_hWnd,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return false;
    SendMessageA(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return true;
}

bool CToolBar::LoadToolBar(UINT resourceId) {
    if (!m_hWnd)
        return false;
    const HINSTANCE module = GetFrameworkResourceModule();
    const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(kToolbarResourceType));
    const DWORD size = found ? SizeofResource(module, found) : 0;
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data || size < 8)
        return false;
    auto word = [data](DWORD pos) { return static_cast<WORD>(data[pos] | (data[pos + 1] << 8)); };
    const WORD version = word(0), width = word(2), height = word(4), count = word(6);
    if (version != 1 || width == 0 || height == 0 || 8 + static_cast<DWORD>(count) * 2 > size)
        return false;

    std::vector<TBBUTTON> buttons(count);
    int images = 0;
    for (WORD i = 0; i < count; ++i) {
        TBBUTTON& button = buttons[i];
        const WORD id = word(8 + i * 2);
        if (id == 0) {
            button.fsStyle = BTNS_SEP;
        } else {
            button.iBitmap = images++;
            button.idCommand = id;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BTNS_BUTTON;
        }
    }
    SendMessageA(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELONG(width, height));
    SendMessageA(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELONG(width + 7, height + 7));
    if (images > 0) {
        // Grey, black and white of the picture follow the system's button colours.
        const HBITMAP bitmap = CreateMappedBitmap(module, resourceId, 0, nullptr, 0);
        if (!bitmap)
            return false;
        TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
        if (SendMessageA(m_hWnd, TB_ADDBITMAP, images, reinterpret_cast<LPARAM>(&add)) == -1) {
            DeleteObject(bitmap);
            return false;
        }
        if (m_bitmap)
            DeleteObject(m_bitmap);
        m_bitmap = bitmap;
    }
    return SendMessageA(m_hWnd, TB_ADDBUTTONSA, count, reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

int CToolBar::GetButtonCount() const {
    return m_hWnd ? static_cast<int>(SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)) : 0;
}

UINT CToolBar::GetItemID(int index) const {
    TBBUTTON button = {};
    if (!m_hWnd || !SendMessageA(m_hWnd, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)))
        return 0;
    return (button.fsStyle & BTNS_SEP) ? 0 : static_cast<UINT>(button.idCommand);
}

int CToolBar::CommandToIndex(UINT id) const {
    return m_hWnd ? static_cast<int>(SendMessageA(m_hWnd, TB_COMMANDTOINDEX, id, 0)) : -1;
}

SIZE CToolBar::GetMaxSize() const {
    SIZE size = {};
    if (m_hWnd)
        SendMessageA(m_hWnd, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

int CToolBar::CalcHeight(int) {
    return GetMaxSize().cy;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target) {
    CToolCmdUI ui;
    ui.m_toolbar = m_hWnd;
    const int count = GetButtonCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = GetItemID(i);
        if (id == 0)
            continue;
        ui.m_id = id;
        if (!target->RouteCmdMsg(id, &ui))
            ui.Enable(false);
    }
}

bool CReBar::Create(CFrameWnd* parent, DWORD controlStyle, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd)
        return false;
    m_frame = parent;
    const DWORD fullStyle = style | controlStyle | CCS_NODIVIDER | CCS_NOPARENTALIGN;
    if (!CWnd::Create(WS_EX_TOOLWINDOW, REBARCLASSNAMEA, nullptr, fullStyle, 0, 0, 0, 0, parent->m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return false;
    REBARINFO info = {};
    info.cbSize = sizeof(info);
    SendMessageA(m_hWnd, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

bool CReBar::AddBar(CToolBar* bar, UINT bandStyle) {
    if (!m_hWnd || !bar || !bar->m_hWnd)
        return false;
    const SIZE size = bar->GetMaxSize();
    REBARBANDINFOA band = {};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
    band.fStyle = bandStyle;
    band.hwndChild = bar->m_hWnd;
    band.cxMinChild = size.cx;
    band.cyMinChild = size.cy;
    band.cx = size.cx;
    band.wID = static_cast<UINT>(m_bands.size());
    if (!SendMessageA(m_hWnd, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)))
        return false;
    // The band made the bar its child: its commands and tips must still reach the frame.
    SendMessageA(bar->m_hWnd, TB_SETPARENT, reinterpret_cast<WPARAM>(m_frame->m_hWnd), 0);
    m_bands.push_back(bar);
    return true;
}

int CReBar::CalcHeight(int) {
    if (!m_hWnd)
        return 0;
    return static_cast<int>(SendMessageA(m_hWnd, RB_GETBARHEIGHT, 0, 0));
}

void CReBar::OnUpdateCmdUI(CFrameWnd* target) {
    for (CToolBar* bar : m_bands)
        bar->OnUpdateCmdUI(target);
}

bool CStatusBar::Create(CFrameWnd* parent, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd)
        return false;
    return CWnd::Create(0, STATUSCLASSNAMEA, nullptr, style | SBARS_SIZEGRIP | CCS_BOTTOM, 0, 0, 0, 0,
                        parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

bool CStatusBar::SetIndicators(const UINT* ids, int count) {
    if (!m_hWnd || !ids || count <= 0 || count > 255)
        return false;
    m_ids.assign(ids, ids + count);
    m_widths.assign(count, -1);
    m_texts.assign(count, std::string());
    m_ownerDraw.assign(count, false);
    for (int i = 0; i < count; ++i) {
        if (ids[i] == 0)
            continue;
        const std::string text = LoadResourceString(ids[i]);
        if (text.empty())
            return false;
        // A little room on each side of the widest text the pane will hold.
        m_widths[i] = TextWidth(m_hWnd, text) + 8;
    }
    LayoutPanes();
    return true;
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_ids[index] : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (m_ids[i] == id)
            return i;
    }
    return -1;
}

int CStatusBar::GetPaneWidth(int index) const {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return 0;
    RECT rect = {};
    SendMessageA(m_hWnd, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect));
    return rect.right - rect.left;
}

void CStatusBar::SetPaneText(int index, const char* text) {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return;
    const std::string value = text ? text : "";
    if (m_texts[index] == value && !m_ownerDraw[index])
        return;
    m_texts[index] = value;
    if (!m_ownerDraw[index])
        SendMessageA(m_hWnd, SB_SETTEXTA, index, reinterpret_cast<LPARAM>(m_texts[index].c_str()));
}

std::string CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? m_texts[index] : std::string();
}

void CStatusBar::SetPaneOwnerDraw(int index) {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return;
    m_ownerDraw[index] = true;
    SendMessageA(m_hWnd, SB_SETTEXTA, index | SBT_OWNERDRAW, 0);
}

void CStatusBar::SetOwnerDrawText(int index, const std::string& text) {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return;
    m_ownerDraw[index] = true;
    m_texts[index] = text;
    SendMessageA(m_hWnd, SB_SETTEXTA, index | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(m_texts[index].c_str()));
    // The control skips the repaint when the item data stays the same.
    InvalidatePane(index);
}

void CStatusBar::InvalidatePane(int index) {
    if (!m_hWnd || index < 0 || index >= GetCount())
        return;
    RECT rect = {};
    if (SendMessageA(m_hWnd, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect)))
        InvalidateRect(m_hWnd, &rect, TRUE);
}

int CStatusBar::CalcHeight(int width) {
    if (!m_hWnd)
        return 0;
    // The bar keeps its own height; it is asked by letting it size itself.
    SendMessageA(m_hWnd, WM_SIZE, 0, 0);
    LayoutPanes();
    return CControlBar::CalcHeight(width);
}

void CStatusBar::LayoutPanes() {
    if (!m_hWnd || m_ids.empty())
        return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // Fixed panes from the right edge, leaving room for the size grip; the stretching pane takes the rest.
    std::vector<int> rights(m_ids.size());
    int right = client.right - GetSystemMetrics(SM_CXVSCROLL);
    int fixed = 0;
    for (int w : m_widths)
        fixed += w > 0 ? w : 0;
    int x = right - fixed;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_widths[i] < 0) {
            if (x < static_cast<int>(i) * 2)
                x = static_cast<int>(i) * 2;
            rights[i] = x;
        } else {
            x += m_widths[i];
            rights[i] = x;
        }
    }
    rights.back() = -1;
    SendMessageA(m_hWnd, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd*) {
    // Caps Lock and Num Lock show their text only while the key is on.
    for (int i = 0; i < GetCount(); ++i) {
        const int key = m_ids[i] == ID_INDICATOR_CAPS ? VK_CAPITAL : m_ids[i] == ID_INDICATOR_NUM ? VK_NUMLOCK : 0;
        if (key)
            SetPaneText(i, (GetKeyState(key) & 1) ? LoadResourceString(m_ids[i]).c_str() : "");
    }
}
