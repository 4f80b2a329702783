# 32-bit Windows (x86) with MinGW-w64: the architecture Lumadrel is made for.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(LUM_MINGW_TRIPLE i686-w64-mingw32)
set(LUM_DEPS_NAME prefix)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
