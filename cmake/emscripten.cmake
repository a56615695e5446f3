# The web build's toolchain: the emscripten whose em++ is on PATH, wherever it is
# installed (Debian's under /usr/share/emscripten, an SDK's under its own root).
find_program(QVXNFO_EMXX em++ REQUIRED)
file(REAL_PATH "${QVXNFO_EMXX}" emxx)  # Debian's /usr/bin/em++ is a link into the real root
get_filename_component(emscripten_root "${emxx}" DIRECTORY)
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
