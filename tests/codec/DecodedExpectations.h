// Expected decodes written by tests/data/codec/make_expected.py from independent decoders: one line per
// fixture with its size, bit count, alpha kind, the CRC-32 of its 32-bit pixel block and a grid of samples.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace codec_test {

struct ExpectedDecode {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bits = 0;
    std::string alpha; // none, plane or palette
    uint32_t crc = 0;
    std::vector<std::string> samples; // "x,y=AARRGGBB", y counted from the bottom row
};

inline std::vector<ExpectedDecode> LoadExpectedDecodes(const std::string& path)
{
    std::vector<ExpectedDecode> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ExpectedDecode e;
        std::string crc;
        if (!(fields >> e.name >> e.width >> e.height >> e.bits >> e.alpha >> crc))
            continue;
        e.crc = static_cast<uint32_t>(std::stoul(crc, nullptr, 16));
        std::string sample;
        while (fields >> sample)
            e.samples.push_back(sample);
        out.push_back(e);
    }
    return out;
}

inline uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The samples of a block of width x height entries (blue, green, red, alpha; bottom row first) at the
// positions the expectation names, in its notation.
inline std::vector<std::string> SampleBlock(const uint8_t* block, int32_t width, const ExpectedDecode& e)
{
    std::vector<std::string> out;
    for (const std::string& s : e.samples) {
        int x = 0;
        int y = 0;
        if (std::sscanf(s.c_str(), "%d,%d=", &x, &y) != 2 || x >= width) {
            out.push_back("?");
            continue;
        }
        const uint8_t* p = block + (static_cast<size_t>(y) * width + x) * 4;
        char text[32];
        std::snprintf(text, sizeof text, "%d,%d=%02X%02X%02X%02X", x, y, p[3], p[2], p[1], p[0]);
        out.push_back(text);
    }
    return out;
}

} // namespace codec_test
