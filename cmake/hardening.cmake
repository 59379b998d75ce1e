# Debian's hardening flags (what `dpkg-buildflags` gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all, with the stack clash and CET protections that later
# dpkg adds) for every optimised build: the release build that scripts/run.sh starts and
# scripts/package.sh packages gets them from here, not from the script's environment. Debug,
# sanitizer and fuzz builds go without them: the sanitizers do those checks better, and the
# debugger sees plain code. Each flag is asked of the compiler first, so another compiler or
# architecture builds with what it has.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(VISTREL_HARDENING "Build optimised builds with Debian's hardening flags" ON)

if(VISTREL_HARDENING AND NOT VISTREL_SANITIZE AND NOT VISTREL_BUILD_FUZZ
   AND CMAKE_BUILD_TYPE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    # PIE: the executable is position independent, so its address is randomised at each start.
    check_pie_supported(LANGUAGES CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    # Fortify checks buffer sizes in the C library's string and I/O calls; it needs optimisation,
    # which every build type but Debug has. -Wdate-time keeps the build reproducible.
    add_compile_definitions(_FORTIFY_SOURCE=2)
    foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection -Wformat
                 -Werror=format-security -Wdate-time)
        string(MAKE_C_IDENTIFIER "VISTREL_HAS${flag}" var)
        check_cxx_compiler_flag(${flag} ${var})
        if(${var})
            add_compile_options(${flag})
        endif()
    endforeach()

    # RELRO and bindnow: relocations are made read-only after start, all of them at once.
    foreach(flag -Wl,-z,relro -Wl,-z,now)
        string(MAKE_C_IDENTIFIER "VISTREL_HAS${flag}" var)
        check_linker_flag(CXX ${flag} ${var})
        if(${var})
            add_link_options(${flag})
        endif()
    endforeach()
endif()
