# Makes the files that the browser cases list in FILES_DIR, with the
# benchmark's generator: its file of about 20 MB, one of about 5,000 lines
# of listing (which prints whole) and one beyond the 64 MiB that the page
# holds, and the files at the format's extremes (dense Forward
# entries of 2, 8 and nearly 64 MiB, and UucpHost hosts of the longest Send
# lines). They are made anew each time, as their generator may have changed;
# all of them take about a second.
#
#   cmake -DNODE=... -DNATIVE_DIR=... -DFILES_DIR=... -DINPUT_LIMIT=... -P make_files.cmake
#
# INPUT_LIMIT is the build's module of the lister's limit (input_limit.js),
# one past the most bytes of a file that the lister takes, which the largest
# dense file fills as far as its entries go.

function(make_file)
    execute_process(COMMAND ${NATIVE_DIR}/bench/make_bench_files ${FILES_DIR} ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): make_bench_files ${FILES_DIR} ${ARGN}")
    endif()
endfunction()

execute_process(
    COMMAND ${NODE} --input-type=module
            -e "const { inputLimit } = await import(new URL(process.argv[1], 'file:///').href); process.stdout.write(String(inputLimit - 1));"
            ${INPUT_LIMIT}
    OUTPUT_VARIABLE most_bytes RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT most_bytes MATCHES "^[0-9]+$")
    message(FATAL_ERROR "the lister's limit could not be read from ${INPUT_LIMIT}: ${most_bytes}")
endif()

file(MAKE_DIRECTORY ${FILES_DIR})
make_file(large-20mb.sys 4010)
make_file(lines-5051.sys 63)
make_file(beyond-limit.sys 14000)
make_file(--dense dense-64.sys 64)
make_file(--dense dense-256.sys 256)
make_file(--dense-within dense-64mib.sys ${most_bytes})
make_file(--long-sends long-sends.sys 47)
