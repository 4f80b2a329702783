# 64-bit Windows with MinGW-w64: runs the tests under wine64 on machines whose Linux cannot run 32-bit programs.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(LUM_MINGW_TRIPLE x86_64-w64-mingw32)
set(LUM_DEPS_NAME prefix-x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
