# Builds the native program and the benchmark's generator in NATIVE_DIR, from
# the release preset of SOURCE_DIR: the browser cases compare the page with
# this program. Once configured, the tree is only brought up to date.
#
#   cmake -DSOURCE_DIR=... -DNATIVE_DIR=... -P build_native.cmake

# A configure or build that fails stops here, with its output above.
function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${ARGN}")
    endif()
endfunction()

if(NOT EXISTS ${NATIVE_DIR}/CMakeCache.txt)
    run(${CMAKE_COMMAND} --preset release -B ${NATIVE_DIR} -DCFGSHOW_BUILD_TOOLS=ON)
endif()
run(${CMAKE_COMMAND} --build ${NATIVE_DIR} --target cfgshow make_bench_files)
