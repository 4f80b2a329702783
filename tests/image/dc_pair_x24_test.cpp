// test-screen: x24
#include "tests/image/DcFormatChecks.h"
