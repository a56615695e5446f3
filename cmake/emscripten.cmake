# The web build's toolchain: the emscripten whose em++ is on PATH, wherever it is
# installed (Debian's under /usr/share/emscripten, an SDK's under its own root).
find_program(QVXNFO_EMXX em++ REQUIRED)
file(REAL_PATH "${QVXNFO_EMXX}" emxx)  # Debian's /usr/bin/em++ is a link into the real root
get_filename_component(emscripten_root "${emxx}" DIRECTORY)
include("${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# Its linker runs JavaScript tools of its own in node, and they require acorn. An SDK
# keeps acorn in its own node_modules, where node finds it from the tools' folder; a
# distribution keeps it with its other node modules (Debian's node-acorn, in
# share/nodejs), which a node from elsewhere (NodeSource's) does not search. There the
# folder that holds it is looked for under the prefixes node and emscripten were
# installed in, and handed to the linker as NODE_PATH.
find_program(QVXNFO_NODE node REQUIRED)
execute_process(COMMAND "${QVXNFO_NODE}" -e "require.resolve('acorn')" WORKING_DIRECTORY "${emscripten_root}/tools"
                RESULT_VARIABLE acorn_unseen OUTPUT_QUIET ERROR_QUIET)
if(acorn_unseen)
  file(REAL_PATH "${QVXNFO_NODE}" node)
  cmake_path(GET node PARENT_PATH node_prefix)
  cmake_path(GET node_prefix PARENT_PATH node_prefix)  # <prefix>/bin/node
  cmake_path(GET emscripten_root PARENT_PATH emscripten_prefix)
  cmake_path(GET emscripten_prefix PARENT_PATH emscripten_prefix)  # <prefix>/share/emscripten
  find_path(QVXNFO_NODE_MODULES acorn/package.json HINTS "${node_prefix}" "${emscripten_prefix}"
            PATH_SUFFIXES share/nodejs lib/nodejs lib/node_modules NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            DOC "The folder of node modules that holds acorn, for emscripten's tools")
  if(NOT QVXNFO_NODE_MODULES)
    message(FATAL_ERROR "emscripten's tools need acorn, which node does not find: install it (Debian: node-acorn)")
  endif()
  set(CMAKE_CXX_LINKER_LAUNCHER env "NODE_PATH=${QVXNFO_NODE_MODULES}")
endif()
