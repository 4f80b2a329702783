// test-screen: x16
#include "GreyPaletteChecks.h"
