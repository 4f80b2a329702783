/*
 * Puts two child controls on a toolbar by turning placeholder buttons into wide separators and
 * laying a combo box and a caption button over their rectangles. CreateControls must run once the
 * toolbar window exists. It records the parent that will receive notifications, subclasses the
 * toolbar so that its WM_COMMAND and focus messages reach OnCommand and OnSetFocus, and then makes
 * the controls. FillFormatCombo and SetFormatSelection fill the combo and select in it, and the
 * Show methods re-place a control before showing it. A confirmed choice in the combo is passed on
 * to the recorded window as a WM_NOTIFY.
 */
#include "app/FormatToolBar.h"

#include "app/EditorApp.h"
#include "controls/ControlItems.h"
#include "controls/XButtonControl.h"
#include "editor/EditImageControl.h"
#include "image/MultiImage.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

#include <cstdio>

namespace {

// Pixel widths of the separators: a spacer before each control, then the combo's slot and the
// caption button's slot. The combo itself is made one pixel narrower than its slot.
constexpr int kSpacerWidth = 6;
constexpr int kComboWidth = 140;
// For a drop-down-list combo, the height given at creation includes the list that drops down, so
// this bounds the open list and not the closed box.
constexpr int kComboDropHeight = 100;
constexpr int kCaptionWidth = 100;
// The combo box reports its confirmed selection to the frame with this code.
constexpr UINT kComboSelectionCode = CBN_SELENDOK;

// Runs for every message to the toolbar, with the bar pointer that CreateControls stored as
// reference data. The bar only looks at the messages it handles; every message still goes on to
// DefSubclassProc, so the toolbar's own handling is never skipped.
LRESULT CALLBACK ToolbarSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
    auto* bar = reinterpret_cast<CFormatToolBar*>(data);
    switch (message) {
    case WM_COMMAND:
        bar->OnCommand(wParam, lParam);
        break;
    case WM_SETFOCUS:
        bar->OnSetFocus();
        break;
    // The subclass must be removed before the window is gone; the id matches the 1 passed to
    // SetWindowSubclass.
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, ToolbarSubclass, id);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// A class name longer than the 63-character buffer comes back cut short, so it can only compare
// unequal to a full name.
std::string ClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

} // namespace

// Both creators are called even when the combo fails, because each result is kept before they are
// combined.
bool CFormatToolBar::CreateControls() {
    if (!m_hWnd)
        return false;
    // The parent at this moment is kept, because the toolbar's parent changes later.
    m_notifyWnd = GetParent(m_hWnd);
    SetWindowSubclass(m_hWnd, ToolbarSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
    SetNewButtonDropDown();
    const bool combo = CreateFormatCombo();
    const bool button = CreateFormatButton();
    return combo && button;
}

void CFormatToolBar::SetNewButtonDropDown() {
    // Commands to the New button only when the toolbar has it.
    if (CommandToIndex(ID_FILE_NEW) < 0)
        return;
    // With a zero mask, the extended style becomes exactly the drop-down-arrow style, which draws
    // the arrow beside a drop-down button.
    SendMessageA(m_hWnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_STYLE;
    // Without TBIF_BYINDEX the wParam is the command id, not an index. The style is read first so
    // that only the drop-down bit is added.
    SendMessageA(m_hWnd, TB_GETBUTTONINFOA, ID_FILE_NEW, reinterpret_cast<LPARAM>(&info));
    info.fsStyle |= BTNS_DROPDOWN;
    SendMessageA(m_hWnd, TB_SETBUTTONINFOA, ID_FILE_NEW, reinterpret_cast<LPARAM>(&info));
}

// Returns false when no button carries the id, and otherwise the result of the insert.
bool CFormatToolBar::MakeSeparator(UINT id, int width) {
    const int index = CommandToIndex(id);
    if (index < 0)
        return false;
    TBBUTTON old = {};
    SendMessageA(m_hWnd, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&old));
    // A separator's width is its image index; the button is put back as one, keeping its command and state.
    TBBUTTON button = {};
    button.iBitmap = width;
    button.idCommand = static_cast<int>(id);
    button.fsState = old.fsState;
    button.fsStyle = BTNS_SEP;
    // Deleting and then inserting at the same index keeps the separator in the button's position.
    SendMessageA(m_hWnd, TB_DELETEBUTTON, index, 0);
    return SendMessageA(m_hWnd, TB_INSERTBUTTONA, index, reinterpret_cast<LPARAM>(&button)) != 0;
}

// Moves the control to the left edge of the separator's item rectangle without resizing it. It
// does nothing for a null control, a missing command or a rectangle the toolbar will not give.
void CFormatToolBar::PlaceOver(HWND control, UINT id, bool centre) {
    const int index = CommandToIndex(id);
    RECT place = {};
    if (!control || index < 0 || !SendMessageA(m_hWnd, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place)))
        return;
    int top = place.top;
    if (centre) {
        RECT own = {};
        GetWindowRect(control, &own);
        // Centres the control vertically with one extra pixel down. For example, a 22-pixel item
        // and a 20-pixel control give top + (22 - 20) / 2 + 1 = top + 2.
        top += (place.bottom - place.top - (own.bottom - own.top)) / 2 + 1;
    }
    SetWindowPos(control, nullptr, place.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CFormatToolBar::CreateFormatCombo() {
    if (!m_hWnd)
        return false;
    // The spacer is optional; only the combo's own slot must exist.
    MakeSeparator(ID_FORMAT_SPACER, kSpacerWidth);
    if (!MakeSeparator(ID_FORMAT_COMBO, kComboWidth))
        return false;
    RECT place = {};
    SendMessageA(m_hWnd, TB_GETITEMRECT, CommandToIndex(ID_FORMAT_COMBO), reinterpret_cast<LPARAM>(&place));
    // Created at the slot's corner, then moved by PlaceOver to be centred in the slot's height.
    m_combo = CreateWindowExA(
        0, WC_COMBOBOXA, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, place.left,
        place.top, kComboWidth - 1, kComboDropHeight, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ID_FORMAT_COMBO)), GetModuleHandleA(nullptr), nullptr);
    if (!m_combo)
        return false;
    PlaceOver(m_combo, ID_FORMAT_COMBO, true);
    SendMessageA(m_combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return true;
}

bool CFormatToolBar::CreateFormatButton() {
    if (!m_hWnd)
        return false;
    // As with the combo, only the caption's slot and a registered control class are required.
    MakeSeparator(ID_HOTSPOT_SPACER, kSpacerWidth);
    if (!MakeSeparator(ID_HOTSPOT_CAPTION, kCaptionWidth) || !RegisterXButtonControlClass())
        return false;
    RECT place = {};
    SendMessageA(m_hWnd, TB_GETITEMRECT, CommandToIndex(ID_HOTSPOT_CAPTION), reinterpret_cast<LPARAM>(&place));
    CXButtonItem item;
    // Fills the whole slot rectangle. The item goes to the control through the creation
    // parameters.
    m_captionButton = CreateWindowExA(0, "XButtonControl", nullptr, WS_CHILD | WS_VISIBLE, place.left, place.top,
                                      place.right - place.left, place.bottom - place.top, m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ID_HOTSPOT_CAPTION)),
                                      GetModuleHandleA(nullptr), &item);
    return m_captionButton != nullptr;
}

