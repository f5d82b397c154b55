# Read by CPack before it makes each package (CPACK_PROJECT_CONFIG_FILE).
#
# The Debian package of a program that links the C library alone depends on
# libc6 at the newest symbol version the program needs, which is what
# dpkg-shlibdeps finds in libc6's symbols file. It is read from the program
# itself, so that it holds for a cross build too, whose architecture's libc6
# is not installed on the build machine.
if(CPACK_GENERATOR STREQUAL "DEB")
    execute_process(COMMAND "${CPACK_CFGSHOW_OBJDUMP}" -p "${CPACK_CFGSHOW_PROGRAM}"
                    OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
    foreach(entry IN LISTS needed)
        string(REGEX REPLACE "^NEEDED +" "" library "${entry}")
        # The C library, its maths library and its dynamic loader.
        if(NOT library MATCHES "^(libc\\.so\\.6|libm\\.so\\.6|ld(-linux[-a-z0-9_]*|64)?\\.so\\.[0-9]+)$")
            message(FATAL_ERROR "${CPACK_CFGSHOW_PROGRAM} needs ${library}, which libc6 does not provide")
        endif()
    endforeach()
    string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)*" required "${headers}")
    set(newest 0)
    foreach(version IN LISTS required)
        string(REPLACE "GLIBC_" "" version "${version}")
        if(version VERSION_GREATER newest)
            set(newest "${version}")
        endif()
    endforeach()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
