# Cross-build for 64-bit Windows with Debian's mingw-w64 (the posix threads variant: the win32
# one has no std::mutex in GCC 12). Programs link statically, so no DLL has to travel with them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DOVADUDE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DOVADUDE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DOVADUDE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DOVADUDE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DOVADUDE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libz.a, not the import library of zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# GCC 12 warns falsely of overlapping copies inside std::string's operator+ (GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# ctest runs the test programs through Wine.
find_program(DOVADUDE_WINE NAMES wine64 wine)
if(DOVADUDE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DOVADUDE_WINE})
endif()

# CLI11, nlohmann-json, fast_float and fmt are header-only: take the build machine's, without its
# /usr/include.
set(CLI11_DIR ${CMAKE_CURRENT_LIST_DIR}/windows-packages)
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/windows-packages)
set(FastFloat_DIR ${CMAKE_CURRENT_LIST_DIR}/windows-packages)
set(fmt_DIR ${CMAKE_CURRENT_LIST_DIR}/windows-packages)
