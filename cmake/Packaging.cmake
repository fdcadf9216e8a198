# The Debian package: `cpack -G DEB` in the build folder makes
# quor_<version>_amd64.deb from the install rules, under /usr.
#
# It never takes another time service away: no Conflicts, Replaces, Breaks or
# Provides (a Provides: time-daemon would make apt remove chrony or ntp).
# The unit's Conflicts= acts only when quor.service is started. The maintainer
# scripts in dist/debian make the user quor and leave the service disabled
# and stopped until its administrator enables it.

set(QUOR_PACKAGE_MAINTAINER "Quor developers <maintainers@quor.invalid>" CACHE STRING
  "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quor)
set(CPACK_PACKAGE_VENDOR "Quor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "GPS time server for the PC clock and the LAN")
set(CPACK_PACKAGE_DESCRIPTION [[
Quor reads a GPS receiver on a serial port (NMEA sentences, or Jupiter and
CCA-370H binary frames), times its 1PPS pulse on the DSR line, keeps this
machine's clock on GPS time and serves that time over SNTP on UDP port 123.
It has a Japanese Qt window, and runs headless as the systemd service
quor.service, which stays disabled until it is enabled.
.
The package also holds gpssim, a simulated receiver on a pseudo-terminal,
and quor-decode, which prints the records Quor makes of a byte stream.]])

# The install rules run with the prefix /usr and DESTDIR in the staging
# folder, so the unit's ExecStart names /usr/bin/quor.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME quor)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# adduser: the user when systemd-sysusers is not there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
# The window's Japanese text needs a font that has it; the leap seconds to
# announce come from the time-zone database's list.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk, tzdata")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/dist/debian/postinst
  ${PROJECT_SOURCE_DIR}/dist/debian/prerm
  ${PROJECT_SOURCE_DIR}/dist/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What Debian asks of every package but a plain install does not have: the
# manual pages compressed, the copyright and changelog in /usr/share/doc.
string(TIMESTAMP QUOR_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/deb-finish.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb-finish.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/deb-finish.cmake @ONLY)

include(CPack)
