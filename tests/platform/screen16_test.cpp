// test-screen: x16
#include "tests/platform/ScreenDC.h"

#include <gtest/gtest.h>

// Code for screens below 32 bits is tested on a 16-bit X screen.
TEST(Screen16, ScreenAndCompatibleBitmapsAre16Bits) {
    ScreenDC screen;
    ASSERT_NE(screen.get(), nullptr);
    EXPECT_EQ(GetDeviceCaps(screen.get(), BITSPIXEL), 16);

    HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), 8, 8);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info = {};
    const int got = GetObjectA(bitmap, sizeof(info), &info);
    DeleteObject(bitmap);
    ASSERT_EQ(got, static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmBitsPixel, 16);
}

TEST(Screen16, GdiObjectCountCanBeAsked) {
    // Leak checks count GDI objects; the call must work here, whatever Wine answers.
    const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    EXPECT_LT(count, 10000u);
}
