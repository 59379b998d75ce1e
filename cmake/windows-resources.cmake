# vistrel.exe's resources on Windows: the icon (packed from the committed PNGs), a VERSIONINFO
# made from the project's version, and the manifest (per-monitor DPI awareness, the UTF-8 code
# page, the common controls 6, the Windows versions it was written for).
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# "1.04" is version 1.4.0.0 to Windows, which counts in four numbers.
set(_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(_part PATCH TWEAK)
    if("${PROJECT_VERSION_${_part}}" STREQUAL "")
        list(APPEND _parts 0)
    else()
        list(APPEND _parts ${PROJECT_VERSION_${_part}})
    endif()
endforeach()
foreach(_i RANGE 3)
    list(GET _parts ${_i} _n)
    math(EXPR _n "${_n}") # "04" as 4
    list(APPEND _numbers ${_n})
endforeach()
list(JOIN _numbers "." VISTREL_FILE_VERSION)
list(JOIN _numbers "," VISTREL_FILE_VERSION_COMMAS)

set(_res ${PROJECT_SOURCE_DIR}/resources)
set(VISTREL_ICON ${CMAKE_CURRENT_BINARY_DIR}/vistrel.ico)
set(VISTREL_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/vistrel.manifest)
set(_pngs ${_res}/icons/vistrel-16.png ${_res}/icons/vistrel-32.png ${_res}/icons/vistrel-48.png
    ${_res}/icons/vistrel-256.png)
add_custom_command(OUTPUT ${VISTREL_ICON}
                   COMMAND ${Python3_EXECUTABLE} ${_res}/windows/pack-icon.py ${VISTREL_ICON}
                           ${_pngs}
                   DEPENDS ${_res}/windows/pack-icon.py ${_pngs} VERBATIM)
configure_file(${_res}/windows/vistrel.manifest ${VISTREL_MANIFEST} @ONLY)
configure_file(${_res}/windows/vistrel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/vistrel.rc @ONLY)
target_sources(vistrel PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/vistrel.rc)
# windres reads the icon while compiling the .rc; CMake's scan does not see that file.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/vistrel.rc PROPERTIES
                            OBJECT_DEPENDS "${VISTREL_ICON};${VISTREL_MANIFEST}")
