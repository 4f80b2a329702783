// Entry point, exports and the interactive capture: snapshot, keyboard hook, modal surface and clean-up.

#include "CaptureIds.h"
#include "CaptureState.h"
#include "image/GdiHolders.h"

#include <cstdlib>

namespace vistrel {

CaptureState g_capture;

namespace {

// Set while a capture runs: the state above serves one capture at a time, so another caller gets NULL.
LONG g_busy = 0;

// Holds the single capture slot for its lifetime. Only the instance whose compare-exchange turned
// g_busy from 0 to 1 clears it again, so a refused caller never frees another caller's slot.
class BusyGuard {
public:
    BusyGuard() : owner_(InterlockedCompareExchange(&g_busy, 1, 0) == 0) {}
    ~BusyGuard() {
        if (owner_) InterlockedExchange(&g_busy, 0);
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    explicit operator bool() const { return owner_; }

private:
    bool owner_;
};

// A window that never empties its update region (a hung program) must not hold the capture for ever.
constexpr DWORD kRepaintWaitMs = 250;

// abs keeps both sizes positive whatever the order of the rectangle's corners.
bool ScreenSize(HWND desktop, int* width, int* height) {
    RECT r;
    if (!desktop || !GetWindowRect(desktop, &r)) return false;
    *width = std::abs(r.right - r.left);
    *height = std::abs(r.bottom - r.top);
    return true;
}

// Has every visible top-level window repaint itself, so the copy shows what the windows show.
void RepaintAllWindows() {
    // Walks the top-level windows in Z order, starting from the top.
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (!IsWindowVisible(window)) continue;
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
        const DWORD start = GetTickCount();
        // Polls every millisecond until the update region is empty or 250 ms have passed, so each
        // window costs at most about a quarter second.
        while (GetUpdateRect(window, nullptr, FALSE) && GetTickCount() - start < kRepaintWaitMs)
            Sleep(1);
    }
}

// For every non-negative code the hook returns 1, so keys are held back from every thread while a
// capture runs.
LRESULT CALLBACK CaptureKeyboardHook(int code, WPARAM key, LPARAM flags) {
    if (code < 0) return CallNextHookEx(nullptr, code, key, flags);
    HWND surface = g_capture.surface;
    // Only the capture's own thread touches the state; keys anywhere else are just swallowed. A peek that
    // leaves the key in the queue (HC_NOREMOVE) comes again on removal, so only HC_ACTION acts.
    if (surface && code == HC_ACTION && GetWindowThreadProcessId(surface, nullptr) == GetCurrentThreadId()) {
        // Bit 31 of the flags is the transition state: set on a key release, clear on a press or
        // repeat.
        if (flags & 0x80000000)
            OnCaptureKeyUp();
        else
            OnCaptureKey(surface, key, flags);
    }
    return 1;
}

// The screen is copied before the hook and the surface exist, so the copy shows neither. The modal
// surface then works on g_capture and leaves its bitmap in result, which is taken out after the
// hook and the snapshot are released.
HBITMAP RunCaptureSession() {
    g_capture.result = nullptr;
    g_capture.finished = false;
    g_capture.surface = nullptr;
    g_capture.desktop = GetDesktopWindow();
    // A failure here returns before the hook or the cursor are touched.
    if (!ScreenSize(g_capture.desktop, &g_capture.screenWidth, &g_capture.screenHeight)) return nullptr;

    g_capture.hotWindow = -1;
    RepaintAllWindows();

    {
        WindowDc desktopDc(g_capture.desktop);
        ResetWindowRects(true);
        if (desktopDc) {
            GdiObject<HBITMAP> shot(
                CreateCompatibleBitmap(desktopDc.get(), g_capture.screenWidth, g_capture.screenHeight));
            MemoryDc memory(desktopDc.get());
            if (shot && memory) {
                SelectGuard selected(memory.get(), shot.get());
                // The snapshot moves into g_capture only after a successful copy, and this
                // function deletes it once the dialog has ended.
                if (selected.ok() && BitBlt(memory.get(), 0, 0, g_capture.screenWidth, g_capture.screenHeight,
                                       desktopDc.get(), 0, 0, SRCCOPY))
                    g_capture.screenshot = shot.release();
                g_capture.hotWindow = -1;
            }
        }
    }

    // The cursor is hidden for a fixed-region session and shown again afterwards, keeping
    // ShowCursor's counter balanced.
    const bool hideCursor = g_capture.mode == kFixedRegionMode;
    if (hideCursor) ShowCursor(FALSE);
    // Thread id 0 makes the hook global, which is why it needs the module handle stored in
    // DllMain.
    g_capture.keyboardHook = SetWindowsHookExA(WH_KEYBOARD, CaptureKeyboardHook, g_capture.module, 0);

    DialogBoxParamA(g_capture.module, MAKEINTRESOURCEA(IDD_CAPTURE_SURFACE), nullptr, CaptureDlgProc, 0);

    if (g_capture.keyboardHook) UnhookWindowsHookEx(g_capture.keyboardHook);
    g_capture.keyboardHook = nullptr;
    if (hideCursor) ShowCursor(TRUE);

    if (g_capture.screenshot) DeleteObject(g_capture.screenshot);
    g_capture.screenshot = nullptr;
    if (g_capture.magnifierBitmap) DeleteObject(g_capture.magnifierBitmap);
    g_capture.magnifierBitmap = nullptr;
    if (g_capture.magnifier) DestroyWindow(g_capture.magnifier);
    g_capture.magnifier = nullptr;
    g_capture.surface = nullptr;

    // Cleared so that a later session never hands out this bitmap again; the caller now owns it.
    HBITMAP result = g_capture.result;
    g_capture.result = nullptr;
    return result;
}

} // namespace

} // namespace vistrel

