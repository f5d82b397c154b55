# Shared by the checks that files committed to the repository are what the
# project's own tools make. EMULATOR is the list that runs a built binary
# (the cross-compiling emulator and its arguments), empty for a native build.

# Runs a built binary with its arguments, and any execute_process options
# after them; the check fails unless the binary exits with 0.
function(run_built what)
    execute_process(COMMAND ${EMULATOR} ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed: ${status}")
    endif()
endfunction()

# Fails the check with `complaint` unless the two files are the same bytes.
function(expect_same_file made committed complaint)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${made}" "${committed}" RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${complaint}")
    endif()
endfunction()
