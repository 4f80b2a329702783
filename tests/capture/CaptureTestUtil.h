#pragma once

// Loads Vistrel.dll, watches what it makes through its own import table, paints a known pattern on the
// screen and drives the capture surface from a second thread with real input.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace capture_test {

using CaptureOne = HBITMAP(WINAPI*)(int);
using CaptureFixed = HBITMAP(WINAPI*)(int, int, int);

// The library as the editor binds it: by ordinal.
struct Vistrel {
    HMODULE module = nullptr;
    CaptureOne captureScreen = nullptr;
    CaptureOne captureWindow = nullptr;
    CaptureOne captureRegion = nullptr;
    CaptureFixed captureFixedRegion = nullptr;
};

template <class F>
F ByOrdinal(HMODULE module, int ordinal) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

inline const Vistrel& Library() {
    static const Vistrel lib = [] {
        Vistrel v;
        v.module = LoadLibraryA("Vistrel.dll");
        if (v.module) {
            v.captureScreen = ByOrdinal<CaptureOne>(v.module, 101);
            v.captureWindow = ByOrdinal<CaptureOne>(v.module, 121);
            v.captureRegion = ByOrdinal<CaptureOne>(v.module, 141);
            v.captureFixedRegion = ByOrdinal<CaptureFixed>(v.module, 161);
        }
        return v;
    }();
    return lib;
}

inline const IMAGE_NT_HEADERS* NtHeaders(HMODULE module) {
    const BYTE* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
}

// ------------------------------------------------------------------------------------------------------------
// What the library makes, seen through its import table. GetGuiResources is a stub under Wine, so every handle
// made is checked on its own afterwards: freed means GetObjectType answers 0.

struct Watch {
    bool active = false;
    std::vector<HGDIOBJ> made;
    int windowDcs = 0; // GetDC minus ReleaseDC
    std::vector<HHOOK> hooks;
    std::vector<HHOOK> unhooked;
    bool failScreenBitmaps = false; // a bitmap of the screen's size cannot be made
};

inline Watch& GetWatch() {
    static Watch watch;
    return watch;
}

template <class F>
F Real(const char* dll, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), name)));
}

inline void Made(HGDIOBJ h) {
    if (GetWatch().active && h) GetWatch().made.push_back(h);
}

inline HDC WINAPI HookCreateCompatibleDC(HDC dc) {
    static const auto real = Real<HDC(WINAPI*)(HDC)>("gdi32.dll", "CreateCompatibleDC");
    HDC r = real(dc);
    Made(r);
    return r;
}

inline HBITMAP WINAPI HookCreateCompatibleBitmap(HDC dc, int w, int h) {
    static const auto real = Real<HBITMAP(WINAPI*)(HDC, int, int)>("gdi32.dll", "CreateCompatibleBitmap");
    if (GetWatch().failScreenBitmaps && w == GetSystemMetrics(SM_CXSCREEN) && h == GetSystemMetrics(SM_CYSCREEN))
        return nullptr;
    HBITMAP r = real(dc, w, h);
    Made(r);
    return r;
}

inline HPEN WINAPI HookCreatePen(int style, int width, COLORREF colour) {
    static const auto real = Real<HPEN(WINAPI*)(int, int, COLORREF)>("gdi32.dll", "CreatePen");
    HPEN r = real(style, width, colour);
    Made(r);
    return r;
}

inline HBRUSH WINAPI HookCreateSolidBrush(COLORREF colour) {
    static const auto real = Real<HBRUSH(WINAPI*)(COLORREF)>("gdi32.dll", "CreateSolidBrush");
    HBRUSH r = real(colour);
    Made(r);
    return r;
}

inline HDC WINAPI HookGetDC(HWND window) {
    static const auto real = Real<HDC(WINAPI*)(HWND)>("user32.dll", "GetDC");
    HDC r = real(window);
    if (GetWatch().active && r) ++GetWatch().windowDcs;
    return r;
}

inline int WINAPI HookReleaseDC(HWND window, HDC dc) {
    static const auto real = Real<int(WINAPI*)(HWND, HDC)>("user32.dll", "ReleaseDC");
    const int r = real(window, dc);
    if (GetWatch().active && r) --GetWatch().windowDcs;
    return r;
}

inline HHOOK WINAPI HookSetWindowsHookExA(int id, HOOKPROC proc, HINSTANCE module, DWORD thread) {
    static const auto real =
        Real<HHOOK(WINAPI*)(int, HOOKPROC, HINSTANCE, DWORD)>("user32.dll", "SetWindowsHookExA");
    HHOOK r = real(id, proc, module, thread);
    if (r) GetWatch().hooks.push_back(r);
    return r;
}

