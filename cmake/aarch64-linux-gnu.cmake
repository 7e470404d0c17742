# ARM64 Linux (scripts/build-cross aarch64).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PIPEHEAD_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
