# The WebAssembly modules of the JavaScript package (js/), built with
# cmake/wasm32.cmake: the codec and its C interface, and nothing of the
# program. Two modules, since an engine without SIMD128 refuses a whole
# module that holds one of its instructions: kshift-simd128.wasm with the
# SIMD128 kernels, kshift-scalar.wasm without; the package picks one by
# what its engine validates.
set(KSHIFT_WASM_SOURCES
  src/codec/codec.cpp
  src/codec/encoder.cpp
  src/codec/decoder.cpp
  src/codec/scalar.cpp
  src/codec/choose.cpp
  src/codec/kshift.cpp
  src/wasm/exports.cpp)

# The public header, with the project's version in its macros, as the
# libraries have it.
set(KSHIFT_INCLUDEDIR ${PROJECT_BINARY_DIR}/include)
configure_file(include/kshift.h.in ${KSHIFT_INCLUDEDIR}/kshift.h @ONLY)

foreach(flavour scalar simd128)
  set(target kshift-${flavour})
  add_executable(${target} ${KSHIFT_WASM_SOURCES})
  set_target_properties(${target} PROPERTIES SUFFIX .wasm)
  target_include_directories(${target} PRIVATE src/codec ${KSHIFT_INCLUDEDIR})
  # No C++ runtime, as in the libraries.
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fvisibility=hidden)
  # A library, not a program: no main, its exports are its entry points.
  # The names the module exports are those of src/wasm/exports.cpp alone.
  # Linked without the C++ runtime, which would bring what the codec must
  # not need.
  target_link_options(${target} PRIVATE -mexec-model=reactor -nostdlib++ -Wl,--gc-sections
                      -Wl,--strip-all)
endforeach()
target_sources(kshift-simd128 PRIVATE src/codec/simd128.cpp)
target_compile_options(kshift-simd128 PRIVATE -msimd128)

# The package's version is the project's.
file(WRITE ${PROJECT_BINARY_DIR}/version.txt ${PROJECT_VERSION})
