# The Debian package: `cpack --config build/CPackConfig.cmake -B build/package`
# after a build makes ferlidanti_<version>-1_<arch>.deb of what
# `cmake --install` puts under /usr.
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
# finds through fontconfig; no library link names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
