#include "search/FolderPicker.h"

#include <shlobj.h>

#include <cstring>

int BrowseForFolder(HWND owner, int specialFolder, char* path, size_t size) {
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return 0;
    LPITEMIDLIST root = nullptr;
    if (specialFolder != 0 && FAILED(SHGetSpecialFolderLocation(owner, specialFolder, &root)))
        root = nullptr;

    char displayName[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pidlRoot = root;
    info.pszDisplayName = displayName;
    info.lpszTitle = "Choose a folder";
    // File-system folders only, validation, the usage hint, no New Folder button.
    info.ulFlags = 0x321;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);

    if (root)
        allocator->Free(root);
    int result = 2;
    if (chosen) {
        // The shell writes up to MAX_PATH characters: the caller's buffer may be smaller.
        char full[MAX_PATH] = {};
        result = 0;
        if (SHGetPathFromIDListA(chosen, full)) {
            const size_t length = strnlen(full, sizeof(full));
            if (path && length < size) {
                memcpy(path, full, length + 1);
                result = 1;
            }
        }
        allocator->Free(chosen);
    }
    allocator->Release();
    return result;
}
