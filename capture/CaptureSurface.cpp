// The full-screen capture surface: shows the snapshot, follows the mouse and the keys, and copies the chosen
// rectangle out of the snapshot.

#include "CaptureIds.h"
#include "CaptureState.h"
#include "image/GdiHolders.h"

#include <cstdlib>

namespace vistrel {

namespace {

constexpr COLORREF kMarkColour = RGB(255, 10, 5);
constexpr COLORREF kOutlineColour = RGB(255, 0, 0);
// A press becomes a drag once the cursor is more than this many pixels away in x or y.
constexpr int kDragThreshold = 3;

POINT CursorPos() {
    POINT p = {0, 0};
    GetCursorPos(&p);
    return p;
}

long long Clamp(long long v, long long lo, long long hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The four bands along the inside edges of a rectangle, none past the opposite edge.
void EdgeBands(const RECT& r, int band, RECT out[4]) {
    out[0] = {r.left, r.top, r.left + band < r.right ? r.left + band : r.right, r.bottom};
    out[1] = {r.left, r.top, r.right, r.top + band < r.bottom ? r.top + band : r.bottom};
    out[2] = {r.right - band > r.left ? r.right - band : r.left, r.top, r.right, r.bottom};
    out[3] = {r.left, r.bottom - band > r.top ? r.bottom - band : r.top, r.right, r.bottom};
}

void CopyBandsFromSnapshot(HDC dc, const RECT& r, int band) {
    if (!dc || !g_capture.screenshot) return;
    MemoryDc snapshot(dc);
    SelectGuard selected(snapshot.get(), g_capture.screenshot);
    if (!selected.ok()) return;
    RECT bands[4];
    EdgeBands(r, band, bands);
    for (const RECT& b : bands)
        BitBlt(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, snapshot.get(), b.left, b.top, SRCCOPY);
}

int MarkBand(const RECT& r) { return r.right - r.left < 12 ? 2 : 3; }

// Stores the capture's result and ends the surface; the first capture or cancel wins.
void EndCapture(HBITMAP result, int code) {
    // finished is set before EndDialog, so the handlers that check it ignore any input still
    // queued for the surface.
    g_capture.result = result;
    g_capture.finished = true;
    EndDialog(g_capture.surface, code);
}

HBITMAP CopySelection() {
    RECT r;
    return GetSelectionRect(&r) ? CopyScreenRect(r) : nullptr;
}

// Stores the surface handle and stretches the surface topmost over the whole screen. The region
// modes then get a magnifier and window mode gets its window list.
void OnCaptureInitDialog(HWND surface) {
    g_capture.surface = surface;
    g_capture.arrowSteps = 0;
    SetWindowPos(surface, HWND_TOPMOST, 0, 0, g_capture.screenWidth, g_capture.screenHeight, 0);
    if (g_capture.mode == kRegionMode || g_capture.mode == kFixedRegionMode) {
        // The magnifier's WM_INITDIALOG runs inside this call, and it already stores the
        // magnifier's handle in g_capture and places the window.
        g_capture.magnifier = CreateDialogParamA(g_capture.module, MAKEINTRESOURCEA(IDD_CAPTURE_MAGNIFIER),
                                                 surface, MagnifierDlgProc, 0);
    } else {
        CollectWindowRects();
    }
}

void OnCapturePaint(HWND surface) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(surface, &ps);
    if (dc && g_capture.screenshot) {
        {
            MemoryDc snapshot(dc);
            SelectGuard selected(snapshot.get(), g_capture.screenshot);
            if (selected.ok()) {
                const RECT& p = ps.rcPaint;
                // Only the invalid part is copied, at the same coordinates, because the surface
                // sits at (0, 0) with the screen's size.
                BitBlt(dc, p.left, p.top, p.right - p.left, p.bottom - p.top, snapshot.get(), p.left, p.top,
                       SRCCOPY);
            }
        }
        RECT hot;
        // A hot index that is not in the list, such as the initial -1, is looked up again at the
        // cursor; the marks are drawn after the copy, so they sit on top of it.
        if (!WindowRectAt(g_capture.hotWindow, &hot)) g_capture.hotWindow = FindWindowRectAt(CursorPos());
        DrawWindowMarks(dc, g_capture.hotWindow);
    }
    EndPaint(surface, &ps);
}

// Each cursor is loaded on first use and cached in g_capture. In fixed-region mode neither branch
// runs, so no cursor is set here.
void OnCaptureSetCursor() {
    if (g_capture.mode == kWindowMode) {
        if (!g_capture.windowCursor)
            g_capture.windowCursor = LoadCursorA(g_capture.module, MAKEINTRESOURCEA(IDC_CAPTURE_WINDOW));
        SetCursor(g_capture.windowCursor);
    } else if (g_capture.mode == kRegionMode) {
        if (!g_capture.regionCursor)
            g_capture.regionCursor = LoadCursorA(g_capture.module, MAKEINTRESOURCEA(IDC_CAPTURE_REGION));
        SetCursor(g_capture.regionCursor);
    }
}

void OnCaptureCommand(int id) {
    if (g_capture.finished) return;
    // IDOK ends with code 1 and the window rectangle under the cursor, which is a null result when
    // no rectangle contains it; IDCANCEL ends with code 2 and no bitmap.
    if (id == IDOK)
        EndCapture(CaptureWindowAt(FindWindowRectAt(CursorPos())), 1);
    else if (id == IDCANCEL)
        EndCapture(nullptr, 2);
}

void MoveCursorBy(POINT p, int dx, int dy) {
    // The sum is formed in long long so a large step cannot overflow before the clamp to the last
    // pixel: x 1915 plus 10 on a 1920-wide screen gives 1919.
    const long long x = Clamp(static_cast<long long>(p.x) + dx, 0, g_capture.screenWidth - 1);
    const long long y = Clamp(static_cast<long long>(p.y) + dy, 0, g_capture.screenHeight - 1);
    SetCursorPos(static_cast<int>(x), static_cast<int>(y));
}

} // namespace

bool GetSelectionRect(RECT* rect) {
    if (!g_capture.selection) return false;
    if (g_capture.mode == kRegionMode) {
        // The rectangle spans press point and moving corner inclusively in either drag direction:
        // press (10, 20) with corner (5, 30) gives {5, 20, 11, 31}, which is 6 by 11.
        const POINT& a = g_capture.pressPoint;
        const POINT& b = g_capture.movingCorner;
        *rect = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, (a.x > b.x ? a.x : b.x) + 1,
                 (a.y > b.y ? a.y : b.y) + 1};
        return true;
    }
    if (g_capture.mode == kFixedRegionMode) {
        // Ordering the corners keeps left <= right and top <= bottom even for a negative size.
        const int x2 = g_capture.frameX + g_capture.frameWidth;
        const int y2 = g_capture.frameY + g_capture.frameHeight;
        *rect = {g_capture.frameX < x2 ? g_capture.frameX : x2, g_capture.frameY < y2 ? g_capture.frameY : y2,
                 g_capture.frameX < x2 ? x2 : g_capture.frameX, g_capture.frameY < y2 ? y2 : g_capture.frameY};
        return true;
    }
    return false;
}

