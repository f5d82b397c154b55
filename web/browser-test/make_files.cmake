# Makes the files that the browser cases list in FILES_DIR: the benchmark's
# file of about 20 MB and one beyond the 64 MiB that the page holds, and the
# dense files (prepare_files.mjs). The benchmark's files are made anew each
# time, as their generator may have changed; the dense files, which only
# the example and the format make, when they are not there.
#
#   cmake -DNODE=... -DSOURCE_DIR=... -DNATIVE_DIR=... -DFILES_DIR=... -DINPUT_LIMIT=... -P make_files.cmake
#
# INPUT_LIMIT is the build's module of the lister's limit (input_limit.js).

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}")
    endif()
endfunction()

file(MAKE_DIRECTORY ${FILES_DIR})
run(${NATIVE_DIR}/bench/make_bench_files ${FILES_DIR} large-20mb.sys 4010)
run(${NATIVE_DIR}/bench/make_bench_files ${FILES_DIR} beyond-limit.sys 14000)
run(${NODE} ${CMAKE_CURRENT_LIST_DIR}/prepare_files.mjs ${SOURCE_DIR}/examples/example.sys ${FILES_DIR} ${INPUT_LIMIT})
