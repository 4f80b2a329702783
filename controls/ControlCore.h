// What every self-drawn control shares: the per-window record holding the control's own copy of its
// description, class registration, the two common messages, the common notifications, the handlers of the
// visual states and the painting of background and border. Every function takes the control's window first
// and does nothing (or answers 0, false or null) for a null window or a window without a description.
#pragma once

#include "controls/ControlItem.h"
#include "image/DcFormats.h"
#include "image/GdiHolders.h"

#include <string>

// Common messages of the description-based classes; their own messages start at WM_USER + 2.
constexpr UINT XCM_SETITEM = WM_USER;     // lParam: description, copied; non-zero when a record was replaced
constexpr UINT XCM_GETITEM = WM_USER + 1; // the control's own description, or 0

// Common notification codes (WM_NOTIFY to the parent); the classes' own run downward from -959.
constexpr int XCN_HOT = -951;
constexpr int XCN_LEAVE = -952;
constexpr int XCN_LBUTTONDOWN = -953;
constexpr int XCN_LBUTTONUP = -954;
constexpr int XCN_RBUTTONDOWN = -955;
constexpr int XCN_RBUTTONUP = -956;
constexpr int XCN_ACTIVATED = -957;
constexpr int XCN_DEACTIVATED = -958;

// Registers a window class for the life of the object (one file-scope object per class).
class CWindowClassRegistrar {
public:
    CWindowClassRegistrar(const char* className, WNDPROC proc, HBRUSH background = nullptr);
    ~CWindowClassRegistrar();
    CWindowClassRegistrar(const CWindowClassRegistrar&) = delete;
    CWindowClassRegistrar& operator=(const CWindowClassRegistrar&) = delete;

    bool IsRegistered() const { return m_atom != 0; }

private:
    const char* m_className;
    ATOM m_atom;
};

// The per-window record of a description-based control, hung on GWLP_USERDATA. A class keeps its own
// fields in a derived record; the record owns its description.
class CControlRecord {
public:
    explicit CControlRecord(CControlItem* item) : m_item(item) {}
    virtual ~CControlRecord() { delete m_item; }
    CControlRecord(const CControlRecord&) = delete;
    CControlRecord& operator=(const CControlRecord&) = delete;

    CControlItem* m_item;
};

// Makes a window's record from a copy of the given description (never null); null on failure.
using ControlRecordMaker = CControlRecord* (*)(const CControlItem* item);

// A record whose description is a copy of `item` as class Item (the parts they share, when `item` is
// another class).
template <class Item>
CControlRecord* MakeRecordOf(const CControlItem* item);
// A new description of class Item copied from `item` (see MakeRecordOf); null for null or on failure.
template <class Item>
Item* MakeItemCopy(const CControlItem* item);

CControlRecord* GetControlRecord(HWND window);

// The common part of a description-based window procedure: creation and destruction of the record, the
// two common messages, painting of background and border, the cursor, hit-testing and the mouse. Class
// procedures handle their own messages first and pass the rest here. No exception leaves it.
LRESULT DefControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlRecordMaker make);

// Window utilities.
HINSTANCE GetWindowInstance(HWND window);
int GetWindowId(HWND window);
std::string GetWindowClassName(HWND window);
void InvalidateClient(HWND window);
HBRUSH GetWindowClassBrush(HWND window);
bool IsCursorOverWindow(HWND window);

// Notifications: WM_NOTIFY with {sender, its id, code} to the parent; the parent's answer.
LRESULT NotifyParent(HWND control, int code);
// A child's notification relayed to the relaying window's parent, naming the child as the sender.
LRESULT NotifyParentFor(HWND relay, HWND child, int code);

// Description access.
CControlItem* GetControlItem(HWND window);
HCURSOR GetControlCursor(HWND window);
int GetControlValue(HWND window);
int GetControlState(HWND window);
void SetControlState(HWND window, int state, bool repaint);
void SetControlPressed(HWND window, bool pressed);
void SetControlActive(HWND window);
void ClearControlActive(HWND window);
bool SetControlPopupPoint(HWND window, const POINT* point);
bool GetControlPopupPoint(HWND window, POINT* point);
bool GetControlClickPoint(HWND window, bool left, POINT* point, bool toScreen);

// Common handlers; positions as the messages carry them.
LRESULT OnControlNcHitTest(HWND window, int x, int y);
void OnControlMouseMove(HWND window, int x, int y);
LRESULT OnControlMouseLeave(HWND window);
void OnControlLButtonDown(HWND window, int x, int y);
void OnControlLButtonUp(HWND window, int x, int y);
void OnControlRButtonDown(HWND window, int x, int y);
void OnControlRButtonUp(HWND window, int x, int y);
void OnControlLButtonDblClk(HWND window);
// The keyboard focus for a click on the control, unless its top-level window did not take the activation from
// another window of the program (a floating tool box): a click there leaves the keyboard with the window that has it.
void TakeFocusOnClick(HWND window);

// Background and 3-D border of the control's current state, into `dc`.
void PaintControlItem(HWND window, HDC dc);
// The brush a description paints with: its own LOGBRUSH (made into `made`), the shared brush, the null brush
// under a shared bitmap, else its fallback colour (into `made`; white when even that cannot be made).
HBRUSH DescriptionBrush(const CBrushSpec& spec, GdiObject<HBRUSH>* made);

// ---- implementation of the template

#include "controls/ContainerItem.h"

#include <new>

template <class Item>
Item* MakeItemCopy(const CControlItem* item) {
    if (!item)
        return nullptr;
    if (const Item* same = dynamic_cast<const Item*>(item))
        return new (std::nothrow) Item(same);
    Item* copy = new (std::nothrow) Item;
    if (!copy)
        return nullptr;
    const CContainerItem* sourceContainer = dynamic_cast<const CContainerItem*>(item);
    CContainerItem* ownContainer = dynamic_cast<CContainerItem*>(static_cast<CControlItem*>(copy));
    if (sourceContainer && ownContainer)
        *ownContainer = *sourceContainer;
    else
        static_cast<CControlItem&>(*copy) = *item;
    return copy;
}

template <class Item>
CControlRecord* MakeRecordOf(const CControlItem* item) {
    Item* copy = MakeItemCopy<Item>(item);
    if (!copy)
        return nullptr;
    CControlRecord* record = new (std::nothrow) CControlRecord(copy);
    if (!record)
        delete copy;
    return record;
}
