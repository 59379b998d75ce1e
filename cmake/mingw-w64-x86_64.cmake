# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, which GoogleTest needs
# for std::thread and std::mutex). Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Qt kit for Windows (scripts/windows-qt.sh), where the whole program is built: found like
# the rest of the target's libraries.
if(VISTREL_QT_KIT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VISTREL_QT_KIT})
    list(APPEND CMAKE_PREFIX_PATH ${VISTREL_QT_KIT})
endif()

# The core's test programs link the runtime statically: they then need no mingw DLLs beside
# them. The program links it as a DLL, the one its Qt DLLs use, so that one C++ runtime (one
# heap, one set of exception types) serves both; its package ships the runtime's DLLs.
if(NOT VISTREL_SHARED_RUNTIME)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endif()

# Wine runs the test programs, also for test discovery. The prefix lives in the build tree so
# a build never touches the user's own ~/.wine; scripts/test.d/windows.sh creates it. Wine
# turns Windows file names into Unix ones in the code page of the locale: pinned to UTF-8, so
# names outside ASCII work whatever locale (or none) the caller has. wine-run.sh tries again
# a start that Wine failed before the program ran.
find_program(VISTREL_WINE NAMES wine wine64 PATHS /usr/lib/wine)
if(VISTREL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh env LC_ALL=C.UTF-8 WINEDEBUG=-all
        WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${VISTREL_WINE})
endif()
