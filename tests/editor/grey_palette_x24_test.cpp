// test-screen: x24
#include "GreyPaletteChecks.h"
