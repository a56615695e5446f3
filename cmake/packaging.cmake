# Install rules and the Debian package: the program in bin/, its manual page in
# share/man/man1/, and a .deb that `cpack -G DEB` builds from the release build, with
# the copyright file Debian's policy asks for.
# On Windows, the zip that `cpack -G ZIP` builds from the windows preset's build.
# The downloads for Linux and macOS, `cpack -G TGZ` from a static or universal
# cross build: the same bin/ and share/, and a short README.txt beside them.
# Every archive's entries are owned by root, whoever built it.
set(QVXNFO_MAN_PAGE ${PROJECT_SOURCE_DIR}/doc/qvxnfo.1)

# A download's README.txt from its template: QVXNFO_README_TITLE (its first line) and
# QVXNFO_README_UNDERLINE (as long as the title) filled in beside the project's own
# variables and those the caller set.
function(qvxnfo_readme template output title)
  set(QVXNFO_README_TITLE "${title}")
  string(LENGTH "${title}" length)
  string(REPEAT "=" ${length} QVXNFO_README_UNDERLINE)
  configure_file(${template} ${output} @ONLY ${ARGN})
endfunction()

if(WIN32)
  # The zip for Windows (cpack -G ZIP): qvxnfo.exe, the manual page as plain text and
  # a short README.txt, in a folder named after the package; Windows' Notepad reads
  # their CR LF.
  install(TARGETS qvxnfo RUNTIME DESTINATION . COMPONENT qvxnfo)
  set(QVXNFO_WINDOWS_README ${PROJECT_BINARY_DIR}/README.txt)
  qvxnfo_readme(${PROJECT_SOURCE_DIR}/doc/windows/README.txt.in ${QVXNFO_WINDOWS_README}
                "qvxnfo ${PROJECT_VERSION} for Windows" NEWLINE_STYLE CRLF)
  install(FILES ${QVXNFO_WINDOWS_README} DESTINATION . COMPONENT qvxnfo)
  # groff renders it (groff-base, which every man(1) on Debian uses): plain ASCII, no
  # overstrikes.
  find_program(QVXNFO_GROFF groff REQUIRED)
  set(QVXNFO_MANUAL_TEXT ${PROJECT_BINARY_DIR}/qvxnfo.txt)
  add_custom_command(
    OUTPUT ${QVXNFO_MANUAL_TEXT}
    COMMAND ${QVXNFO_GROFF} -man -Tascii -P-cbou ${QVXNFO_MAN_PAGE} > ${QVXNFO_MANUAL_TEXT}.lf
    COMMAND ${CMAKE_COMMAND} -DIN=${QVXNFO_MANUAL_TEXT}.lf -DOUT=${QVXNFO_MANUAL_TEXT} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${QVXNFO_MAN_PAGE} ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    COMMENT "Rendering the manual page as text for Windows"
    VERBATIM)
  add_custom_target(qvxnfo_manual_text ALL DEPENDS ${QVXNFO_MANUAL_TEXT})
  install(FILES ${QVXNFO_MANUAL_TEXT} DESTINATION . COMPONENT qvxnfo)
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

  # Debian's policy: every package's copyright in /usr/share/doc/PACKAGE/copyright.
  # Only the .deb carries it; an archive has the README.
  install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qvxnfo
          COMPONENT deb EXCLUDE_FROM_ALL)

  # The download's README is the archive's alone: `cmake --install` leaves it out.
  # Its notes are its system's: the Linux archives' or the macOS one's.
  set(QVXNFO_ARCHIVE_SYSTEM "" CACHE STRING
      "Where this build's .tar.gz runs, as its name says it (linux-x86_64, linux-aarch64, macos-universal); empty: no archive")
  if(QVXNFO_ARCHIVE_SYSTEM)
    string(REGEX REPLACE "-.*" "" system_kind ${QVXNFO_ARCHIVE_SYSTEM})
    file(READ ${PROJECT_SOURCE_DIR}/doc/download/${system_kind}.txt QVXNFO_ARCHIVE_NOTES)
    string(STRIP "${QVXNFO_ARCHIVE_NOTES}" QVXNFO_ARCHIVE_NOTES)
    set(QVXNFO_ARCHIVE_README ${PROJECT_BINARY_DIR}/README.txt)
    qvxnfo_readme(${PROJECT_SOURCE_DIR}/doc/download/README.txt.in ${QVXNFO_ARCHIVE_README}
                  "qvxnfo ${PROJECT_VERSION} (${QVXNFO_ARCHIVE_SYSTEM})")
    install(FILES ${QVXNFO_ARCHIVE_README} DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
    set(CPACK_SYSTEM_NAME ${QVXNFO_ARCHIVE_SYSTEM})
    set(CPACK_GENERATOR TGZ)
  endif()
endif()

# The .deb's Maintainer is the project, at the address of whoever packages it: this
# setting, or else DEBEMAIL when cpack runs, as Debian's own tools take it
# (cmake/package_options.cmake says so where there is neither).
set(QVXNFO_MAINTAINER_EMAIL "" CACHE STRING
    "Address in the .deb's Maintainer field (\"qvxnfo developers <ADDRESS>\"); empty: DEBEMAIL's when packaging")
set(CPACK_QVXNFO_MAINTAINER_NAME "qvxnfo developers")
set(CPACK_QVXNFO_MAINTAINER_EMAIL "${QVXNFO_MAINTAINER_EMAIL}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_options.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/archives_owned_by_root.cmake)

set(CPACK_PACKAGE_NAME qvxnfo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "The info viewer a software release ships with, as it ran on an MS-DOS PC\n"
    "with an 80 x 25 colour text screen: a block-graphics intro, the info\n"
    "document in a scrolling window, and a closing screen, cell for cell and\n"
    "key for key in a modern terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};qvxnfo;/")
if(QVXNFO_ARCHIVE_SYSTEM)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};archive;/")
endif()
# The .deb's own files (package_options.cmake adds them for it alone).
set(CPACK_QVXNFO_DEB_PROJECT "${PROJECT_BINARY_DIR};${PROJECT_NAME};deb;/")

set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends is computed from the binary by dpkg-shlibdeps (package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
