/*
 * Counts the GDI objects and DCs the test program makes, by pointing its import-table entries for
 * a fixed set of gdi32 and user32 functions at hooks. Each hook calls the real function, found by
 * name with GetProcAddress, and records handles, call counts and the net count of screen DCs in
 * one static State, but only while it is marked active. GdiTracker's constructor installs the
 * hooks once, clears the State and marks it active; Leaked then asks GetObjectType about each
 * recorded handle, and the destructor stops recording. A second tracker made while one lives
 * clears the first one's records, and either destructor stops recording for both. Only calls made
 * through the main executable's imports are seen.
 */
#pragma once

// Watches the GDI objects and DCs the code under test makes, by routing the program's imports of the
// creating functions through counting stubs. GetGuiResources is a stub under Wine, so each handle made
// while a tracker lives is checked on its own: freed means GetObjectType answers 0 for it.

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace gdi_tracker {

// active turns recording on; made keeps created handles in order, and calls keeps a count per
// function name.
struct State {
    int active = 0;
    std::vector<HGDIOBJ> made;
    std::map<std::string, int> calls;
    int screenDcs = 0; // GetDC minus ReleaseDC
};

// A function-local static in an inline function, so every file of the program shares this one
// State.
inline State& GetState() {
    static State state;
    return state;
}

// Null results from failed creations are not recorded.
inline void Made(HGDIOBJ handle) {
    if (GetState().active && handle)
        GetState().made.push_back(handle);
}

inline void Called(const char* name) {
    if (GetState().active)
        ++GetState().calls[name];
}

template <class F>
F Real(const char* dll, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), name)));
}

// Hook for a creating function: the real address is looked up once per hook, and the returned
// handle is recorded before the call is counted.
#define GDI_TRACK_MAKER(Ret, Name, Params, Args)                                                                 \
    inline Ret WINAPI Hook##Name Params {                                                                        \
        static const auto real = Real<Ret(WINAPI*) Params>("gdi32.dll", #Name);                                 \
        Ret r = real Args;                                                                                       \
        Made(r);                                                                                                 \
        Called(#Name);                                                                                           \
        return r;                                                                                                \
    }
// Hook that only counts calls; nothing it returns is recorded.
#define GDI_TRACK_CALL(Ret, Name, Params, Args)                                                                  \
    inline Ret WINAPI Hook##Name Params {                                                                        \
        static const auto real = Real<Ret(WINAPI*) Params>("gdi32.dll", #Name);                                  \
        Called(#Name);                                                                                           \
        return real Args;                                                                                        \
    }

// DCs from CreateCompatibleDC are recorded too, so a memory DC that is never deleted shows up as
// leaked.
GDI_TRACK_MAKER(HDC, CreateCompatibleDC, (HDC a), (a))
GDI_TRACK_MAKER(HBITMAP, CreateCompatibleBitmap, (HDC a, int b, int c), (a, b, c))
GDI_TRACK_MAKER(HBITMAP, CreateBitmap, (int a, int b, UINT c, UINT d, const void* e), (a, b, c, d, e))
GDI_TRACK_MAKER(HBITMAP, CreateDIBitmap,
                (HDC a, const BITMAPINFOHEADER* b, DWORD c, const void* d, const BITMAPINFO* e, UINT f),
                (a, b, c, d, e, f))
GDI_TRACK_MAKER(HPEN, CreatePen, (int a, int b, COLORREF c), (a, b, c))
GDI_TRACK_MAKER(HPEN, CreatePenIndirect, (const LOGPEN* a), (a))
GDI_TRACK_MAKER(HBRUSH, CreateSolidBrush, (COLORREF a), (a))
GDI_TRACK_MAKER(HBRUSH, CreateBrushIndirect, (const LOGBRUSH* a), (a))
GDI_TRACK_CALL(int, SetDIBits, (HDC a, HBITMAP b, UINT c, UINT d, const void* e, const BITMAPINFO* f, UINT g),
               (a, b, c, d, e, f, g))
GDI_TRACK_CALL(BOOL, PatBlt, (HDC a, int b, int c, int d, int e, DWORD f), (a, b, c, d, e, f))

inline HDC WINAPI HookGetDC(HWND window) {
    // Screen DCs are counted up and down rather than recorded, since Leaked reports them as a net
    // balance.
    static const auto real = Real<HDC(WINAPI*)(HWND)>("user32.dll", "GetDC");
    HDC dc = real(window);
    if (GetState().active && dc)
        ++GetState().screenDcs;
    return dc;
}

inline int WINAPI HookReleaseDC(HWND window, HDC dc) {
    static const auto real = Real<int(WINAPI*)(HWND, HDC)>("user32.dll", "ReleaseDC");
    const int r = real(window, dc);
    // Only a release that succeeds lowers the count.
    if (GetState().active && r)
        --GetState().screenDcs;
    return r;
}

#undef GDI_TRACK_MAKER
#undef GDI_TRACK_CALL

// Points the program's import of `name` from `dll` at `hook`.
inline void Patch(const char* dll, const char* name, void* hook) {
    // The import table searched is the main executable's, found from its DOS and NT headers.
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // An image with no import directory has nothing to patch.
    if (!dir.VirtualAddress)
        return;
    // The descriptor array ends at an entry whose Name is 0.
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name; ++desc) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), dll) != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Imports by ordinal carry no name to compare and are skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
                continue;
            DWORD old;
            // The slot is made writable only for the write, then given its old protection back.
            // The loops go on, so every matching slot is patched.
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(hook);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
        }
    }
}

