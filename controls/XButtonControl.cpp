/*
 * Implements the "XButtonControl" window class, which keeps a copy of its CXButtonItem in a
 * per-window record. The record's image list and tooltip flag are built once, after the default
 * control handling of WM_CREATE or XCM_SETITEM. Painting draws the core background and border
 * first, then one image of the strip, then the caption. The hover tooltip runs on WM_NCHITTEST,
 * WM_TIMER, WM_MOUSELEAVE and WM_DESTROY, and its text comes from the TTN_GETDISPINFOA
 * notification.
 */
#include "controls/XButtonControl.h"

#include "controls/ControlClasses.h"
#include "controls/ControlItems.h"
#include "controls/HoverTooltip.h"
#include "image/GdiHolders.h"

namespace {

class CXButtonControlData : public CControlRecord {
public:
    explicit CXButtonControlData(CXButtonItem* item) : CControlRecord(item) {}
    // The record owns the image list, so XBTM_GETIMAGELIST hands out a handle that is only valid
    // while this record lives.
    ~CXButtonControlData() override {
        if (m_imageList)
            ImageList_Destroy(m_imageList);
    }

    CXButtonItem* Item() const { return static_cast<CXButtonItem*>(m_item); }

    HIMAGELIST m_imageList = nullptr;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    bool m_tooltipEnabled = false;
    // Width of one image: the bitmap width divided by the image count, and 0 when no bitmap
    // loaded.
    bool m_built = false; // the image list and flags are made once the window is known
    CHoverTooltip m_tooltip;
};

CControlRecord* MakeButtonRecord(const CControlItem* item) {
    CXButtonItem* copy = MakeItemCopy<CXButtonItem>(item);
    if (!copy)
        return nullptr;
    // When the record cannot be allocated, the copy is deleted here, because nothing else owns it
    // yet; either failure returns null.
    CControlRecord* record = new (std::nothrow) CXButtonControlData(copy);
    if (!record)
        delete copy;
    return record;
}

CXButtonControlData* ButtonData(HWND window) { return dynamic_cast<CXButtonControlData*>(GetControlRecord(window)); }

// The bitmap is loaded once to measure it; the image list loads it again at that image width. An image
// count below 1 counts as 1, so the whole strip is one image.
void BuildRecord(HWND window, CXButtonControlData* data) {
    // Set before any early return, so a missing or unreadable bitmap is not loaded again on later
    // messages.
    data->m_built = true;
    const CXButtonItem* item = data->Item();
    data->m_tooltipEnabled = !item->m_tooltipText.empty();
    if (item->m_imageBitmap == 0)
        return;
    const HINSTANCE instance = GetWindowInstance(window);
    const LPCSTR resource = MAKEINTRESOURCEA(item->m_imageBitmap);
    GdiObject<HBITMAP> measured(LoadBitmapA(instance, resource));
    BITMAP info{};
    if (!measured || !GetObjectA(measured.get(), sizeof(info), &info))
        return;
    const int count = item->m_imageCount > 0 ? item->m_imageCount : 1;
    // For example, a 96-pixel strip with 4 images gives 24-pixel images; a strip narrower than the
    // count gives 0, and then no list is made.
    data->m_imageWidth = info.bmWidth / count;
    data->m_imageHeight = info.bmHeight;
    if (data->m_imageWidth > 0)
        data->m_imageList =
            ImageList_LoadImageA(instance, resource, data->m_imageWidth, 1, item->m_maskColor, IMAGE_BITMAP, 0);
}

LRESULT BuildThrough(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The default handling runs first and is given the record factory, so the record is looked up
    // only after it has had its chance to be made.
    const LRESULT result = DefControlProc(window, message, wParam, lParam, &MakeButtonRecord);
    CXButtonControlData* data = ButtonData(window);
    if (data && !data->m_built)
        BuildRecord(window, data);
    return result;
}

void DrawCaption(HDC dc, const CXButtonControlData* data, const RECT& client) {
    const CXButtonItem* item = data->Item();
    // Nothing is drawn without a font, without a caption, or when the client area has no width.
    if (!item->m_font || client.right - client.left <= 0 || item->m_caption.empty())
        return;
    RECT text = client;
    text.left += item->m_borderWidth;
    text.right -= item->m_borderWidth;
    if (data->m_imageList)
        text.left += (item->m_margins ? item->m_margins->left : 0) + data->m_imageWidth;

    COLORREF background = RGB(255, 255, 255);
    if (const CBrushSpec* brush = item->GetCurrentBrush())
        background = brush->GetLogBrush() ? brush->GetLogBrush()->lbColor : 0;
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Alignment codes: 0 is left (or top), 1 is right (or bottom), and any other value centres.
    format |= item->m_horzAlign == 0 ? DT_LEFT : item->m_horzAlign == 1 ? DT_RIGHT : DT_CENTER;
    format |= item->m_vertAlign == 0 ? DT_TOP : item->m_vertAlign == 1 ? DT_BOTTOM : DT_VCENTER;

    // A new font is created from the item's LOGFONT on every paint and released when this function
    // returns.
    GdiObject<HFONT> font(CreateFontIndirectA(item->m_font));
    SelectGuard selectFont(dc, font.get());
    const COLORREF oldText = SetTextColor(dc, item->GetCurrentTextColor());
    const COLORREF oldBack = SetBkColor(dc, background);
    DrawTextA(dc, item->m_caption.c_str(), static_cast<int>(item->m_caption.size()), &text, format);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
}

void OnTooltipText(HWND window, NMHDR* header) {
    CXButtonControlData* data = ButtonData(window);
    if (!data || !header || header->code != TTN_GETDISPINFOA)
        return;
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    // The pointer refers to the item's own string, so it stays valid only until that tooltip text
    // is changed.
    info->lpszText = const_cast<char*>(data->Item()->m_tooltipText.c_str());
}

LRESULT ButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
    case XCM_SETITEM: return BuildThrough(window, message, wParam, lParam);
    case WM_DESTROY:
        if (CXButtonControlData* data = ButtonData(window))
            data->m_tooltip.StopTimer(window);
        return DefControlProc(window, message, wParam, lParam, &MakeButtonRecord);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (const HDC dc = BeginPaint(window, &paint))
            PaintXButtonControl(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_NOTIFY:
        if (!ButtonData(window))
            return 0;
        OnTooltipText(window, reinterpret_cast<NMHDR*>(lParam));
        // Returns 1 whenever a record exists, whatever the notification was.
        return 1;
    case WM_NCHITTEST: {
        const LRESULT hit = OnControlNcHitTest(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        if (CXButtonControlData* data = ButtonData(window))
            data->m_tooltip.OnHitTest(window);
        return hit;
    }
    case WM_TIMER:
        if (CXButtonControlData* data = ButtonData(window))
            data->m_tooltip.OnTimer(window, wParam, data->m_tooltipEnabled);
        else
            KillTimer(window, wParam); // a timer outliving its record
        return 0;
    case WM_MOUSELEAVE:
        if (CXButtonControlData* data = ButtonData(window))
            data->m_tooltip.OnLeave(window);
        return OnControlMouseLeave(window);
    case WM_LBUTTONDBLCLK: OnControlLButtonDblClk(window); return 0;
    case XBTM_GETVALUE: return GetControlValue(window);
    case XBTM_SETPRESSED: SetControlPressed(window, lParam != 0); return 0;
    case XBTM_GETSTATE: return GetControlState(window);
    case XBTM_SETSTATE: SetControlState(window, static_cast<int>(wParam), lParam != 0); return 0;
    case XBTM_GETIMAGELIST: {
        const CXButtonControlData* data = ButtonData(window);
        return data ? reinterpret_cast<LRESULT>(data->m_imageList) : 0;
    }
    case XBTM_SETCAPTION: {
        CXButtonControlData* data = ButtonData(window);
        const char* text = reinterpret_cast<const char*>(lParam);
        if (data && text) {
            // The copy in the record is changed, not the description the control was made from.
            data->Item()->m_caption = text;
            InvalidateClient(window);
        }
        return 0;
    }
    default: return DefControlProc(window, message, wParam, lParam, &MakeButtonRecord);
    }
}

CClassRegistration s_registration("XButtonControl", XButtonControlProc);

} // namespace

