// test-screen: x24
#include "tests/image/DcFormatChecks.h"

// Passes only when ScreenBits() reports 32 bits per pixel.
TEST(TestScreen, IsThirtyTwoBitsSoGdiDrawsDirectly) { EXPECT_EQ(32, ScreenBits()); }
