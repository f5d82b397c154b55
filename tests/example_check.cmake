# Checks that the bundled example is what the project's generator makes and
# that its committed listing is what the program writes for it, in the
# system's text convention.
#   cmake -DGENERATOR=... -DPROGRAM=... -DSOURCE_DIR=... -DWORK_DIR=... [-DEMULATOR=...] [-DLINE_ENDS=crlf]
#         -P example_check.cmake
# LINE_ENDS crlf: the program writes every newline byte as CR LF (Windows).
include("${CMAKE_CURRENT_LIST_DIR}/generated_files.cmake")

file(MAKE_DIRECTORY "${WORK_DIR}")
run_built("the example generator" "${GENERATOR}" "${WORK_DIR}/example.sys")
expect_same_file("${WORK_DIR}/example.sys" "${SOURCE_DIR}/examples/example.sys"
                 "examples/example.sys is not what make_example writes; regenerate it")
run_built("cfgshow on the example" "${PROGRAM}" example.sys WORKING_DIRECTORY "${SOURCE_DIR}/examples"
          OUTPUT_FILE "${WORK_DIR}/example.lst" ERROR_QUIET)
set(expected "${SOURCE_DIR}/examples/example.lst")
if(LINE_ENDS STREQUAL "crlf")
    # The carriage return that the example's Forward holds stays before the
    # one added.
    file(READ "${expected}" listing)
    string(REPLACE "\n" "\r\n" listing "${listing}")
    set(expected "${WORK_DIR}/example-crlf.lst")
    file(WRITE "${expected}" "${listing}")
endif()
expect_same_file("${WORK_DIR}/example.lst" "${expected}"
                 "examples/example.lst is not the listing of examples/example.sys")
