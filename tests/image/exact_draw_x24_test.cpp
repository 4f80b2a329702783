// test-screen: x24
#include "tests/image/ExactDrawChecks.h"
