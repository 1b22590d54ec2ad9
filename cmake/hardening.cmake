# The hardening every Debian package gets (dpkg-buildflags with
# hardening=+all): checked string and memory functions, stack protection and
# read-only relocations resolved at start. On by default, so the installed
# and the packaged program are built this way; the sanitizer builds turn it
# off, as their own checks see more than these.
option(KSHIFT_HARDENING "Build with Debian's hardening flags" ON)
if(KSHIFT_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # The C library's checked functions need the optimizer; a compiler that
  # sets another level of its own is overruled, not warned about.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                      -fstack-protector-strong)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
