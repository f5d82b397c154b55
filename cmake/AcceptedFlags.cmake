# Sets out_var to the flags among the rest that the compiler (kind COMPILE)
# or the linker (kind LINK) accepts, each tried with those accepted before it
# (-Werror=format-security needs -Wformat). A flag that only warns would break
# a build with warnings as errors, so each is tried with -Werror.
#
#   cfgshow_accepted_flags(out_var COMPILE|LINK flag...)

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

function(cfgshow_accepted_flags out_var kind)
    set(accepted)
    foreach(flag IN LISTS ARGN)
        string(MAKE_C_IDENTIFIER "CFGSHOW_${kind}${flag}" known)
        if(kind STREQUAL "COMPILE")
            list(JOIN accepted " " CMAKE_REQUIRED_FLAGS)
            string(PREPEND CMAKE_REQUIRED_FLAGS "-Werror ")
            check_cxx_compiler_flag("${flag}" ${known})
        else()
            set(CMAKE_REQUIRED_FLAGS -Werror)
            set(CMAKE_REQUIRED_LINK_OPTIONS ${accepted})
            check_linker_flag(CXX "${flag}" ${known})
        endif()
        if(${known})
            list(APPEND accepted "${flag}")
        endif()
    endforeach()
    set(${out_var} "${accepted}" PARENT_SCOPE)
endfunction()
