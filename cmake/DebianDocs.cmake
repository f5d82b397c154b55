# The two documents every Debian package carries in /usr/share/doc/PACKAGE,
# written from the project's own: the changelog from NEWS.md, the copyright
# file from LICENSE. The package's install step runs this, in script mode:
#
#   cfgshow_install_debian_docs(PACKAGE name VERSION version MAINTAINER contact
#       NEWS NEWS.md LICENSE LICENSE COPYRIGHT_TEMPLATE copyright.in MANUAL cfgshow.1
#       WORK_DIR dir MAN_DIR installed-man1-dir DOC_DIR installed-doc-dir)

# Seconds from 1970-01-01 to the start of a day of the Gregorian calendar.
# Counting years from March puts the leap day at the end of a year.
function(cfgshow_epoch_of_day out_var year month day)
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR days "365 * ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${month} + 2) / 5 + ${day} - 1")
    # 719468 is the day count of 1970-01-01 in the same reckoning.
    math(EXPR seconds "(${days} - 719468) * 86400")
    set(${out_var} ${seconds} PARENT_SCOPE)
endfunction()

# Writes the Debian changelog of the release `version` from its section of
# NEWS.md: the heading "## VERSION (YYYY-MM-DD)" followed by a list whose
# items begin with "- " and go on in lines indented by two spaces.
function(cfgshow_write_debian_changelog package news version maintainer output)
    file(STRINGS "${news}" lines)
    string(REPLACE "." "[.]" version_pattern "${version}")
    set(entries)
    set(in_release FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^## ")
            set(in_release FALSE)
            if(line MATCHES "^## ${version_pattern} \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
                set(in_release TRUE)
                cfgshow_epoch_of_day(release_epoch ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
            endif()
        elseif(in_release AND line MATCHES "^- (.*)")
            string(APPEND entries "  * ${CMAKE_MATCH_1}\n")
        elseif(in_release AND line MATCHES "^  (.*)")
            string(APPEND entries "    ${CMAKE_MATCH_1}\n")
        elseif(in_release AND NOT line STREQUAL "")
            message(FATAL_ERROR "${news}: the notes of ${version} must be a list: ${line}")
        endif()
    endforeach()
    if(NOT entries)
        message(FATAL_ERROR "${news} has no notes for version ${version} under \"## ${version} (YYYY-MM-DD)\"")
    endif()

    # string(TIMESTAMP) gives the time of SOURCE_DATE_EPOCH when it is set.
    set(build_epoch "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${release_epoch})
    string(TIMESTAMP release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    if(build_epoch STREQUAL "")
        unset(ENV{SOURCE_DATE_EPOCH})
    else()
        set(ENV{SOURCE_DATE_EPOCH} "${build_epoch}")
    endif()

    file(WRITE "${output}" "${package} (${version}) unstable; urgency=medium\n\n"
                           "${entries}\n -- ${maintainer}  ${release_date}\n")
endfunction()

# Writes a copyright file in Debian's machine-readable format from LICENSE,
# which holds the MIT licence text under a line "Copyright (c) YEAR HOLDER".
function(cfgshow_write_debian_copyright package license template output)
    file(READ "${license}" text)
    if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(.*)$")
        message(FATAL_ERROR "${license} has no line \"Copyright (c) YEAR HOLDER\" before the licence")
    endif()
    set(CFGSHOW_PACKAGE "${package}")
    set(CFGSHOW_COPYRIGHT "${CMAKE_MATCH_1}")
    # Continuation lines of a field start with a space; an empty one is " .".
    string(STRIP "${CMAKE_MATCH_2}" licence)
    string(REPLACE "\n" "\n " licence " ${licence}")
    string(REPLACE "\n \n" "\n .\n" CFGSHOW_LICENSE_TEXT "${licence}")
    configure_file("${template}" "${output}" @ONLY)
endfunction()

# Writes the changelog and the copyright file into WORK_DIR, compresses the
# changelog and the manual page as Debian wants them (gzip -9n: the best
# compression, and no name or time stamp in the header), and installs them.
function(cfgshow_install_debian_docs)
    cmake_parse_arguments(PARSE_ARGV 0 arg ""
        "PACKAGE;VERSION;MAINTAINER;NEWS;LICENSE;COPYRIGHT_TEMPLATE;MANUAL;WORK_DIR;MAN_DIR;DOC_DIR" "")
    find_program(CFGSHOW_GZIP gzip REQUIRED)
    set(work "${arg_WORK_DIR}")
    file(MAKE_DIRECTORY "${work}/man")
    cfgshow_write_debian_changelog(${arg_PACKAGE} "${arg_NEWS}" ${arg_VERSION} "${arg_MAINTAINER}" "${work}/changelog")
    cfgshow_write_debian_copyright(${arg_PACKAGE} "${arg_LICENSE}" "${arg_COPYRIGHT_TEMPLATE}" "${work}/copyright")
    get_filename_component(manual_name "${arg_MANUAL}" NAME)
    file(COPY_FILE "${arg_MANUAL}" "${work}/man/${manual_name}")
    execute_process(COMMAND "${CFGSHOW_GZIP}" -9nkf "${work}/man/${manual_name}" "${work}/changelog"
                    COMMAND_ERROR_IS_FATAL ANY)
    set(modes PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(INSTALL DESTINATION "${arg_MAN_DIR}" TYPE FILE ${modes} FILES "${work}/man/${manual_name}.gz")
    file(INSTALL DESTINATION "${arg_DOC_DIR}" TYPE FILE ${modes} FILES "${work}/changelog.gz" "${work}/copyright")
endfunction()
