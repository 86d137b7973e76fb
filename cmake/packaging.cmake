# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack --config build-package/CPackConfig.cmake -B
# build-package/deb` after a Release build into build-package/ makes
# ferlidanti_<version>-1_<arch>.deb of what `cmake --install` puts under /usr.
include(GNUInstallDirs)

set(FERLI_PACKAGE_MAINTAINER "Ferlidanti maintainers <maintainers@ferlidanti.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferlidanti)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ferlidanti developers")
set(CPACK_PACKAGE_CONTACT "${FERLI_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "festival cash register: run, program and read out")
# The summary is the first line of the package's description, this the rest.
set(CPACK_PACKAGE_DESCRIPTION
    "Ferlidanti is the companion program for the small cash registers with a
voucher printer that festival organisers rent out to their tenants. It runs
the register's own logic behind its front panel on the screen, edits the
register's programming data, programs and reads out a real register over a
serial line, keeps each readout as a GoBD archive file and evaluates
readouts and programming data as CSV; a festival's readouts are summed into
one settlement as CSV, XLSX or PDF.

The package holds the desktop program ferlidanti and the console tool ferli.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; the desktop
# database, the MIME database and the icon cache are refreshed by the
# triggers of the packages that own them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The festival report's PDF and pages are set in DejaVu Sans, which cairo
# finds through fontconfig; no library link names it. Qt's own dialogs (the
# file dialogs' "Suchen in", "Dateiname") speak German only with Qt's
# translations, which the desktop program loads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
if(TARGET ferlidanti)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(FERLI_DEBIAN_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

# Debian's changelog of the package, compressed as Debian ships it.
set(FERLI_CHANGELOG_DATE "Fri, 18 Dec 2026 12:00:00 +0000")
configure_file(${PROJECT_SOURCE_DIR}/dist/changelog.Debian.in ${PROJECT_BINARY_DIR}/dist/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/dist/changelog.Debian.gz
  COMMAND gzip -9 -n -f -k changelog.Debian
  DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog.Debian
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/dist
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(ferli_debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/dist/changelog.Debian.gz)
install(FILES ${PROJECT_BINARY_DIR}/dist/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ferlidanti)

# What lintian reports of the package and is so on purpose, each with why.
install(FILES ${PROJECT_SOURCE_DIR}/dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ferlidanti)

# The programs (and the window's module) leave the compiler's
# identification (.comment) behind, which a package does not ship; this runs
# after the programs are installed (and stripped, for the package).
find_program(FERLI_OBJCOPY NAMES objcopy)
if(FERLI_OBJCOPY)
  install(CODE "
    foreach(program ${CMAKE_INSTALL_BINDIR}/ferli ${CMAKE_INSTALL_BINDIR}/ferlidanti ${FERLI_SUMMARY_MODULE})
      set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\")
      if(EXISTS \"\${installed}\")
        execute_process(COMMAND \"${FERLI_OBJCOPY}\" --remove-section=.comment \"\${installed}\"
                        RESULT_VARIABLE removed)
        if(NOT removed EQUAL 0)
          message(FATAL_ERROR \"cannot remove the .comment section of \${installed}\")
        endif()
      endif()
    endforeach()")
endif()

include(CPack)
