# Run by cpack once it has made its packages (CPACK_PACKAGE_FILES). A .tar.gz's
# entries carry the builder's owner, which `tar -x` as root gives back to the files:
# each is made anew from its contents, owned by root, with GNU tar. (The .deb's
# generator already writes root; a zip's owner is no Windows user's concern.)
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  if(NOT archive MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(contents "${archive}.contents")
  file(REMOVE_RECURSE "${contents}")
  file(MAKE_DIRECTORY "${contents}")
  execute_process(COMMAND tar -xzf "${archive}" -C "${contents}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB top RELATIVE "${contents}" "${contents}/*")
  execute_process(COMMAND tar --owner=0 --group=0 --numeric-owner --sort=name -czf "${archive}" -C "${contents}" ${top}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${contents}")
endforeach()
