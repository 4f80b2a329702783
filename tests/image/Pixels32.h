#pragma once

// 32-bit test images written and read as top-row-first pixel lists, independent of the row order.

#include "image/RasterEngine.h"

#include <cstdint>
#include <memory>
#include <vector>

using Pixels = std::vector<uint32_t>;

// A 32-bit format of the given pixels (top row first), stored bottom-up or top-down.
inline std::unique_ptr<CImageFormat> Make32(int width, int height, const Pixels& pixels, bool topDown = false,
                                            bool withMask = false) {
    std::unique_ptr<CImageFormat> f(CreateImageFormat(width, height, 32, withMask));
    if (topDown)
        f->m_header->biHeight = -f->m_header->biHeight;
    uint32_t* bits = reinterpret_cast<uint32_t*>(f->m_colorBits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[(topDown ? y : height - 1 - y) * width + x] = pixels[static_cast<size_t>(y) * width + x];
    return f;
}

// The pixels of a 32-bit format, top row first, addressed without the engine.
inline Pixels Read32(const CImageFormat* f) {
    Pixels out;
    const bool topDown = f->m_header->biHeight < 0;
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(f->m_colorBits);
    for (int y = 0; y < f->m_height; ++y)
        for (int x = 0; x < f->m_width; ++x)
            out.push_back(bits[(topDown ? y : f->m_height - 1 - y) * f->m_width + x]);
    return out;
}

// A small deterministic generator for property tests.
class TestRandom {
public:
    explicit TestRandom(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state_;
};
