# The Debian package: what `cmake --install` puts under /usr, with its dependencies found by
# dpkg-shlibdeps from the program's own links. scripts/package.sh runs it, naming the maintainer
# (VISTREL_MAINTAINER, from DEBFULLNAME and DEBEMAIL as Debian's own tools take it); without one
# CPack refuses to make a package, so no package ever carries an address nobody reads.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vistrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vistrel developers")
if(VISTREL_MAINTAINER)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VISTREL_MAINTAINER}")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watch memory and disk space in use")
# CPack puts the summary first and indents each line of this below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vistrel keeps one small window on screen with three memory gauges (memory
load, physical memory, RAM plus swap) and four drive rows, each with the
drive's size, the bytes in use, a threshold and an alert sound for a disk
that fills up.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The alert sound's library is loaded when the first alert sounds, so dpkg-shlibdeps cannot
# see it among the links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcanberra0")
# The alert sound's theme, the design's font, and the Wayland plugin for sessions without X.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sound-theme-freedesktop, fonts-liberation, qt6-wayland")
set(CPACK_VISTREL_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip-package.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
