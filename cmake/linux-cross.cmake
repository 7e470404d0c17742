# Cross-compiling for another Linux CPU with Debian's cross compiler for
# PIPEHEAD_CROSS_TRIPLE (set by the file that includes this one); the
# programs are linked statically and run under qemu-user
# (qemu-<cpu>-static). A static PIE does not start under qemu-user here, so
# the link is a plain static one.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${PIPEHEAD_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PIPEHEAD_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${PIPEHEAD_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(PIPEHEAD_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
if(PIPEHEAD_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PIPEHEAD_QEMU})
endif()