void CFormatToolBar::FillFormatCombo(HWND editor) {
    // Any other window, or no combo, leaves the combo untouched.
    if (!m_combo || !editor || ClassName(editor) != "XEditImageControl")
        return;
    // Emptied before the list is asked for, so an editor with no formats leaves the combo empty.
    SendMessageA(m_combo, CB_RESETCONTENT, 0, 0);
    const auto* formats = reinterpret_cast<const ImageFormatList*>(SendMessageA(editor, XEIM_GETFORMATLIST, 0, 0));
    if (!formats || formats->empty())
        return;
    for (const CImageFormat* format : *formats) {
        if (!format)
            continue;
        char text[96] = {};
        // Gives entries such as "32x32 - " followed by the depth name. Without CBS_SORT, entries
        // keep the list's order, so a combo index equals a list position.
        std::snprintf(text, sizeof(text), "%dx%d - %s", static_cast<int>(format->m_width),
                      static_cast<int>(format->m_height), CEditorApp::GetColorDepthName(format->m_bitCount).c_str());
        SendMessageA(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    const LRESULT number = SendMessageA(editor, XEIM_GETFORMATNUMBER, 0, 0);
    // The editor's format number counts from 1: number 3 selects entry 2, and 0 gives -1, which
    // clears the selection.
    SendMessageA(m_combo, CB_SETCURSEL, static_cast<WPARAM>(number - 1), 0);
}

void CFormatToolBar::ShowFormatCombo(bool show) {
    if (!m_combo)
        return;
    // Buttons before it may have been shown or hidden since it was placed.
    if (show)
        PlaceOver(m_combo, ID_FORMAT_COMBO, true);
    ShowWindow(m_combo, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CFormatToolBar::ShowFormatButton(bool show) {
    if (!m_captionButton)
        return;
    // The caption button fills its slot's height, so it is placed without centring.
    if (show)
        PlaceOver(m_captionButton, ID_HOTSPOT_CAPTION, false);
    ShowWindow(m_captionButton, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CFormatToolBar::SetFormatSelection(const CFormatSelection* selection, bool selectIndex, bool setCaption) {
    if (!selection)
        return;
    if (selectIndex && m_combo) {
        // An index outside the combo's entries is stored as -1 and leaves the combo's current
        // choice as it was. For example, with 4 entries, index 4 is stored as -1.
        const int count = static_cast<int>(SendMessageA(m_combo, CB_GETCOUNT, 0, 0));
        int index = selection->m_index;
        if (index < 0 || index >= count)
            index = -1;
        m_selection.m_index = index;
        if (index != -1)
            SendMessageA(m_combo, CB_SETCURSEL, index, 0);
    }
    // The caption is only handed to the button; the kept selection records just the index.
    if (setCaption && m_captionButton) {
        SendMessageA(m_captionButton, XBTM_SETCAPTION, 0, reinterpret_cast<LPARAM>(selection->m_caption.c_str()));
    }
}

bool CFormatToolBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only a confirmed choice in this toolbar's own combo is handled; anything else returns false.
    if (!m_combo || reinterpret_cast<HWND>(lParam) != m_combo || HIWORD(wParam) != kComboSelectionCode)
        return false;
    NMHDR header = {};
    header.hwndFrom = m_combo;
    header.idFrom = ID_FORMAT_COMBO;
    header.code = kComboSelectionCode;
    // Falls back to the current parent when no window was recorded.
    const HWND target = m_notifyWnd ? m_notifyWnd : GetParent(m_hWnd);
    SendMessageA(target, WM_NOTIFY, ID_FORMAT_COMBO, reinterpret_cast<LPARAM>(&header));
    return true;
}

void CFormatToolBar::OnSetFocus() {
    // Asks for the range 0 to -1, which spans all the text.
    if (m_combo)
        SendMessageA(m_combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}
