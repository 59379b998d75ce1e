# What the Linux build takes of the system beyond the sources of the linux/ folders: its
# libraries, options and installation. Included once by the top CMakeLists.txt, where VISTREL_OS
# is chosen; src/CMakeLists.txt calls each vistrel_os_* function on the target it names, and every
# cmake/os-<os>.cmake defines the same ones.

# Debian's hardening flags for every optimised build.
include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)

# The program's Debian package (scripts/package.sh), described once the whole build is, so that
# CPack finds every install rule: at the end of the top CMakeLists.txt.
if(VISTREL_BUILD_UI)
    cmake_language(DEFER CALL include ${PROJECT_SOURCE_DIR}/cmake/package.cmake)
endif()

# vistrel_platform: the alert sound's libraries.
function(vistrel_os_platform target)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra)
    # libasound (libcanberra's own ALSA backend uses it): to keep its error messages quiet.
    pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
    # Only their headers: the libraries are loaded at the first alert sound, not at start.
    target_include_directories(${target} PRIVATE ${CANBERRA_INCLUDE_DIRS} ${ALSA_INCLUDE_DIRS})
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()

# vistrel_ui: the desktop's notification service is spoken to over the session bus.
function(vistrel_os_ui target)
    find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
    target_link_libraries(${target} PRIVATE Qt6::DBus)
endfunction()

# The fetch module's directory (vistrel-fetch, src/CMakeLists.txt): the package's private one
# under the multiarch library directory (directly below usr/lib, CPack would have the package
# call ldconfig for it, which a module nobody links to does not need).
function(vistrel_fetch_install_dir out)
    if(CMAKE_LIBRARY_ARCHITECTURE)
        set(${out} lib/${CMAKE_LIBRARY_ARCHITECTURE}/vistrel PARENT_SCOPE)
    else()
        set(${out} lib/vistrel/modules PARENT_SCOPE)
    endif()
endfunction()

# Where the program looks for the fetch module when it is not beside it: that directory, from
# the program's.
function(vistrel_os_fetch_module_dir out)
    include(GNUInstallDirs)
    vistrel_fetch_install_dir(dir)
    file(RELATIVE_PATH dir /usr/${CMAKE_INSTALL_BINDIR} /usr/${dir})
    set(${out} ${dir} PARENT_SCOPE)
endfunction()

# The program, installed under /usr as the Debian package lays it out.
function(vistrel_os_program target)
    include(GNUInstallDirs)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    vistrel_fetch_install_dir(fetch_dir)
    install(TARGETS vistrel-fetch LIBRARY DESTINATION ${fetch_dir})
    install(FILES ${PROJECT_SOURCE_DIR}/resources/${VISTREL_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/${VISTREL_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vistrel.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 32 48 256)
        install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vistrel-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME vistrel.png)
    endforeach()
    # Who holds the copyright and what licence is granted, in Debian's machine-readable form.
    install(FILES ${PROJECT_SOURCE_DIR}/resources/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vistrel)
    # The changelog, in Debian's form for a native package when a maintainer signs it.
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                       COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.sh
                               ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/changelog.gz
                               vistrel ${VISTREL_MAINTAINER}
                       DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                               ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.sh VERBATIM)
    add_custom_target(vistrel_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vistrel)
    # The manual page, compressed as Debian keeps manual pages.
    find_program(VISTREL_GZIP gzip REQUIRED)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/vistrel.1.gz
                       COMMAND ${VISTREL_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/resources/vistrel.1 >
                               ${PROJECT_BINARY_DIR}/vistrel.1.gz
                       DEPENDS ${PROJECT_SOURCE_DIR}/resources/vistrel.1 VERBATIM)
    add_custom_target(vistrel_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/vistrel.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/vistrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
