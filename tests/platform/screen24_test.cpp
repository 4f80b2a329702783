// test-screen: x24
#include "tests/platform/ScreenDC.h"

#include <gtest/gtest.h>

// Screen capture and painting to a window are tested on a real 24-bit X screen, which Wine reports as 32 bits.
TEST(Screen24, WhatIsPaintedOnTheScreenCanBeReadBack) {
    ScreenDC screen;
    ASSERT_NE(screen.get(), nullptr);
    EXPECT_EQ(GetDeviceCaps(screen.get(), BITSPIXEL), 32);

    const COLORREF colour = RGB(0x12, 0x9A, 0xE4);
    ASSERT_NE(SetPixel(screen.get(), 3, 5, colour), static_cast<COLORREF>(-1));
    GdiFlush();
    EXPECT_EQ(GetPixel(screen.get(), 3, 5), colour);
}
