# 32-bit Windows (x86) with MinGW-w64: the architecture Lumadrel is made for.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(LUM_MINGW_TRIPLE i686-w64-mingw32)
set(LUM_DEPS_NAME prefix)
# Every x86 processor that runs a supported Windows has SSE2: the raster kernels use it, and doubles are
# computed in SSE registers as in the 64-bit build, without the x87's extra precision.
set(LUM_TARGET_FLAGS -msse2 -mfpmath=sse)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
