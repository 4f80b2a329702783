#pragma once

// Paths for tests: the test data folder as Win32 file APIs see it under Wine, and a scratch folder per process.

#include <windows.h>

#include <string>

#ifndef LUM_TEST_DATA
#error "LUM_TEST_DATA must name the absolute path of tests/data"
#endif

namespace testutil_detail {

inline std::string Backslashes(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// Wine maps the Unix root to drive Z:, so "/a/b" is "Z:\a\b".
inline std::string ToWindowsPath(const std::string& path) {
    return (!path.empty() && path[0] == '/') ? "Z:" + Backslashes(path) : Backslashes(path);
}

inline void DeleteTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = dir + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(path);
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
}

// Owns the process's scratch folder and removes it, with whatever the tests left in it, at exit.
class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH + 1] = {};
        const DWORD len = GetTempPathA(sizeof(base), base);
        path_ = (len > 0 && len < sizeof(base)) ? std::string(base, len) : std::string(".\\");
        if (path_.back() != '\\') path_ += '\\';
        path_ += "lumadrel-test-" + std::to_string(GetCurrentProcessId());
        // A folder of an earlier process with the same id is stale.
        DeleteTree(path_);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() { DeleteTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace testutil_detail

// Absolute Windows path of a file under tests/data, e.g. TestDataPath("ico/one.ico").
inline std::string TestDataPath(const char* rel) {
    std::string path = testutil_detail::ToWindowsPath(LUM_TEST_DATA);
    while (rel && (*rel == '/' || *rel == '\\')) ++rel;
    if (rel && *rel) path += "\\" + testutil_detail::Backslashes(rel);
    return path;
}

// Path of `name` in a folder of this test process's own, created on first use and removed at exit.
// An empty name gives the folder itself.
inline std::string TestTempPath(const char* name) {
    static testutil_detail::TempFolder folder;
    if (!name || !*name) return folder.path();
    return folder.path() + "\\" + testutil_detail::Backslashes(name);
}
