# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, so std::thread works). The tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PIPEHEAD_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PIPEHEAD_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIPEHEAD_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PIPEHEAD_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PIPEHEAD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through Wine (ctest, and CMake's own checks).
find_program(PIPEHEAD_WINE NAMES wine wine64)
if(PIPEHEAD_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PIPEHEAD_WINE})
endif()
