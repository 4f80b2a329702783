// test-screen: x16
#include "tests/image/DisplayProperty.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace {

int ScreenBitsNow() {
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

// The value a bitmap of the screen's kind holds for an opaque pixel written into it as a 32-bit DIB,
// found with GDI alone and remembered.
class StoredValues {
public:
    StoredValues() {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, 1, 1);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~StoredValues() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    StoredValues(const StoredValues&) = delete;
    StoredValues& operator=(const StoredValues&) = delete;

    uint32_t operator()(uint32_t pixel) {
        const auto found = cache_.find(pixel);
        if (found != cache_.end())
            return found->second;
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        uint32_t value = pixel;
        SetDIBits(dc_, bitmap_, 0, 1, &value, &info, DIB_RGB_COLORS);
        value = 0;
        GetDIBits(dc_, bitmap_, 0, 1, &value, &info, DIB_RGB_COLORS);
        value |= 0xFF000000u;
        cache_.emplace(pixel, value);
        return value;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    std::unordered_map<uint32_t, uint32_t> cache_;
};

// On a 16-bit screen the canvas DC holds the display copy as the screen stores it, after every wrapper
// that draws, the flood fills and the gradients included; nothing is left behind.
TEST(DisplayCopyOn16Bits, EveryDrawingWrapperShowsTheDisplayCopy) {
    ASSERT_EQ(16, ScreenBitsNow());
    StoredValues stored;
    RunDisplayProperty(DrawingOperations(), 300, [&stored](uint32_t p) { return stored(p); });
}

} // namespace