// Centres the frame on the cursor, then pushes it back onto the screen. A 200-wide frame with the
// cursor at x 1900 on a 1920 screen starts at 1800; its right edge of 2000 is past 1920, so it
// moves to 1720.
void CentreFixedFrame() {
    if (g_capture.mode != kFixedRegionMode) return;
    const POINT p = CursorPos();
    long long x = p.x - g_capture.frameWidth / 2;
    long long y = p.y - g_capture.frameHeight / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // The far-edge test runs after the zero test, so a frame larger than the screen ends at a
    // negative origin with its far side on the screen's edge.
    if (x + g_capture.frameWidth > g_capture.screenWidth) x = g_capture.screenWidth - g_capture.frameWidth;
    if (y + g_capture.frameHeight > g_capture.screenHeight) y = g_capture.screenHeight - g_capture.frameHeight;
    g_capture.frameX = static_cast<int>(x);
    g_capture.frameY = static_cast<int>(y);
}

namespace {

// One side of the fixed frame: grows or shrinks by delta, stops at the screen's far edge and never goes below 8.
int ResizedSide(int side, int delta, int origin, int screen) {
    long long s = static_cast<long long>(side) + delta;
    // This stops the side at the far edge: origin 1800, side 100 and delta +50 on a 1920 screen
    // give 150, which is cut to 120.
    if (origin + s > screen) s = static_cast<long long>(screen) - origin;
    if (s + delta < kMinFixedSide) s = kMinFixedSide;
    // The final clamp keeps the side within kMinFixedSide..kMaxFixedSide whatever the inputs.
    return static_cast<int>(Clamp(s, kMinFixedSide, kMaxFixedSide));
}

} // namespace

void ResizeFixedFrame(int dx, int dy) {
    if (!g_capture.selection) return;
    // Nothing happens without a selection; each axis is resized on its own.
    g_capture.frameWidth = ResizedSide(g_capture.frameWidth, dx, g_capture.frameX, g_capture.screenWidth);
    g_capture.frameHeight = ResizedSide(g_capture.frameHeight, dy, g_capture.frameY, g_capture.screenHeight);
}

