# What the Windows build (mingw-w64, cmake/mingw-w64-x86_64.cmake) takes of the system beyond
# the sources of the windows/ folders: its libraries, options and the program's resources.
# Included once by the top CMakeLists.txt, where VISTREL_OS is chosen; src/CMakeLists.txt calls
# each vistrel_os_* function on the target it names, and every cmake/os-<os>.cmake defines the
# same ones.

# vistrel_platform: the wide Win32 calls, without the headers' min and max macros, for every
# library and test that includes a Windows header.
function(vistrel_os_platform target)
    target_compile_definitions(${target} PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
    target_link_libraries(${target} PRIVATE winmm) # timeBeginPeriod
endfunction()

# vistrel_ui: nothing beyond Qt's own.
function(vistrel_os_ui target)
endfunction()

# The fetch module lies beside vistrel.exe in the program's folder.
function(vistrel_os_fetch_module_dir out)
    set(${out} . PARENT_SCOPE)
endfunction()

# The program: a window program; started from Explorer it opens no console beside the window.
# scripts/package-windows.sh lays out the folder it runs from.
function(vistrel_os_program target)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows-resources.cmake)
endfunction()
