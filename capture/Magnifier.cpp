// The magnifier of region and fixed-region mode: an enlarged view of the pixels around the cursor or of the
// fixed frame, kept in a screen corner away from the cursor and the selection.

#include "CaptureState.h"
#include "image/GdiHolders.h"

#include <cstdio>
#include <cstdlib>

namespace vistrel {

namespace {

// The magnifier keeps this far from the cursor and the selection.
constexpr int kMagnifierGap = 10;

// Returns the cursor in screen coordinates, or (0, 0) when GetCursorPos fails.
POINT CursorPos() {
    POINT p = {0, 0};
    GetCursorPos(&p);
    return p;
}

struct Corner {
    bool left;
    bool top;
};

// Returns the window rectangle at one screen corner. For the right-bottom corner of a 1920x1080
// screen with a 480x270 window, it gives {1440, 810, 1920, 1080}.
RECT CornerRect(Corner c, int width, int height) {
    const int x = c.left ? 0 : g_capture.screenWidth - width;
    const int y = c.top ? 0 : g_capture.screenHeight - height;
    return {x, y, x + width, y + height};
}

bool Meets(const RECT& a, const RECT& b) {
    RECT common;
    return IntersectRect(&common, &a, &b) != FALSE;
}

// Returns the area two rectangles share, in long long, or 0 when they do not meet.
long long CommonArea(const RECT& a, const RECT& b) {
    RECT common;
    if (!IntersectRect(&common, &a, &b)) return 0;
    return static_cast<long long>(common.right - common.left) * (common.bottom - common.top);
}

// The two corners tried, in order, when the selection covers the magnifier's corner.
void Neighbours(Corner c, Corner* first, Corner* second) {
    // A corner's two neighbours are the corners that differ from it on one axis. Left-top tries
    // left-bottom and then right-top, and right-bottom tries right-top and then left-bottom.
    if (c.left && c.top) {
        *first = {true, false};
        *second = {false, true};
    } else if (c.left || c.top) {
        *first = {true, true};
        *second = {false, false};
    } else {
        *first = {false, true};
        *second = {true, false};
    }
}

void OnMagnifierInitDialog(HWND magnifier) {
    // The handle is stored here because CreateDialogParamA has not yet returned, and
    // PlaceMagnifier reads it from g_capture.
    g_capture.magnifier = magnifier;
    SetWindowPos(magnifier, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The fixed frame is centred before the first placement so the magnifier can avoid it.
    if (g_capture.mode == kFixedRegionMode) CentreFixedFrame();
    if (g_capture.mode == kRegionMode) UpdateMagnifierBitmap();
    PlaceMagnifier();
}

void OnMagnifierPaint(HWND magnifier) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(magnifier, &ps);
    RECT client;
    if (dc && GetClientRect(magnifier, &client)) {
        const bool region = g_capture.mode == kRegionMode;
        HBITMAP source = region ? g_capture.magnifierBitmap
                                : (g_capture.mode == kFixedRegionMode ? g_capture.screenshot : nullptr);
        MemoryDc memory(dc);
        SelectGuard selected(memory.get(), source);
        if (source && selected.ok()) {
            // Region mode stretches the small zoom bitmap to the client area; fixed mode stretches
            // the frame's part of the snapshot directly.
            if (region) {
                StretchBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0,
                           g_capture.magnifierSourceWidth, g_capture.magnifierSourceHeight, SRCCOPY);
            } else {
                StretchBlt(dc, 0, 0, client.right, client.bottom, memory.get(), g_capture.frameX,
                           g_capture.frameY, g_capture.frameWidth, g_capture.frameHeight, SRCCOPY);
            }
        }
    }
    EndPaint(magnifier, &ps);
}

} // namespace

void UpdateMagnifierBitmap() {
    if (g_capture.mode != kRegionMode || !g_capture.screenshot || !g_capture.desktop) return;
    WindowDc desktopDc(g_capture.desktop);
    if (!desktopDc) return;
    const int w = g_capture.magnifierSourceWidth;
    const int h = g_capture.magnifierSourceHeight;
    // The bitmap is created once, at the source block's size, and reused until something else
    // frees it.
    if (!g_capture.magnifierBitmap) g_capture.magnifierBitmap = CreateCompatibleBitmap(desktopDc.get(), w, h);
    if (!g_capture.magnifierBitmap) return;
    MemoryDc snapshot(desktopDc.get());
    MemoryDc zoom(desktopDc.get());
    SelectGuard snapshotSelected(snapshot.get(), g_capture.screenshot);
    SelectGuard zoomSelected(zoom.get(), g_capture.magnifierBitmap);
    if (!snapshotSelected.ok() || !zoomSelected.ok()) return;

    // The bitmap is filled black first, for any part of the block that lies past the snapshot's
    // edge.
    PatBlt(zoom.get(), 0, 0, w, h, BLACKNESS);
    const POINT p = CursorPos();
    // The outline is drawn into the snapshot just for this copy: the not-xor mix undoes itself.
    DrawSelectionOutline(snapshot.get());
    // The source origin is the cursor minus half the block, so with a 17-pixel block the cursor's
    // pixel lands at index 8, the centre.
    BitBlt(zoom.get(), 0, 0, w, h, snapshot.get(), p.x - w / 2, p.y - h / 2, SRCCOPY);
    DrawSelectionOutline(snapshot.get());

    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    if (!pen) return;
    SelectGuard penSelected(zoom.get(), pen.get());
    // A black pen under the not-xor mix inverts every pixel it crosses, so the crosshair through
    // the centre stays visible on any colour.
    const int oldMix = SetROP2(zoom.get(), R2_NOTXORPEN);
    MoveToEx(zoom.get(), w / 2, 0, nullptr);
    LineTo(zoom.get(), w / 2, h);
    MoveToEx(zoom.get(), 0, h / 2, nullptr);
    LineTo(zoom.get(), w, h / 2);
    if (oldMix) SetROP2(zoom.get(), oldMix);
}

