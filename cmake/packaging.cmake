# Install rules and the Debian package: the program in bin/, its manual page in
# share/man/man1/, and a .deb that `cpack -G DEB` builds from the release build.
# On Windows, the zip that `cpack -G ZIP` builds from the windows preset's build.
# The downloads for Linux and macOS, `cpack -G TGZ` from a static or universal
# cross build: the same bin/ and share/, and a short README.txt beside them.
if(WIN32)
  # The zip for Windows (cpack -G ZIP): qvxnfo.exe and a short README.txt, in a
  # folder named after the package; Windows' Notepad reads the README's CR LF.
  install(TARGETS qvxnfo RUNTIME DESTINATION . COMPONENT qvxnfo)
  set(QVXNFO_WINDOWS_README ${PROJECT_BINARY_DIR}/README.txt)
  configure_file(${PROJECT_SOURCE_DIR}/doc/windows/README.txt.in ${QVXNFO_WINDOWS_README} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${QVXNFO_WINDOWS_README} DESTINATION . COMPONENT qvxnfo)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_GENERATOR ZIP)
else()
  include(GNUInstallDirs)

  # macOS runs on arm64 and on x86_64: one binary for both, each half built by a
  # preset of its own and joined here, and stripped on request as a target is. The
  # strip must sign the arm64 half anew (llvm-strip and Apple's strip do): arm64
  # macOS runs nothing whose signature does not hold.
  set(QVXNFO_UNIVERSAL_WITH "" CACHE FILEPATH
      "qvxnfo built for macOS's other architecture: joined with this build's into one universal binary, installed in its place")
  if(QVXNFO_UNIVERSAL_WITH)
    find_program(QVXNFO_LIPO NAMES llvm-lipo lipo REQUIRED)
    set(QVXNFO_UNIVERSAL ${PROJECT_BINARY_DIR}/universal/qvxnfo)
    add_custom_command(
      OUTPUT ${QVXNFO_UNIVERSAL}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/universal
      COMMAND ${QVXNFO_LIPO} -create $<TARGET_FILE:qvxnfo> ${QVXNFO_UNIVERSAL_WITH} -output ${QVXNFO_UNIVERSAL}
      DEPENDS qvxnfo ${QVXNFO_UNIVERSAL_WITH}
      COMMENT "Joining the two architectures into one universal binary"
      VERBATIM)
    add_custom_target(qvxnfo_universal ALL DEPENDS ${QVXNFO_UNIVERSAL})
    install(PROGRAMS ${QVXNFO_UNIVERSAL} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT qvxnfo)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qvxnfo\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT qvxnfo)
  else()
    install(TARGETS qvxnfo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT qvxnfo)
  endif()

  # Distributions ship manual pages compressed; gzip -n keeps the name and time of
  # the source out of the archive, so the same page always gives the same bytes.
  set(QVXNFO_MAN_PAGE ${PROJECT_SOURCE_DIR}/doc/qvxnfo.1)
  find_program(QVXNFO_GZIP gzip)
  if(QVXNFO_GZIP)
    set(QVXNFO_MAN_PAGE_GZ ${PROJECT_BINARY_DIR}/doc/qvxnfo.1.gz)
    add_custom_command(
      OUTPUT ${QVXNFO_MAN_PAGE_GZ}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
      COMMAND ${QVXNFO_GZIP} -9 -n -c ${QVXNFO_MAN_PAGE} > ${QVXNFO_MAN_PAGE_GZ}
      DEPENDS ${QVXNFO_MAN_PAGE}
      COMMENT "Compressing the manual page"
      VERBATIM)
    add_custom_target(qvxnfo_man_page ALL DEPENDS ${QVXNFO_MAN_PAGE_GZ})
    install(FILES ${QVXNFO_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT qvxnfo)
  else()
    install(FILES ${QVXNFO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT qvxnfo)
  endif()

  # The download's README is the archive's alone: `cmake --install` leaves it out.
  set(QVXNFO_ARCHIVE_SYSTEM "" CACHE STRING
      "Where this build's .tar.gz runs, as its name says it (linux-x86_64, linux-aarch64, macos-universal); empty: no archive")
  if(QVXNFO_ARCHIVE_SYSTEM)
    set(QVXNFO_ARCHIVE_README ${PROJECT_BINARY_DIR}/README.txt)
    configure_file(${PROJECT_SOURCE_DIR}/doc/download/README.txt.in ${QVXNFO_ARCHIVE_README} @ONLY)
    install(FILES ${QVXNFO_ARCHIVE_README} DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
    set(CPACK_SYSTEM_NAME ${QVXNFO_ARCHIVE_SYSTEM})
    set(CPACK_GENERATOR TGZ)
  endif()
endif()

set(QVXNFO_MAINTAINER "qvxnfo maintainers <maintainers@users.noreply.c-seed-520f16e7.example>"
    CACHE STRING "Name and address in the package's Maintainer field")

set(CPACK_PACKAGE_NAME qvxnfo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "The info viewer a software release ships with, as it ran on an MS-DOS PC\n"
    "with an 80 x 25 colour text screen: a block-graphics intro, the info\n"
    "document in a scrolling window, and a closing screen, cell for cell and\n"
    "key for key in a modern terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "${QVXNFO_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};qvxnfo;/")
if(QVXNFO_ARCHIVE_SYSTEM)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};archive;/")
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QVXNFO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends is computed from the binary by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
