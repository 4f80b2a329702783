// test-screen: x16
#include "tests/image/ExactDrawChecks.h"