HBITMAP CopyScreenRect(const RECT& rect) {
    // Without a snapshot there is nothing to copy: a blank bitmap would pass for a capture.
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (!g_capture.screenshot || width <= 0 || height <= 0) return nullptr;
    // Using the desktop's DC makes the memory DCs and the bitmap match the screen's format.
    WindowDc desktopDc(g_capture.desktop);
    if (!desktopDc) return nullptr;
    MemoryDc source(desktopDc.get());
    MemoryDc target(desktopDc.get());
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(desktopDc.get(), width, height));
    // On any failure the holders delete whatever was made, and null is returned.
    if (!source || !target || !bitmap) return nullptr;
    {
        // Both selections end with this block, so the bitmap is no longer selected into a DC when
        // release() hands it to the caller, who then owns it.
        SelectGuard fromSnapshot(source.get(), g_capture.screenshot);
        SelectGuard intoBitmap(target.get(), bitmap.get());
        if (!fromSnapshot.ok() || !intoBitmap.ok()) return nullptr;
        // A frame larger than the screen reaches past the snapshot: that part stays black.
        PatBlt(target.get(), 0, 0, width, height, BLACKNESS);
        if (!BitBlt(target.get(), 0, 0, width, height, source.get(), rect.left, rect.top, SRCCOPY)) return nullptr;
    }
    return bitmap.release();
}

// Fills the four edge bands of the window's rectangle in the mark colour; an index with no
// rectangle draws nothing.
void DrawWindowMarks(HDC dc, int index) {
    RECT r;
    if (!dc || !WindowRectAt(index, &r)) return;
    GdiObject<HBRUSH> brush(CreateSolidBrush(kMarkColour));
    if (!brush) return;
    RECT bands[4];
    EdgeBands(r, MarkBand(r), bands);
    for (const RECT& b : bands)
        FillRect(dc, &b, brush.get());
}

void EraseWindowMarks(HDC dc, int index) {
    RECT r;
    // The same band thickness as DrawWindowMarks is copied back from the snapshot, so exactly the
    // marked pixels are restored.
    if (WindowRectAt(index, &r)) CopyBandsFromSnapshot(dc, r, MarkBand(r));
}

void DrawSelectionOutline(HDC dc) {
    RECT r;
    if (!dc || !GetSelectionRect(&r)) return;
    // Rectangle leaves out the right and bottom edges, so with a 1-pixel pen and the hollow brush
    // the outline falls on the selection's outer pixels.
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, kOutlineColour));
    if (!pen) return;
    SelectGuard penSelected(dc, pen.get());
    SelectGuard brushSelected(dc, GetStockObject(NULL_BRUSH));
    // Under the not-xor mix a second draw over the same pixels restores them.
    const int oldMix = SetROP2(dc, R2_NOTXORPEN);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // SetROP2 returns 0 on failure, and then there is no earlier mix to put back.
    if (oldMix) SetROP2(dc, oldMix);
}

void EraseSelectionOutline(HDC dc) {
    RECT r;
    // Copying 1-pixel bands matches the 1-pixel pen of the outline.
    if (GetSelectionRect(&r)) CopyBandsFromSnapshot(dc, r, 1);
}

void OnCaptureMouseMove() {
    if (g_capture.finished) return;
    const POINT p = CursorPos();
    switch (g_capture.mode) {
    case kWindowMode: {
        const int index = FindWindowRectAt(p);
        // The surface is redrawn only when the cursor enters a different rectangle.
        if (index == g_capture.hotWindow) return;
        WindowDc dc(g_capture.surface);
        EraseWindowMarks(dc.get(), g_capture.hotWindow);
        g_capture.hotWindow = index;
        DrawWindowMarks(dc.get(), index);
        break;
    }
    case kRegionMode: {
        {
            WindowDc dc(g_capture.surface);
            // The old outline must be erased before movingCorner changes, because the erase reads
            // the selection rectangle.
            if (g_capture.selection) EraseSelectionOutline(dc.get());
            PlaceMagnifier();
            // A press becomes a drag only once the cursor leaves the 3-pixel box: from a press at
            // x 100, x 104 starts the drag and x 103 does not.
            if (g_capture.dragState == 1 && (std::abs(p.x - g_capture.pressPoint.x) > kDragThreshold ||
                                             std::abs(p.y - g_capture.pressPoint.y) > kDragThreshold)) {
                g_capture.selection = true;
                g_capture.dragState = 2;
                g_capture.movingCorner = p;
                DrawSelectionOutline(dc.get());
            } else if (g_capture.dragState == 2) {
                g_capture.movingCorner = p;
                DrawSelectionOutline(dc.get());
            }
            // This comes after movingCorner is updated, because the bitmap is copied with the
            // current outline drawn into the snapshot.
            UpdateMagnifierBitmap();
        }
        RedrawMagnifier();
        break;
    }
    case kFixedRegionMode: {
        {
            WindowDc dc(g_capture.surface);
            // The outline is erased at the old position, and drawn again after the frame is
            // recentred.
            EraseSelectionOutline(dc.get());
            CentreFixedFrame();
            DrawSelectionOutline(dc.get());
            PlaceMagnifier();
        }
        RedrawMagnifier();
        break;
    }
    default:
        break;
    }
}

