# IBM Z Linux, a big-endian CPU (scripts/build-cross s390x).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(PIPEHEAD_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
