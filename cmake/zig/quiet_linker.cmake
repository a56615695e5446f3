# After CMake's own rules for the compiler: the ABI check's compile and link say what
# they do, without -Wl,-v (see zig.cmake).
set(CMAKE_CXX_VERBOSE_FLAG "-v")