inline BOOL WINAPI HookUnhookWindowsHookEx(HHOOK hook) {
    static const auto real = Real<BOOL(WINAPI*)(HHOOK)>("user32.dll", "UnhookWindowsHookEx");
    const BOOL r = real(hook);
    if (r) GetWatch().unhooked.push_back(hook);
    return r;
}

// Points the module's import of `name` from `dll` at `hook`.
inline void PatchImport(HMODULE module, const char* dll, const char* name, void* hook) {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_DATA_DIRECTORY& dir = NtHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), dll) != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
            DWORD old;
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(hook);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
        }
    }
}

inline void WatchLibrary() {
    static const bool patched = [] {
        HMODULE m = Library().module;
        if (!m) return false;
#define CAPTURE_TEST_PATCH(dll, Name) PatchImport(m, dll, #Name, reinterpret_cast<void*>(&Hook##Name))
        CAPTURE_TEST_PATCH("gdi32.dll", CreateCompatibleDC);
        CAPTURE_TEST_PATCH("gdi32.dll", CreateCompatibleBitmap);
        CAPTURE_TEST_PATCH("gdi32.dll", CreatePen);
        CAPTURE_TEST_PATCH("gdi32.dll", CreateSolidBrush);
        CAPTURE_TEST_PATCH("user32.dll", GetDC);
        CAPTURE_TEST_PATCH("user32.dll", ReleaseDC);
        CAPTURE_TEST_PATCH("user32.dll", SetWindowsHookExA);
        CAPTURE_TEST_PATCH("user32.dll", UnhookWindowsHookEx);
#undef CAPTURE_TEST_PATCH
        return true;
    }();
    (void)patched;
}

// Records what the library makes while it lives.
class Tracker {
public:
    Tracker() {
        WatchLibrary();
        GetWatch() = Watch();
        GetWatch().active = true;
    }
    ~Tracker() { GetWatch() = Watch(); }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Handles still alive other than `keep`, DCs not released and hooks not removed.
    std::string Leaked(HGDIOBJ keep = nullptr) const {
        const Watch& w = GetWatch();
        std::string out;
        for (HGDIOBJ h : w.made) {
            if (h != keep && GetObjectType(h) != 0) out += "object of type " + std::to_string(GetObjectType(h)) + "; ";
        }
        if (w.windowDcs) out += "window DCs " + std::to_string(w.windowDcs) + "; ";
        for (HHOOK h : w.hooks) {
            bool removed = false;
            for (HHOOK u : w.unhooked) removed |= u == h;
            if (!removed) out += "hook still installed; ";
        }
        return out;
    }
    int Bitmaps() const {
        int n = 0;
        for (HGDIOBJ h : GetWatch().made) n += GetObjectType(h) == OBJ_BITMAP;
        return n;
    }
    int Hooks() const { return static_cast<int>(GetWatch().hooks.size()); }
    void FailScreenBitmaps() { GetWatch().failScreenBitmaps = true; }
};

// ------------------------------------------------------------------------------------------------------------
// A topmost window that paints a pattern whose every pixel tells its place.

inline uint32_t Pattern(int x, int y) {
    return (static_cast<uint32_t>(x * 5 & 0xFF) << 16) | (static_cast<uint32_t>(y * 3 & 0xFF) << 8) |
           static_cast<uint32_t>((x * 7 + y * 13) & 0xFF);
}

// Key presses the pattern windows received.
inline int& PatternKeys() {
    static int keys = 0;
    return keys;
}

inline LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) ++PatternKeys();
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        const int w = client.right;
        const int h = client.bottom;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[static_cast<size_t>(y) * w + x] = Pattern(x, y);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Lets the calling thread handle what is queued for its windows.
inline void Pump(DWORD ms = 50) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

