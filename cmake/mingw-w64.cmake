# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, and running what it
# builds under wine. The -posix compilers: the win32 thread model has no std::mutex,
# which GoogleTest needs. Linked static, so that the exe needs no MinGW DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QVXNFO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QVXNFO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QVXNFO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QVXNFO_MINGW_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${QVXNFO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian keeps wine64 off PATH.
find_program(QVXNFO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QVXNFO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QVXNFO_WINE})
endif()