void OnCaptureButtonDown() {
    if (g_capture.finished) return;
    const POINT p = CursorPos();
    // Window mode captures on the press itself, region mode only records the press, and
    // fixed-region mode recentres on the press point and captures the frame.
    if (g_capture.mode == kWindowMode) {
        EndCapture(CaptureWindowAt(FindWindowRectAt(p)), 1);
    } else if (g_capture.mode == kRegionMode) {
        g_capture.dragState = 1;
        g_capture.pressPoint = p;
    } else if (g_capture.mode == kFixedRegionMode) {
        CentreFixedFrame();
        EndCapture(CopySelection(), 1);
    }
}

void OnCaptureButtonUp() {
    if (g_capture.finished || g_capture.mode != kRegionMode) return;
    // Only region mode acts on release. A release after a drag captures the selection; a release
    // without one clears the press, so a click that never moved past the threshold captures
    // nothing.
    if (g_capture.selection)
        EndCapture(CopySelection(), 1);
    else
        g_capture.dragState = 0;
}

// Any key release ends the arrow acceleration.
void OnCaptureKeyUp() { g_capture.arrowSteps = 0; }

void OnCaptureKey(HWND surface, WPARAM key, LPARAM flags) {
    // Keys sent to another window, or arriving after the capture has ended, are ignored.
    if (g_capture.finished || surface != g_capture.surface) return;
    const POINT p = CursorPos();
    switch (key) {
    case VK_RETURN:
        if (g_capture.mode == kWindowMode) {
            EndCapture(CaptureWindowAt(FindWindowRectAt(p)), 1);
        } else if (g_capture.mode == kRegionMode) {
            if (g_capture.selection)
                EndCapture(CopySelection(), 1);
            else
                g_capture.dragState = 0;
        } else {
            CentreFixedFrame();
            EndCapture(CopySelection(), 1);
        }
        return;
    case VK_ESCAPE:
        // During a press or drag, Escape only drops the selection and erases its outline.
        // Otherwise it cancels the capture with code 2.
        if (g_capture.mode == kRegionMode && g_capture.dragState > 0) {
            WindowDc dc(surface);
            EraseSelectionOutline(dc.get());
            g_capture.dragState = 0;
            g_capture.selection = false;
        } else {
            EndCapture(nullptr, 2);
        }
        return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        break;
    default:
        return;
    }

    // Held arrows speed up: the counter grows with every repeat and a key release resets it.
    int step = static_cast<int>(flags & 0xFFFF) + g_capture.arrowSteps;
    // The low word of flags is the key's repeat count. With a repeat count of 1, successive
    // presses move 1, 2 and 3 pixels until a key is released.
    if (step < 1) step = 1;
    ++g_capture.arrowSteps;
    const int dx = key == VK_LEFT ? -step : (key == VK_RIGHT ? step : 0);
    const int dy = key == VK_UP ? -step : (key == VK_DOWN ? step : 0);
    // In fixed-region mode, Shift with an arrow resizes the frame instead of moving the cursor.
    // The outline is erased first because the resize changes the rectangle the erase reads.
    if (g_capture.mode == kFixedRegionMode && (GetKeyState(VK_SHIFT) & 0x8000)) {
        {
            WindowDc dc(surface);
            EraseSelectionOutline(dc.get());
        }
        ResizeFixedFrame(dx, dy);
        SetCursorPos(p.x, p.y);
    } else {
        // Otherwise the cursor moves by the step, clamped to the screen.
        MoveCursorBy(p, dx, dy);
    }
}

INT_PTR CALLBACK CaptureDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnCaptureInitDialog(window);
        return TRUE;
    case WM_PAINT:
        OnCapturePaint(window);
        return TRUE;
    case WM_WINDOWPOSCHANGED:
        // The surface is on screen now: its magnifier may come up above it.
        if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW)
            PlaceMagnifier();
        return FALSE;
    case WM_ERASEBKGND:
        // The background erase is skipped because painting covers the whole invalid area with the
        // snapshot.
        return TRUE;
    case WM_SETCURSOR:
        OnCaptureSetCursor();
        return TRUE;
    case WM_GETDLGCODE:
        // A dialog procedure answers WM_GETDLGCODE through DWLP_MSGRESULT. DLGC_WANTALLKEYS keeps
        // the dialog manager from taking Enter, Escape or the arrows for itself.
        SetWindowLongPtrA(window, DWLP_MSGRESULT, DLGC_WANTALLKEYS);
        return TRUE;
    case WM_COMMAND:
        OnCaptureCommand(LOWORD(wParam));
        return FALSE;
    case WM_MOUSEMOVE:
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
