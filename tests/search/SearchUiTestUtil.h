// Helpers of the search's window tests: image files from the editor's writers and a message pump.
#pragma once

#include "image/BitmapFile.h"
#include "image/IconFile.h"
#include "image/RasterEngine.h"
#include "search/SearchResult.h"
#include "tests/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

struct ImageShape {
    int width, height, bits;
};

// A .bmp (first shape only), .ico or .cur file of blank images of the given shapes.
inline void WriteImageFile(const std::string& path, int kind, std::initializer_list<ImageShape> shapes) {
    ImageFormatList list;
    for (const ImageShape& s : shapes) {
        CImageFormat* f = CreateImageFormat(s.width, s.height, s.bits, kind != SEARCH_KIND_BITMAP);
        ASSERT_NE(nullptr, f);
        list.push_back(f);
    }
    CImageIoResult result;
    const bool ok = kind == SEARCH_KIND_BITMAP ? WriteBitmapFile(path, &list, &result)
                                               : WriteIconFile(path, kind == SEARCH_KIND_ICON, &list, &result);
    for (CImageFormat* f : list)
        delete f;
    ASSERT_TRUE(ok) << path << ": " << result.m_message;
}

inline std::string MakeTestFolder(const std::string& rel) {
    const std::string path = TestTempPath(rel.c_str());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// Dispatches this thread's messages until done() holds or the time is up; the final done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 20000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds)
            return done();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// The editor program beside the tests' folder: its resources hold the dialog templates.
inline std::string ProgramPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder = folder.substr(0, folder.rfind('\\'));
    folder = folder.substr(0, folder.rfind('\\'));
    return folder + "\\Lumadrel.exe";
}
