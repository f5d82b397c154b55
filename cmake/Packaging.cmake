# Installing, the Debian package and the source tarball.
#
#   cmake --install build/release      the program and its manual page
#   cd build/release && cpack          the Debian package
#   cd build/release && cpack --config CPackSourceConfig.cmake
#                                      the source tarball

include(GNUInstallDirs)

# Directories made by an installation get these modes whatever the umask, so
# that two package builds agree.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

configure_file(cfgshow.1.in cfgshow.1 @ONLY)

# Only the program and its manual page are installed; the generators and the
# fuzzing helpers are for development. On Windows everything goes into one
# folder, with the manual page rendered as HTML, as it is read there.
if(WIN32)
    install(TARGETS cfgshow RUNTIME DESTINATION . COMPONENT program)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT manual)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT manual)
    find_program(CFGSHOW_MANDOC mandoc)
    if(CFGSHOW_MANDOC)
        add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/cfgshow.html
            COMMAND ${CMAKE_COMMAND} -DMANDOC=${CFGSHOW_MANDOC} -DPAGE=${CMAKE_CURRENT_BINARY_DIR}/cfgshow.1
                    -DHTML=${CMAKE_CURRENT_BINARY_DIR}/cfgshow.html -P ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
            DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/cfgshow.1 ${PROJECT_SOURCE_DIR}/cmake/RenderManual.cmake
            VERBATIM)
        add_custom_target(cfgshow_manual_html ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/cfgshow.html)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cfgshow.html DESTINATION . COMPONENT manual)
    else()
        message(STATUS "The Windows package leaves out the manual page: mandoc, which renders it, was not found")
    endif()
else()
    install(TARGETS cfgshow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cfgshow.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
endif()
# The web page, which the web preset builds with emscripten: the packages
# carry it beside the program when they are told where it is. In the Windows
# folder cfgshow.html is the manual page already.
set(CFGSHOW_WEB_PAGE "" CACHE FILEPATH "The web page to install with the program (build/web/cfgshow.html of the web preset)")
if(CFGSHOW_WEB_PAGE AND WIN32)
    install(FILES ${CFGSHOW_WEB_PAGE} DESTINATION . RENAME cfgshow-web.html COMPONENT program)
elseif(CFGSHOW_WEB_PAGE)
    install(FILES ${CFGSHOW_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME} RENAME cfgshow.html
            COMPONENT program)
endif()
# Stripping (cmake --install --strip, and every package) also drops the
# compiler's identification and notes, as Debian's own tools do.
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND CMAKE_STRIP)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:cfgshow>\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()"
        COMPONENT program)
endif()

# Written into the CPack configuration files as they are, without a second
# round of CMake escapes.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME cfgshow)
set(CPACK_PACKAGE_VENDOR "the cfgshow authors")
# The project has no mailing address: .invalid is reserved for names that can
# never resolve (RFC 2606), so this one cannot reach a stranger.
set(CPACK_PACKAGE_CONTACT "cfgshow authors <authors@cfgshow.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list compiled UUCP/FidoNet gateway control files as text")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "cfgshow reads the compiled binary control files of a mail and news gateway\n"
    "between UUCP and FidoNet and writes each back as the statements of the\n"
    "control language, after a comment block describing the file and its tables.\n"
    "Use it to see what a gateway really runs, to compare two configurations or\n"
    "to recover a lost control file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The Debian package: the program, its manual page compressed, and the
# changelog and copyright file that Debian's policy asks of every package.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Written when the package is made, not when the project is configured or
    # built: NEWS.md may lack the entry of a version still being worked on.
    # A plain installation leaves the component out; the package takes it
    # instead of the manual component.
    install(CODE "
        include(\"${PROJECT_SOURCE_DIR}/cmake/DebianDocs.cmake\")
        cfgshow_install_debian_docs(
            PACKAGE ${PROJECT_NAME}
            VERSION ${PROJECT_VERSION}
            MAINTAINER \"${CPACK_PACKAGE_CONTACT}\"
            NEWS \"${PROJECT_SOURCE_DIR}/NEWS.md\"
            LICENSE \"${PROJECT_SOURCE_DIR}/LICENSE\"
            COPYRIGHT_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/copyright.in\"
            MANUAL \"${CMAKE_CURRENT_BINARY_DIR}/cfgshow.1\"
            WORK_DIR \"${CMAKE_CURRENT_BINARY_DIR}/debian\"
            MAN_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\"
            DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")"
        COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME ${PROJECT_NAME} COMPONENT debian EXCLUDE_FROM_ALL)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_NAME} program /
        ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_NAME} debian /)

    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    # Labelled with Debian's name of the architecture the compiler builds for,
    # a cross compiler's too, not that of the build machine.
    find_program(CFGSHOW_DPKG_ARCHITECTURE dpkg-architecture)
    if(CFGSHOW_DPKG_ARCHITECTURE)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                        OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND ${CFGSHOW_DPKG_ARCHITECTURE} -t${target} -qDEB_HOST_ARCH
                        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    # The dependency on libc6 is read from the built program (cmake/DebianDepends.cmake);
    # CPack hands on the variables named CPACK_ to it.
    set(CPACK_CFGSHOW_OBJDUMP "${CMAKE_OBJDUMP}")
    set(CPACK_CFGSHOW_PROGRAM "${CMAKE_CURRENT_BINARY_DIR}/cfgshow")
    set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/DebianDepends.cmake")
endif()

# The Windows package: a ZIP of the one folder, which runs where it is
# unpacked (cpack --preset windows).
if(WIN32)
    set(CPACK_GENERATOR ZIP)
endif()

# The source tarball: what a build and its tests need, and nothing of the
# development tools (CI, formatting, analysis) or of a working copy.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
string(REGEX REPLACE "([][+.*?^$()|\\])" "\\\\\\1" source_dir_pattern "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
    "^${source_dir_pattern}/(\\.git|\\.ci|scripts|build|out)/"
    "^${source_dir_pattern}/(\\.gitignore|\\.gitattributes|\\.clang-format|\\.clang-tidy|\\.cppcheck-suppressions|\\.editorconfig)$"
    "/compile_commands\\.json$" "\\.swp$")

include(CPack)
