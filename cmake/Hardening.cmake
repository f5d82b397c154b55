# The hardening Debian builds its programs with (dpkg-buildflags with
# hardening=+all, and the stack clash, control-flow and branch protection
# that dpkg 1.22 adds), for the optimised builds: the program reads files
# from anywhere. _FORTIFY_SOURCE=3 also checks sizes known only at run time.
#
#   cfgshow_harden(target...)
#
# Each flag is kept only when the compiler or linker takes it without a
# warning, so that each architecture gets what it has (control-flow
# protection is x86's, branch protection 64-bit ARM's) and other compilers
# and targets build as before. The sanitizer
# and fuzzing builds are left alone: their instrumentation does the checking
# there, and _FORTIFY_SOURCE would hide calls from AddressSanitizer.

include(AcceptedFlags)

function(cfgshow_harden)
    if(CFGSHOW_SANITIZE OR CFGSHOW_FUZZ)
        return()
    endif()

    set(compile_flags -fstack-clash-protection -fcf-protection -mbranch-protection=standard -Wformat
                      -Werror=format-security)
    set(link_flags)
    # MinGW-w64 takes the stack protector from a DLL the program would then
    # need beside it, and its fortified functions from the same library.
    # emscripten compiles the protector's checks, but its C library has no
    # guard value for them to link against (a test program without arrays
    # needs none, so the check passes).
    if(NOT WIN32 AND NOT EMSCRIPTEN)
        list(APPEND compile_flags -fstack-protector-strong)
    endif()
    # Position-independent code, read-only relocations and immediate binding
    # are properties of ELF executables.
    if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        list(APPEND compile_flags -fPIE)
        list(APPEND link_flags -pie LINKER:-z,relro LINKER:-z,now)
    endif()
    cfgshow_accepted_flags(compile_flags COMPILE ${compile_flags})
    cfgshow_accepted_flags(link_flags LINK ${link_flags})
    # The C library fortifies only optimised code, and warns about the rest.
    # A compiler that defines _FORTIFY_SOURCE already would warn about a
    # second definition, hence the -U.
    if(NOT WIN32)
        list(APPEND compile_flags -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
    endif()

    set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE "$<${optimised}:${compile_flags}>")
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_link_options(${target} PRIVATE "$<${optimised}:${link_flags}>")
        endif()
    endforeach()
endfunction()