inline void InstallOnce() {
    // Initialising a static from a lambda runs the patching once, however many trackers are made.
    static const bool installed = [] {
#define GDI_TRACK_PATCH(dll, Name) Patch(dll, #Name, reinterpret_cast<void*>(&Hook##Name))
        GDI_TRACK_PATCH("gdi32.dll", CreateCompatibleDC);
        GDI_TRACK_PATCH("gdi32.dll", CreateCompatibleBitmap);
        GDI_TRACK_PATCH("gdi32.dll", CreateBitmap);
        GDI_TRACK_PATCH("gdi32.dll", CreateDIBitmap);
        GDI_TRACK_PATCH("gdi32.dll", CreatePen);
        GDI_TRACK_PATCH("gdi32.dll", CreatePenIndirect);
        GDI_TRACK_PATCH("gdi32.dll", CreateSolidBrush);
        GDI_TRACK_PATCH("gdi32.dll", CreateBrushIndirect);
        GDI_TRACK_PATCH("gdi32.dll", SetDIBits);
        GDI_TRACK_PATCH("gdi32.dll", PatBlt);
        GDI_TRACK_PATCH("user32.dll", GetDC);
        GDI_TRACK_PATCH("user32.dll", ReleaseDC);
#undef GDI_TRACK_PATCH
        return true;
    }();
    (void)installed;
}

} // namespace gdi_tracker

// Records what is made while it lives. Handles the caller keeps on purpose are named in Leaked(keep).
class GdiTracker {
public:
    GdiTracker() {
        // Records start empty, so handles made before this tracker are never checked.
        gdi_tracker::InstallOnce();
        gdi_tracker::State& s = gdi_tracker::GetState();
        s.made.clear();
        s.calls.clear();
        s.screenDcs = 0;
        s.active = 1;
    }
    ~GdiTracker() { gdi_tracker::GetState().active = 0; }
    GdiTracker(const GdiTracker&) = delete;
    GdiTracker& operator=(const GdiTracker&) = delete;

    // Handles made and still alive, other than those in `keep`; screen DCs not released count as one each.
    std::string Leaked(std::vector<HGDIOBJ> keep = {}) const {
        const gdi_tracker::State& s = gdi_tracker::GetState();
        std::string out;
        for (HGDIOBJ h : s.made) {
            bool kept = false;
            for (HGDIOBJ k : keep)
                kept |= k == h;
            // Stock object ids 0 to DC_PEN. An unused id gives null, which never matches, because
            // null handles are not recorded.
            for (int stock = 0; stock <= DC_PEN; ++stock)
                kept |= GetStockObject(stock) == h; // a stock object deleted is still alive
            // GetObjectType gives 0 once a handle is freed; a handle still alive adds its type
            // number to the report.
            if (!kept && GetObjectType(h) != 0)
                out += "type " + std::to_string(GetObjectType(h)) + " ";
        }
        // A nonzero balance means GetDC and ReleaseDC calls did not pair up.
        if (s.screenDcs != 0)
            out += "screen DCs " + std::to_string(s.screenDcs);
        return out;
    }
    // Counts every handle recorded, whether or not it has since been freed.
    int Made() const { return static_cast<int>(gdi_tracker::GetState().made.size()); }
    int Calls(const char* name) const {
        const auto& calls = gdi_tracker::GetState().calls;
        // find rather than operator[], so asking about a function never called adds no entry and
        // gives 0.
        const auto found = calls.find(name);
        return found == calls.end() ? 0 : found->second;
    }
};
