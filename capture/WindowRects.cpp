// Window mode's list of visible window rectangles: innermost and topmost first, so the first hit is the window
// the user sees at a point.

#include "CaptureState.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace vistrel {

namespace {

constexpr int kStaticRects = 256;
RECT g_staticRects[kStaticRects];
// The list starts in the static array of 256 and moves to the heap only when it outgrows it.
RECT* g_rects = g_staticRects;
int g_count = 0;
int g_capacity = kStaticRects;

// A full list grows on the heap; when that fails the rectangle is left out.
void AppendWindowRect(const RECT& rect) {
    if (g_count == g_capacity) {
        // The capacity doubles and is at least 2 * count + 1, and the byte size must stay within
        // INT_MAX. When the limit is hit or malloc fails, the rectangle is dropped.
        long long want = 2LL * g_capacity;
        if (want < 2LL * g_count + 1) want = 2LL * g_count + 1;
        if (want > INT_MAX / static_cast<long long>(sizeof(RECT))) return;
        auto* grown = static_cast<RECT*>(std::malloc(static_cast<size_t>(want) * sizeof(RECT)));
        if (!grown) return;
        std::memcpy(grown, g_rects, static_cast<size_t>(g_count) * sizeof(RECT));
        // Only a heap buffer is freed; the static array is never passed to free.
        if (g_rects != g_staticRects) std::free(g_rects);
        g_rects = grown;
        g_capacity = static_cast<int>(want);
    }
    g_rects[g_count++] = rect;
}

void CollectChildRects(HWND parent, const RECT& clip) {
    for (HWND child = GetTopWindow(parent); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        RECT clipped;
        if (!IsWindowVisible(child) || !GetWindowRect(child, &r) || !IntersectRect(&clipped, &r, &clip)) continue;
        // Children are clipped to the parent's visible part and appended before the parent, so a
        // point finds the innermost window first.
        CollectChildRects(child, clipped);
        AppendWindowRect(clipped);
    }
}

} // namespace

void ResetWindowRects(bool releaseStorage) {
    g_count = 0;
    // With releaseStorage false the heap buffer is kept for the next collection.
    if (releaseStorage && g_rects != g_staticRects) {
        std::free(g_rects);
        g_rects = g_staticRects;
        g_capacity = kStaticRects;
    }
}

void CollectWindowRects() {
    RECT screen;
    if (!GetWindowRect(GetDesktopWindow(), &screen)) return;
    // Top-level windows come in Z-order from the top and are clipped to the desktop window's
    // rectangle.
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        RECT r;
        RECT clipped;
        if (!IsWindowVisible(window) || !GetWindowRect(window, &r) || !IntersectRect(&clipped, &r, &screen))
            continue;
        CollectChildRects(window, clipped);
        AppendWindowRect(clipped);
    }
}

int FindWindowRectAt(POINT point) {
    for (int i = 0; i < g_count; ++i) {
        // The first hit is returned. PtInRect leaves out each rectangle's right and bottom edge,
        // and -1 means no rectangle contains the point.
        if (PtInRect(&g_rects[i], point)) return i;
    }
    return -1;
}

bool WindowRectAt(int index, RECT* rect) {
    if (index < 0 || index >= g_count) return false;
    *rect = g_rects[index];
    return true;
}

HBITMAP CaptureWindowAt(int index) {
    RECT rect;
    if (!g_capture.desktop || !g_capture.screenshot || !WindowRectAt(index, &rect)) return nullptr;
    return CopyScreenRect(rect);
}

} // namespace vistrel
