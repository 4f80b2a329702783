/*
 * Makes a window class for a button whose look follows three states, normal, hot and pressed, each
 * with its own border, background and text colours and its own image from a bitmap strip. A
 * description record is copied into per-window data by Bind, at creation or on ROBM_SETDESC. Bind
 * also cuts the strip into an image list of equal-width images. Hover is detected on WM_NCHITTEST,
 * which also requests a WM_MOUSELEAVE, so the button turns hot on entry and normal on leaving.
 * ROBM_SETPRESSED can hold the pressed look against both. Every mouse event is reported to the
 * parent, and a left press also sends WM_COMMAND at once, before release.
 */
#include "controls/RollOverButtonControl.h"

#include "controls/ControlClasses.h"
#include "controls/ControlCore.h"
#include "image/GdiHolders.h"

#include <new>

namespace {

CRollOverButtonControlData* DataOf(HWND window) {
    return reinterpret_cast<CRollOverButtonControlData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void SetState(HWND window, CRollOverButtonControlData* data, int state) {
    // Repaints only on a real change, so repeated hit tests over a hot button cause no redraws.
    if (data->state == state)
        return;
    data->state = state;
    InvalidateClient(window);
}

// Copies the description and makes the image list of its strip.
bool Bind(HWND window, const CRollOverButtonDesc* desc) {
    CRollOverButtonControlData* data = DataOf(window);
    // An existing record is reused on ROBM_SETDESC; its previous image list is destroyed before a
    // new one is made.
    if (!data) {
        data = new (std::nothrow) CRollOverButtonControlData;
        if (!data)
            return false;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    }
    data->desc = *desc;
    if (data->images)
        ImageList_Destroy(data->images);
    data->images = nullptr;
    data->imageWidth = data->imageHeight = 0;
    // A strip of no images would divide its width by zero.
    if (data->desc.bitmap && data->desc.imageCount > 0) {
        const HINSTANCE instance = GetWindowInstance(window);
        // Loaded only to read the strip's width; ImageList_LoadImageA loads the resource again
        // itself.
        GdiObject<HBITMAP> strip(LoadBitmapA(instance, data->desc.bitmap));
        BITMAP info{};
        // Each image is width / imageCount wide, so a 96-pixel strip with imageCount 3 gives
        // 32-pixel images; the width check keeps that at least 1.
        if (strip && GetObjectA(strip.get(), sizeof(info), &info) && info.bmWidth >= data->desc.imageCount) {
            data->images = ImageList_LoadImageA(instance, data->desc.bitmap, info.bmWidth / data->desc.imageCount,
                                                1, data->desc.maskColor, IMAGE_BITMAP, 0);
            if (data->images)
                ImageList_GetIconSize(data->images, &data->imageWidth, &data->imageHeight);
        }
    }
    // Rebinding resets the look to normal and drops any held or tracking flag.
    data->state = kRollOverNormal;
    data->tracking = false;
    data->held = false;
    data->paintText = 0;
    data->paintBackground = RGB(255, 255, 255);
    return true;
}

void Paint(HWND window, HDC dc, CRollOverButtonControlData* data) {
    const CRollOverButtonDesc& desc = data->desc;
    // Look index 0, 1 or 2 selects from the three-entry colour arrays; any state other than hot or
    // pressed draws as normal.
    const int look = data->state == kRollOverHot ? 1 : data->state == kRollOverPressed ? 2 : 0;
    const COLORREF lights[] = {desc.lightNormal, desc.lightHot, desc.lightPressed};
    const COLORREF darks[] = {desc.darkNormal, desc.darkHot, desc.darkPressed};
    data->paintText = desc.text[look];
    data->paintBackground = desc.background[look];

    RECT client;
    GetClientRect(window, &client);
    {
        GdiObject<HBRUSH> brush(CreateSolidBrush(data->paintBackground));
        GdiObject<HPEN> light(desc.borderWidth ? CreatePen(PS_SOLID, desc.borderWidth, lights[look]) : nullptr);
        SelectGuard selectBrush(dc, brush.get());
        SelectGuard selectPen(dc, light ? static_cast<HGDIOBJ>(light.get()) : GetStockObject(NULL_PEN));
        // A null pen leaves the right and bottom edges out of the fill.
        Rectangle(dc, client.left, client.top, client.right + (light ? 0 : 1), client.bottom + (light ? 0 : 1));
        // The dark pen redraws only the bottom and right edges over the light border. Swapping
        // light and dark between hot and pressed makes the button look raised or sunken. Equal
        // colours skip the overdraw.
        if (desc.borderWidth && darks[look] != lights[look]) {
            GdiObject<HPEN> dark(CreatePen(PS_SOLID, desc.borderWidth, darks[look]));
            SelectGuard selectDark(dc, dark.get());
            MoveToEx(dc, client.left, client.bottom - 1, nullptr);
            LineTo(dc, client.right - 1, client.bottom - 1);
            LineTo(dc, client.right - 1, client.top);
        }
    }
    const bool hasCaption = desc.caption && desc.caption[0];
    if (data->images) {
        // The state value itself picks the image when the strip has that many, else the first
        // image; with imageCount 1 every state draws image 0.
        const int index = data->state < desc.imageCount ? data->state : 0;
        // With a caption the image sits at the left margin; without one it is centred, so a
        // 16-pixel image in a 40-pixel client starts at x 12.
        const int x = hasCaption ? desc.imageMargin : (client.right - data->imageWidth) / 2;
        int y = (client.bottom - data->imageHeight) / 2;
        // Only y is clamped, so an image taller than the client is drawn from its top.
        if (y < 0)
            y = 0;
        ImageList_Draw(data->images, index, dc, x, y, ILD_TRANSPARENT);
    }
    if (hasCaption) {
        // The caption's rectangle is inset by the border on both sides and starts past the image
        // and its margin. DT_VCENTER only works together with DT_SINGLELINE.
        RECT text = client;
        text.left += desc.borderWidth;
        text.right -= desc.borderWidth;
        if (data->images)
            text.left += desc.imageMargin + data->imageWidth;
        SelectGuard selectFont(dc, desc.font);
        const COLORREF oldText = SetTextColor(dc, data->paintText);
        const COLORREF oldBack = SetBkColor(dc, data->paintBackground);
        DrawTextA(dc, desc.caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    }
}

LRESULT OnMouse(HWND window, CRollOverButtonControlData* data, UINT message) {
    switch (message) {
    case WM_NCHITTEST:
        // Each hit test retries the leave request until TrackMouseEvent succeeds; WM_MOUSELEAVE
        // clears the flag so the next entry asks again.
        if (!data->tracking) {
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = window;
            track.dwHoverTime = 1;
            data->tracking = TrackMouseEvent(&track) != FALSE;
        }
        // A pressed button stays pressed while the mouse moves over it.
        if (data->state != kRollOverHot && data->state != kRollOverPressed) {
            SetState(window, data, kRollOverHot);
            NotifyParent(window, ROBN_HOT);
        }
        // The whole window counts as client area, so every point of it hovers and clicks the
        // button.
        return HTCLIENT;
    case WM_MOUSELEAVE:
        data->tracking = false;
        // A held button keeps its pressed look after the mouse leaves; the parent is told of the
        // leave either way.
        if (!data->held)
            SetState(window, data, kRollOverNormal);
        NotifyParent(window, ROBN_LEAVE);
        return 0;
    case WM_LBUTTONDOWN: {
        SetState(window, data, kRollOverPressed);
        NotifyParent(window, ROBN_LBUTTONDOWN);
        // The parent may have destroyed the button.
        const HWND parent = IsWindow(window) ? GetParent(window) : nullptr;
        if (parent)
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(LOWORD(GetWindowId(window)), 0),
                         reinterpret_cast<LPARAM>(window));
        return 0;
    }
    case WM_LBUTTONUP:
        // Release returns to hot, since the mouse is still over the button, unless the press is
        // held.
        if (!data->held)
            SetState(window, data, kRollOverHot);
        NotifyParent(window, ROBN_LBUTTONUP);
        return 0;
    case WM_RBUTTONDOWN: NotifyParent(window, ROBN_RBUTTONDOWN); return 0;
    case WM_RBUTTONUP: NotifyParent(window, ROBN_RBUTTONUP); return 0;
    default: return 0;
    }
}

LRESULT CALLBACK RollOverButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CRollOverButtonControlData* data = DataOf(window);
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Without a description no record is made, and the mouse messages fall through to
        // DefWindowProcA. A failed Bind is ignored and creation still succeeds.
        if (const auto* desc = static_cast<const CRollOverButtonDesc*>(create->lpCreateParams))
            Bind(window, desc);
        return 0;
    }
    case WM_DESTROY:
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete data;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        if (dc && data)
            Paint(window, dc, data);
        // EndPaint is called even when BeginPaint gave no DC or no record exists.
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        if (data && data->desc.cursor)
            SetCursor(data->desc.cursor);
        return 0;
    case WM_NCHITTEST:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (!data)
            return DefWindowProcA(window, message, wParam, lParam);
        return OnMouse(window, data, message);
    case ROBM_SETDESC: {
        const auto* desc = reinterpret_cast<const CRollOverButtonDesc*>(lParam);
        if (!desc)
            return 0;
        // The caller may pass the button's own description: bind a copy.
        const CRollOverButtonDesc copy = *desc;
        if (!Bind(window, &copy))
            return 0;
        InvalidateClient(window);
        return 1;
    }
    // Points to the stored copy, which stays valid until WM_DESTROY.
    case ROBM_GETDESC: return data ? reinterpret_cast<LRESULT>(&data->desc) : 0;
    case ROBM_GETVALUE: return data ? data->desc.value : 0;
    case ROBM_SETPRESSED: {
        if (!data)
            return 0;
        const bool held = lParam != 0;
        // Lifting the hold returns to normal, not hot, even with the mouse over the button; the
        // call returns 1 whether or not anything changed.
        if (held != data->held) {
            data->held = held;
            data->state = held ? kRollOverPressed : kRollOverNormal;
            InvalidateClient(window);
        }
        return 1;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

// The normal light and dark colours are equal, so a normal button draws no dark edge. Hot is
// raised and pressed is sunken by swapping highlight and shadow. All three backgrounds share the
// button face colour, and all three texts share the window text colour.
CRollOverButtonDesc::CRollOverButtonDesc()
    : cursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))), lightNormal(GetSysColor(COLOR_BTNFACE)),
      darkNormal(GetSysColor(COLOR_BTNFACE)), lightHot(GetSysColor(COLOR_BTNHIGHLIGHT)),
      darkHot(GetSysColor(COLOR_BTNSHADOW)), lightPressed(GetSysColor(COLOR_BTNSHADOW)),
      darkPressed(GetSysColor(COLOR_BTNHIGHLIGHT)) {
    for (int i = 0; i < 3; ++i) {
        background[i] = GetSysColor(COLOR_BTNFACE);
        text[i] = GetSysColor(COLOR_WINDOWTEXT);
    }
}

// The record owns its image list, so it is destroyed here on WM_DESTROY.
CRollOverButtonControlData::~CRollOverButtonControlData() {
    if (images)
        ImageList_Destroy(images);
}

bool RegisterRollOverButtonControlClass(HINSTANCE instance) {
    // No class background brush is passed; Paint fills the whole client area itself.
    return RegisterControlWindowClass(instance, kRollOverButtonControlClass, RollOverButtonProc, nullptr);
}

void UnregisterRollOverButtonControlClass(HINSTANCE instance) {
    UnregisterClassA(kRollOverButtonControlClass, instance);
}
