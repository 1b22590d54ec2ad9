# Build for WebAssembly (wasm32, WASI's C library), the modules of the
# JavaScript package in js/:
#   cmake -S . -B build-wasm --toolchain cmake/wasm32.cmake
# With Debian's clang, lld, wasi-libc, libc++-dev-wasm32 (the C++ headers)
# and libclang-rt-dev-wasm32 (the compiler's builtins); `npm run build` in
# js/ does this and packs the modules into the package. Only the codec is
# built, never the program: cmake/wasm.cmake says how.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(KSHIFT_TRIPLET wasm32-wasi)

if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER clang)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER clang++)
endif()
set(CMAKE_C_COMPILER_TARGET ${KSHIFT_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${KSHIFT_TRIPLET})

# Debian keeps WASI's headers and libraries in the multiarch places of
# /usr, where clang looks for this target by itself.

# Nothing of the target can run here: configure checks only compile and link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