void PlaceMagnifier() {
    HWND magnifier = g_capture.magnifier;
    if (!magnifier) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(magnifier, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(magnifier, GWL_EXSTYLE));
    const POINT p = CursorPos();

    int clientWidth = 0;
    int clientHeight = 0;
    // In region mode the client area is a quarter of the screen on each side.
    if (g_capture.mode == kRegionMode) {
        clientWidth = g_capture.screenWidth / 4;
        clientHeight = g_capture.screenHeight / 4;
    } else if (g_capture.mode == kFixedRegionMode) {
        if (g_capture.frameWidth <= 0 || g_capture.frameHeight <= 0) {
            ShowWindow(magnifier, SW_HIDE);
            return;
        }
        // The zoom is the largest whole factor that keeps the view within a third of the screen. A
        // 100x50 frame on 1920x1080 gives min(6, 7) = 6 and a 600x300 client; a 400x200 frame
        // gives 1, which hides the magnifier.
        const int zoomX = (g_capture.screenWidth / 3) / g_capture.frameWidth;
        const int zoomY = (g_capture.screenHeight / 3) / g_capture.frameHeight;
        int zoom = zoomX < zoomY ? zoomX : zoomY;
        if (zoom < 2) {
            ShowWindow(magnifier, SW_HIDE);
            return;
        }
        if (zoom > 16) zoom = 16;
        clientWidth = zoom * g_capture.frameWidth;
        clientHeight = zoom * g_capture.frameHeight;
    } else {
        ShowWindow(magnifier, SW_HIDE);
        return;
    }

    RECT frame = {0, 0, clientWidth, clientHeight};
    // This turns the client size into a window size that includes the caption and border.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = std::abs(frame.right - frame.left);
    const int height = std::abs(frame.bottom - frame.top);

    RECT avoid;
    RECT selection;
    const bool hasSelection = GetSelectionRect(&selection);
    // Fixed mode avoids the frame grown by the gap; region mode avoids a 20-pixel square around
    // the cursor.
    if (g_capture.mode == kFixedRegionMode) {
        avoid = selection;
        InflateRect(&avoid, kMagnifierGap, kMagnifierGap);
    } else {
        avoid = {p.x - kMagnifierGap, p.y - kMagnifierGap, p.x + kMagnifierGap, p.y + kMagnifierGap};
    }
    Corner corner = {g_capture.magnifierLeft, g_capture.magnifierTop};
    // When the current corner meets that area, the magnifier jumps to the diagonal corner and that
    // choice is kept in g_capture.
    if (Meets(avoid, CornerRect(corner, width, height))) {
        g_capture.magnifierLeft = !g_capture.magnifierLeft;
        g_capture.magnifierTop = !g_capture.magnifierTop;
        corner = {g_capture.magnifierLeft, g_capture.magnifierTop};
    }

    char caption[32] = "";
    if (hasSelection) {
        // The caption is the selection's size, such as "200X100"; without a selection it stays
        // empty.
        std::snprintf(caption, sizeof(caption), "%dX%d", static_cast<int>(selection.right - selection.left),
                      static_cast<int>(selection.bottom - selection.top));
        RECT grown = selection;
        InflateRect(&grown, kMagnifierGap, kMagnifierGap);
        if (Meets(grown, CornerRect(corner, width, height))) {
            Corner first;
            Corner second;
            Neighbours(corner, &first, &second);
            if (!Meets(grown, CornerRect(first, width, height))) {
                corner = first;
            } else if (!Meets(grown, CornerRect(second, width, height))) {
                corner = second;
            } else {
                // When all three corners overlap the selection, the one with the least common area
                // wins. The strict comparison lets ties keep the earlier corner.
                const Corner tried[3] = {corner, first, second};
                long long best = -1;
                for (const Corner& c : tried) {
                    const long long area = CommonArea(grown, CornerRect(c, width, height));
                    if (best < 0 || area < best) {
                        best = area;
                        corner = c;
                    }
                }
            }
        }
    }

    SetWindowTextA(magnifier, caption);
    const RECT place = CornerRect(corner, width, height);
    // Shown only once the surface is: a window manager keeps an owned window above its owner only when the owner
    // was on screen first. Every placement lifts it above the surface again, which is topmost as well.
    const UINT show = IsWindowVisible(g_capture.surface) ? SWP_SHOWWINDOW : 0;
    // SWP_NOACTIVATE keeps the keyboard focus on the surface.
    SetWindowPos(magnifier, HWND_TOPMOST, place.left, place.top, width, height, SWP_NOACTIVATE | show);
}

void RedrawMagnifier() {
    if (g_capture.magnifier)
        RedrawWindow(g_capture.magnifier, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
}

INT_PTR CALLBACK MagnifierDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OnMagnifierInitDialog(window);
        return TRUE;
    case WM_PAINT:
        OnMagnifierPaint(window);
        return TRUE;
    case WM_ERASEBKGND:
    case WM_GETDLGCODE:
    case WM_COMMAND:
        return TRUE;
    // Mouse input over the magnifier goes to the surface's handlers. They read the cursor in
    // screen coordinates, so the window that received the message does not matter.
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        OnCaptureMouseMove();
        return FALSE;
    case WM_LBUTTONDOWN:
        OnCaptureButtonDown();
        return FALSE;
    case WM_LBUTTONUP:
        OnCaptureButtonUp();
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace vistrel
