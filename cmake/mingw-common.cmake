# Shared part of the MinGW-w64 toolchain files; the including file sets LUM_MINGW_TRIPLE and the processor.
set(CMAKE_SYSTEM_NAME Windows)

# posix thread model: std::mutex and std::thread, which GoogleTest uses.
set(CMAKE_C_COMPILER ${LUM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LUM_MINGW_TRIPLE}-windres)

# Where scripts/build-deps.sh installs libpng and libjpeg-turbo for this architecture.
if(NOT LUM_DEPS_PREFIX)
    get_filename_component(LUM_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/deps/${LUM_DEPS_NAME}" ABSOLUTE)
endif()
# try_compile projects get a fresh cache; hand the prefix down to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUM_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${LUM_MINGW_TRIPLE} ${LUM_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW runtime DLLs beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