using namespace vistrel;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_capture.module = instance;
    } else if (reason == DLL_PROCESS_DETACH) {
        ResetWindowRects(true);
    }
    return TRUE;
}

// A plain whole-screen copy with no surface and no hook. The bitmap belongs to the caller, and any
// failure returns NULL.
HBITMAP WINAPI CaptureScreen(int) {
    BusyGuard busy;
    if (!busy) return nullptr;
    RepaintAllWindows();
    HWND desktop = GetDesktopWindow();
    int width = 0;
    int height = 0;
    if (!ScreenSize(desktop, &width, &height)) return nullptr;
    WindowDc desktopDc(desktop);
    if (!desktopDc) return nullptr;
    MemoryDc memory(desktopDc.get());
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(desktopDc.get(), width, height));
    if (!memory || !bitmap) return nullptr;
    {
        SelectGuard selected(memory.get(), bitmap.get());
        if (!selected.ok() || !BitBlt(memory.get(), 0, 0, width, height, desktopDc.get(), 0, 0, SRCCOPY))
            return nullptr;
    }
    return bitmap.release();
}

HBITMAP WINAPI CaptureWindow(int) {
    BusyGuard busy;
    if (!busy) return nullptr;
    g_capture.mode = kWindowMode;
    return RunCaptureSession();
}

HBITMAP WINAPI CaptureRegion(int) {
    BusyGuard busy;
    if (!busy) return nullptr;
    g_capture.mode = kRegionMode;
    // Region mode resets the selection, frame and drag state each time, because g_capture keeps
    // them between sessions.
    g_capture.magnifierSourceWidth = kMagnifierSource;
    g_capture.magnifierSourceHeight = kMagnifierSource;
    g_capture.selection = false;
    g_capture.frameWidth = 0;
    g_capture.frameHeight = 0;
    g_capture.dragState = 0;
    return RunCaptureSession();
}

HBITMAP WINAPI CaptureFixedRegion(int width, int height, int) {
    BusyGuard busy;
    if (!busy) return nullptr;
    // Each side is clamped into kMinFixedSide..kMaxFixedSide, so a zero or negative size gives the
    // minimum.
    auto side = [](int v) { return v < kMinFixedSide ? kMinFixedSide : (v > kMaxFixedSide ? kMaxFixedSide : v); };
    g_capture.mode = kFixedRegionMode;
    g_capture.selection = true;
    g_capture.frameWidth = side(width);
    g_capture.frameHeight = side(height);
    return RunCaptureSession();
}

} // extern "C"
