// test-screen: x16
#include "tests/image/ExactDrawChecks.h"

// On a screen of 32 bits every check above would pass through plain GDI: make sure this one is 16 bits.
TEST(TestScreen, IsSixteenBitsSoTheExactColourPathsRun) { EXPECT_EQ(16, ScreenBits()); }