bool RegisterXButtonControlClass() { return s_registration.Register(); }
void UnregisterXButtonControlClass() { s_registration.Unregister(); }

LRESULT CALLBACK XButtonControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window)
        return 0;
    try {
        return ButtonMessage(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

void PaintXButtonControl(HWND window, HDC dc) {
    const CXButtonControlData* data = ButtonData(window);
    if (!data || !dc)
        return;
    PaintControlItem(window, dc);
    const CXButtonItem* item = data->Item();
    RECT client{};
    GetClientRect(window, &client);
    if (item->m_margins && data->m_imageList) {
        const int count = item->m_imageCount > 0 ? item->m_imageCount : 1;
        // A state outside the strip shows image 0; with 4 images, state 5 draws image 0.
        const int index = item->m_state >= 0 && item->m_state < count ? item->m_state : 0;
        // With no caption the image is centred horizontally: in a 100-pixel client, a 24-pixel
        // image starts at 38. Otherwise it starts at the left margin.
        const int x = item->m_caption.empty() ? (client.right - data->m_imageWidth) / 2 : item->m_margins->left;
        int y = (client.bottom - data->m_imageHeight) / 2;
        // An image taller than the client is pinned to the top instead of starting above it.
        if (y < 0)
            y = 0;
        ImageList_DrawEx(data->m_imageList, index, dc, x, y, data->m_imageWidth, data->m_imageHeight, CLR_NONE,
                         CLR_NONE, ILD_TRANSPARENT);
    }
    DrawCaption(dc, data, client);
}
