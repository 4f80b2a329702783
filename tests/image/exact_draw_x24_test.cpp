// test-screen: x24
#include "tests/image/ExactDrawChecks.h"

// Expects the screen to report 32 bits, where the included checks draw through plain GDI.
TEST(TestScreen, IsThirtyTwoBitsSoGdiDrawsDirectly) { EXPECT_EQ(32, ScreenBits()); }
