# Checks that the bundled example is what the project's generator makes and
# that its committed listing is what the program writes for it.
#   cmake -DGENERATOR=... -DPROGRAM=... -DSOURCE_DIR=... -DWORK_DIR=... [-DEMULATOR=...] -P example_check.cmake
include("${CMAKE_CURRENT_LIST_DIR}/generated_files.cmake")

file(MAKE_DIRECTORY "${WORK_DIR}")
run_built("the example generator" "${GENERATOR}" "${WORK_DIR}/example.sys")
expect_same_file("${WORK_DIR}/example.sys" "${SOURCE_DIR}/examples/example.sys"
                 "examples/example.sys is not what make_example writes; regenerate it")
run_built("cfgshow on the example" "${PROGRAM}" example.sys WORKING_DIRECTORY "${SOURCE_DIR}/examples"
          OUTPUT_FILE "${WORK_DIR}/example.lst" ERROR_QUIET)
expect_same_file("${WORK_DIR}/example.lst" "${SOURCE_DIR}/examples/example.lst"
                 "examples/example.lst is not the listing of examples/example.sys")
