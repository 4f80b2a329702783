// Test-side helpers: an independent decoding of a format's DIB into top-down RGBA, and file bytes.
#pragma once

#include "image/ImageFormat.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
};

// Decodes the colour rows (and, with a mask, the mask as alpha 0/255; 32-bit keeps its alpha).
inline std::vector<Rgba> DecodeToRgba(const CImageFormat& f) {
    std::vector<Rgba> out;
    const BITMAPINFOHEADER* h = f.m_header;
    if (!h || !f.m_colorBits)
        return out;
    const int w = f.m_width, height = f.m_height, bits = h->biBitCount;
    const bool bottomUp = h->biHeight > 0;
    const int rowSize = (w * bits + 31) / 32 * 4;
    const int maskRow = (w + 31) / 32 * 4;
    const uint8_t* table = reinterpret_cast<const uint8_t*>(h) + h->biSize;
    out.resize(static_cast<size_t>(w) * height);
    for (int y = 0; y < height; ++y) {
        const int storage = bottomUp ? height - 1 - y : y;
        const uint8_t* row = f.m_colorBits + storage * rowSize;
        for (int x = 0; x < w; ++x) {
            Rgba p{0, 0, 0, 255};
            int index = -1;
            switch (bits) {
            case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
            case 4: index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 15; break;
            case 8: index = row[x]; break;
            case 24: p = {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255}; break;
            case 32: p = {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]}; break;
            }
            if (index >= 0)
                p = {table[4 * index + 2], table[4 * index + 1], table[4 * index], 255};
            if (f.m_mask && bits != 32 && ((f.m_mask[storage * maskRow + x / 8] >> (7 - x % 8)) & 1))
                p.a = 0;
            out[static_cast<size_t>(y) * w + x] = p;
        }
    }
    return out;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file one of our writers made, against the fixture of that name that other tools have decoded. With
// LUM_FIXTURE_OUT set to a folder (a Windows path) the file is also saved there, to renew the fixture.
inline std::vector<uint8_t> KeepWrittenFile(const std::string& writtenPath, const std::string& name) {
    const std::vector<uint8_t> bytes = ReadBytes(writtenPath);
    if (const char* folder = std::getenv("LUM_FIXTURE_OUT"))
        WriteBytes(std::string(folder) + "\\" + name, bytes);
    return bytes;
}
