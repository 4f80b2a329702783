#pragma once

// The header words of an icon or cursor file as written: what a reader of the file on disk will see.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The file's type word and, per directory entry, the words at offsets 4 and 6: an icon's planes and bit
// count, a cursor's hot spot. -1 for a word the file is too short to hold.
inline std::vector<int> IconEntryWords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto word = [&bytes](size_t at) {
        return at + 2 <= bytes.size()
                   ? static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8
                   : -1;
    };
    std::vector<int> out{word(2)};
    for (int i = 0; i < word(4); ++i) {
        out.push_back(word(6 + 16 * static_cast<size_t>(i) + 4));
        out.push_back(word(6 + 16 * static_cast<size_t>(i) + 6));
    }
    return out;
}
