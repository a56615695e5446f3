# Read by cpack for each package it makes, once it knows which. The .deb alone gets
# its copyright file, and its Maintainer field: the project's name at the packager's
# address, from QVXNFO_MAINTAINER_EMAIL or else from DEBEMAIL, as Debian's own tools
# take it. A .deb without one is not made.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_QVXNFO_DEB_PROJECT}")
  set(address "${CPACK_QVXNFO_MAINTAINER_EMAIL}")
  if(NOT address)
    set(address "$ENV{DEBEMAIL}")
  endif()
  if(NOT address MATCHES "^[^@<> ]+@[^@<> ]+$")
    if(address)
      set(address "'${address}' is no address")
    else()
      set(address "none is set")
    endif()
    message(FATAL_ERROR "The .deb names whoever packages it in its Maintainer field: set DEBEMAIL to your "
                        "address, or configure with -DQVXNFO_MAINTAINER_EMAIL=ADDRESS (${address}).")
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_QVXNFO_MAINTAINER_NAME} <${address}>")
endif()
