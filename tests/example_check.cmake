# Checks that the bundled example is what the project's generator makes and
# that its committed listing is what the program writes for it.
#   cmake -DGENERATOR=... -DPROGRAM=... -DEMULATOR=... -DLINE_ENDS=lf|crlf -DSOURCE_DIR=... -DWORK_DIR=...
#         -P example_check.cmake
# EMULATOR runs the programs of a cross build (empty for a native one);
# LINE_ENDS is the text convention the program writes in.
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND ${EMULATOR} "${GENERATOR}" "${WORK_DIR}/example.sys" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "the example generator failed: ${made}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/example.sys" "${SOURCE_DIR}/examples/example.sys"
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "examples/example.sys is not what make_example writes; regenerate it")
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" example.sys WORKING_DIRECTORY "${SOURCE_DIR}/examples"
                OUTPUT_FILE "${WORK_DIR}/example.lst" ERROR_QUIET RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
    message(FATAL_ERROR "cfgshow failed on the example: ${listed}")
endif()
set(expected "${SOURCE_DIR}/examples/example.lst")
if(LINE_ENDS STREQUAL "crlf")
    # Every newline byte of the listing as CR LF, the carriage return that
    # the example's Forward holds before one of them included.
    file(READ "${expected}" listing)
    string(REPLACE "\n" "\r\n" listing "${listing}")
    set(expected "${WORK_DIR}/example-crlf.lst")
    file(WRITE "${expected}" "${listing}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/example.lst" "${expected}"
                RESULT_VARIABLE listing_differs)
if(NOT listing_differs EQUAL 0)
    message(FATAL_ERROR "examples/example.lst is not the listing of examples/example.sys")
endif()
