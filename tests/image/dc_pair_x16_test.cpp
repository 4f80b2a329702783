// test-screen: x16
#include "tests/image/DcFormatChecks.h"