class PatternWindow {
public:
    PatternWindow(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE) {
        static const ATOM atom = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = PatternProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
            wc.lpszClassName = "CaptureTestPattern";
            return RegisterClassA(&wc);
        }();
        (void)atom;
        window_ = CreateWindowExA(WS_EX_TOPMOST, "CaptureTestPattern", "", style, x, y, w, h, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        Pump();
    }
    ~PatternWindow() {
        if (window_) DestroyWindow(window_);
        Pump(10);
    }
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

// The pixels of a bitmap as 0x00RRGGBB, top row first.
inline std::vector<uint32_t> ReadPixels(HBITMAP bitmap, int* width, int* height) {
    BITMAP bm = {};
    *width = *height = 0;
    if (!bitmap || !GetObjectA(bitmap, sizeof(bm), &bm)) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, bm.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    if (rows != bm.bmHeight) return {};
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    *width = bm.bmWidth;
    *height = bm.bmHeight;
    return pixels;
}

// Counts the pixels of a w x h block of the bitmap at (bx, by) that differ from the pattern seen from
// (px, py) of the pattern window.
inline int PatternMismatches(const std::vector<uint32_t>& pixels, int width, int bx, int by, int w, int h, int px,
                             int py) {
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bad += pixels[static_cast<size_t>(by + y) * width + bx + x] != Pattern(px + x, py + y);
    return bad;
}

// ------------------------------------------------------------------------------------------------------------
// Input for the capture surface, from a second thread.

// The test screen has no window manager: Wine's X11 driver would wait two seconds for one whenever a window with
// a caption or covering the screen is hidden. Before the driver loads, this program's windows are made
// unmanaged.
inline bool UnmanagedWindows() {
    char path[MAX_PATH] = "";
    const DWORD len = GetModuleFileNameA(nullptr, path, sizeof(path));
    if (!len || len >= sizeof(path)) return false;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    const std::string key = std::string("Software\\Wine\\AppDefaults\\") + name + "\\X11 Driver";
    HKEY hkey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hkey, nullptr))
        return false;
    const LONG r = RegSetValueExA(hkey, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(hkey);
    return r == ERROR_SUCCESS;
}
inline const bool g_unmanagedWindows = UnmanagedWindows();

inline RECT ScreenRect() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

struct FindSurface {
    HWND found = nullptr;
};

inline BOOL CALLBACK FindSurfaceProc(HWND window, LPARAM param) {
    char name[32] = "";
    RECT r;
    const RECT screen = ScreenRect();
    if (IsWindowVisible(window) && GetClassNameA(window, name, sizeof(name)) && std::strcmp(name, "#32770") == 0 &&
        GetWindowRect(window, &r) && EqualRect(&r, &screen)) {
        reinterpret_cast<FindSurface*>(param)->found = window;
        return FALSE;
    }
    return TRUE;
}

// The capture surface of the given thread, once it covers the screen and is in front; null after `ms`.
inline HWND WaitForSurface(DWORD thread, DWORD ms = 10000) {
    const DWORD start = GetTickCount();
    do {
        FindSurface f;
        EnumThreadWindows(thread, FindSurfaceProc, reinterpret_cast<LPARAM>(&f));
        if (f.found && GetForegroundWindow() == f.found) {
            Sleep(50); // the surface paints and its modal loop starts
            return f.found;
        }
        Sleep(10);
    } while (GetTickCount() - start < ms);
    return nullptr;
}

inline bool SurfaceAlive(HWND surface) { return IsWindow(surface) && IsWindowVisible(surface); }

// Waits up to `ms` for the surface to go.
inline bool WaitForSurfaceGone(HWND surface, DWORD ms = 3000) {
    const DWORD start = GetTickCount();
    while (SurfaceAlive(surface)) {
        if (GetTickCount() - start > ms) return false;
        Sleep(10);
    }
    return true;
}

inline void Settle() { Sleep(100); }

inline void Key(WORD vk, bool down) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(in));
}

inline void Press(WORD vk) {
    Key(vk, true);
    Key(vk, false);
    Settle();
}

inline void Button(bool down) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof(in));
    Settle();
}

// The surface being driven.
inline HWND& DrivenSurface() {
    static HWND surface = nullptr;
    return surface;
}

// Moves the cursor. The surface also gets a mouse move of its own: Wine may hold back the one that
// SetCursorPos queues while the cursor is over the magnifier, and every handler reads the cursor itself.
inline void MoveTo(int x, int y) {
    SetCursorPos(x, y);
    if (DrivenSurface()) PostMessageA(DrivenSurface(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Settle();
}

// Runs an interactive capture on this thread while `script` drives its surface from another. When the script
// leaves the surface up, the surface is cancelled, so a broken capture fails the test instead of hanging it.
struct Drive {
    HBITMAP result = nullptr;
    bool surfaceSeen = false;
    bool endedByScript = false;
};

inline BOOL CALLBACK CancelDialogsProc(HWND window, LPARAM) {
    char name[32] = "";
    if (GetClassNameA(window, name, sizeof(name)) && std::strcmp(name, "#32770") == 0)
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

inline Drive RunInteractive(const std::function<HBITMAP()>& capture, const std::function<void(HWND)>& script) {
    Drive d;
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> done{false};
    std::thread driver([&] {
        HWND surface = WaitForSurface(thread);
        d.surfaceSeen = surface != nullptr;
        if (surface) {
            DrivenSurface() = surface;
            script(surface);
            DrivenSurface() = nullptr;
            d.endedByScript = WaitForSurfaceGone(surface);
        }
        while (!done) {
            EnumThreadWindows(thread, CancelDialogsProc, 0);
            Sleep(100);
        }
    });
    d.result = capture();
    done = true;
    driver.join();
    return d;
}

} // namespace capture_test
