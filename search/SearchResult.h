// The records of the image search: the extension table, the engine's items, the results it hands out, the
// filter and the sort keys.
#pragma once

#include <cstdint>
#include <string>

// Bit values, combined in masks.
enum SearchKind { SEARCH_KIND_BITMAP = 1, SEARCH_KIND_CURSOR = 2, SEARCH_KIND_ICON = 4 };

// Bit values, combined in masks; .dll and .ocx share one.
enum SearchFileType {
    SEARCH_FILE_BMP = 1,
    SEARCH_FILE_CUR = 2,
    SEARCH_FILE_EXE = 4,
    SEARCH_FILE_ICO = 8,
    SEARCH_FILE_DLL = 16,
};

// One entry of the extension table.
struct SearchExtension {
    char extension[16]; // zero-terminated, without the dot
    int fileType;       // SearchFileType
    uint8_t enabled;    // 1 when the extension takes part
};

// One found image as the engine keeps it.
struct SearchItem {
    std::string folder;       // always ends in a path separator
    std::string fileName;     // without its last dot and extension
    std::string extension;    // as the extension table spells it
    std::string resourceName; // empty unless the module names the resource with a string
    int kind = 0;             // SearchKind
    int fileType = 0;         // SearchFileType
    int width = 0;
    int height = 0;     // always positive
    int bitCount = 0;   // 1, 4, 8, 16, 24 or 32
    int imageIndex = 0; // within the file or the resource group; 0 for bitmaps
    int resourceId = 0; // 0 for files and for resources named with a string
};

// One view position as the engine hands it out. The texts point into the engine's buffers and stay valid
// until the next call that fills a result.
struct SearchResult {
    const char* folder = "";
    const char* fileName = "";
    const char* extension = "";
    const char* resourceName = "";
    int kind = 0;
    int fileType = 0;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int imageIndex = 0;
    int resourceId = 0;
    int itemNumber = 0; // position in the engine's item list
};

// Which results the view shows. All bounds are inclusive.
struct SearchFilter {
    const char* extensionWords = nullptr; // separated by white space; empty or null: any extension
    int kinds = 0;                        // mask of SearchKind
    int fileTypes = 0;                    // mask of SearchFileType
    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
    int minBitCount = 0;
    int maxBitCount = 0;
    int minArea = 0; // carried, never tested
    int maxArea = 0;
};

enum SearchSortKey {
    SEARCH_SORT_FOLDER = 0,
    SEARCH_SORT_NAME = 1,
    SEARCH_SORT_EXTENSION = 2,
    SEARCH_SORT_KIND = 3,
    SEARCH_SORT_FILE_TYPE = 4,
    SEARCH_SORT_WIDTH = 5,
    SEARCH_SORT_HEIGHT = 6,
    SEARCH_SORT_BIT_COUNT = 7,
    SEARCH_SORT_AREA = 8,
    SEARCH_SORT_NONE = 9, // this and every larger value stands for no key
};
