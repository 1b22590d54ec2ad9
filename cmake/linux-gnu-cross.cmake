# What the cross builds to other Linux systems share, with Debian's cross
# compilers (g++-ARCH-linux-gnu), the tests run under qemu-user. Included by
# the toolchain files cmake/ARCH-linux-gnu.cmake once they have set
# CMAKE_SYSTEM_PROCESSOR; .ci/cross does it all, GoogleTest included.
set(CMAKE_SYSTEM_NAME Linux)
set(KSHIFT_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE ${KSHIFT_TRIPLET})

# Debian's cross g++ unless another compiler is given; clang++ works too
# (-DCMAKE_CXX_COMPILER=clang++), with the target below and g++'s libraries.
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER ${KSHIFT_TRIPLET}-gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER ${KSHIFT_TRIPLET}-g++)
endif()
set(CMAKE_C_COMPILER_TARGET ${KSHIFT_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${KSHIFT_TRIPLET})

# Debian keeps the target's C library in /usr/TRIPLET; qemu finds the
# dynamic loader and libraries there.
set(KSHIFT_TARGET_ROOT /usr/${KSHIFT_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L ${KSHIFT_TARGET_ROOT})

# Headers and libraries come from the target's root and the prefixes given
# (GoogleTest built for the target); programs from the host.
list(APPEND CMAKE_FIND_ROOT_PATH ${KSHIFT_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
