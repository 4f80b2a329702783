// One image found by the image search: where it is and what kind it is.
#pragma once

#include <string>

// Kinds as the search numbers them.
enum SearchKind { SEARCH_KIND_BITMAP = 1, SEARCH_KIND_CURSOR = 2, SEARCH_KIND_ICON = 4 };

struct SearchResult {
    std::string folder; // with its trailing backslash
    std::string fileName;
    std::string extension;
    std::string resourceName;
    int kind = 0;
    int resourceId = 0;
};
