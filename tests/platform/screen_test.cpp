#include "tests/platform/ScreenDC.h"

#include <gtest/gtest.h>

// Headless tests run with Wine's null graphics driver: a 32-bit screen that exists only in memory.
TEST(Screen, NullDriverScreenIs32Bits) {
    ScreenDC screen;
    ASSERT_NE(screen.get(), nullptr);
    EXPECT_EQ(GetDeviceCaps(screen.get(), BITSPIXEL), 32);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
}
