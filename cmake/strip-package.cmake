# Run by CPack after it installs the package's files into its staging directory: strips the
# program and its fetch module as Debian's dh_strip does, so that neither symbols nor the
# compilers' notes (.comment, .note) are shipped. CMake's own CPACK_STRIP_FILES runs a bare
# `strip`, which keeps both.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/lib/*/vistrel*.so")
if(NOT programs)
    message(FATAL_ERROR "strip-package.cmake: no program in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${programs})
    execute_process(COMMAND "${CPACK_VISTREL_STRIP}" --remove-section=.comment
                            --remove-section=.note --strip-unneeded "${program}"
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
