#pragma once

// A main frame made from the program's own resources, without the start-up's registry work.

#include "app/EditorApp.h"
#include "app/MainFrame.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The program file, beside the tests' folder; its resources serve the tests.
inline std::string LumadrelProgramPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder = folder.substr(0, folder.rfind('\\'));
    folder = folder.substr(0, folder.rfind('\\'));
    return folder + "\\Lumadrel.exe";
}

// The part of the window to be drawn anew, in its client coordinates: its own update region and those of
// the shown windows inside it, which it clips out of its own.
inline RECT AreaToRepaint(HWND root, HWND window = nullptr) {
    window = window ? window : root;
    RECT area = {};
    GetUpdateRect(window, &area, FALSE);
    MapWindowPoints(window, root, reinterpret_cast<POINT*>(&area), 2);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const RECT inner = AreaToRepaint(root, child);
        UnionRect(&area, &area, &inner);
    }
    return area;
}

// After a resize, whether all of the window is to be drawn anew; what falls short is told in `missing`.
inline bool WhollyToRepaint(HWND window, std::string* missing = nullptr) {
    RECT client = {};
    GetClientRect(window, &client);
    const RECT dirty = AreaToRepaint(window);
    if (EqualRect(&client, &dirty))
        return true;
    if (missing)
        *missing = std::to_string(dirty.left) + "," + std::to_string(dirty.top) + "," + std::to_string(dirty.right) +
                   "," + std::to_string(dirty.bottom) + " of " + std::to_string(client.right) + "x" +
                   std::to_string(client.bottom);
    return false;
}

class MainFrameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        m_resources = LoadLibraryExA(LumadrelProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(m_resources) << LumadrelProgramPath();
        m_app.reset(new CEditorApp);
        m_app->m_resourceModule = m_resources;
        auto* frame = new CMainFrame;
        m_app->m_pMainWnd = frame;
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
            m_app->m_pMainWnd = nullptr;
            delete frame;
            FAIL() << "main frame";
        }
        m_app->m_mainWindow = frame->m_hWnd;
        m_frame = frame;
    }
    void TearDown() override {
        if (m_app && m_app->m_pMainWnd)
            m_app->m_pMainWnd->DestroyWindow();
        Pump();
        m_app.reset();
        if (m_resources)
            FreeLibrary(m_resources);
    }
    // A window's own visible style, whatever its parents'.
    static bool HasVisibleStyle(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    HMODULE m_resources = nullptr;
    std::unique_ptr<CEditorApp> m_app;
    CMainFrame* m_frame = nullptr;
};
