// The application object: the one object of the editor program that lives for the whole run. It owns the
// shared pattern brushes and bitmaps that brush descriptions borrow, and knows the main frame's window
// and the module the program's resources come from.
#pragma once

#include "image/WinApi.h"

class CEditorApp {
public:
    // The first object constructed becomes the application object until it is destroyed.
    CEditorApp();
    ~CEditorApp();
    CEditorApp(const CEditorApp&) = delete;
    CEditorApp& operator=(const CEditorApp&) = delete;

    // Sets m_isWindows95 from the platform version.
    void CheckWindowsVersion();

    // Makes the shared pattern brushes and loads the shared bitmaps from m_resourceModule; a resource that
    // fails leaves its handle null. Objects of an earlier call are deleted first.
    void LoadSharedResources();
    // Borrowed handles: null for an id that is not one of the cache's.
    HBRUSH GetSharedBrush(int id) const;
    HBITMAP GetSharedBitmap(int id) const;
    void FreeSharedResources();

    BYTE m_isWindows95;         // 1 only on Windows 95 (9x family, version 4.0)
    HWND m_mainWindow;          // the main frame; null while there is none
    HINSTANCE m_resourceModule; // where the program's resources are found; the program file by default

private:
    static constexpr int kSharedBrushCount = 5;
    static constexpr int kSharedBitmapCount = 4;
    HBRUSH m_sharedBrushes[kSharedBrushCount];
    HBITMAP m_sharedBitmaps[kSharedBitmapCount];
};

// The application object, or null when none exists.
CEditorApp* GetEditorApp();
// The application's resource module, else the program file's module.
HINSTANCE GetResourceModule();
// The main frame's window, or null without an application object or main frame.
HWND GetMainWindow();

// True for a GetVersion value of the Windows 9x family with major version 4 or above and minor version 0.
bool IsWindows95Version(DWORD version);

// How a palette is applied to an image: 0 match the nearest colour, 1 keep the indexes, 2 dither.
class CPaletteSettings {
public:
    CPaletteSettings() : m_applyType(0) {}
    CPaletteSettings(const CPaletteSettings& other) = default;
    CPaletteSettings& operator=(const CPaletteSettings& other) = default;
    virtual ~CPaletteSettings() = default;

    void CopyFrom(const CPaletteSettings& other) { m_applyType = other.m_applyType; }

    int32_t m_applyType;
};
