# Checks that the committed fuzzing corpus is what make_corpus writes: the
# same files, byte for byte, and no others.
#   cmake -DGENERATOR=... -DSOURCE_DIR=... -DWORK_DIR=... [-DEMULATOR=...] -P corpus_check.cmake
include("${CMAKE_CURRENT_LIST_DIR}/generated_files.cmake")

set(corpus "${SOURCE_DIR}/fuzz/corpus")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
run_built("make_corpus" "${GENERATOR}" "${WORK_DIR}")

file(GLOB_RECURSE made RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
file(GLOB_RECURSE committed RELATIVE "${corpus}" "${corpus}/*")
list(SORT made)
list(SORT committed)
if(NOT made STREQUAL committed)
    message(FATAL_ERROR "fuzz/corpus holds [${committed}] but make_corpus writes [${made}]; regenerate it "
                        "(inputs found by the fuzzer belong in fuzz/regressions)")
endif()
foreach(name IN LISTS made)
    expect_same_file("${WORK_DIR}/${name}" "${corpus}/${name}"
                     "fuzz/corpus/${name} is not what make_corpus writes; regenerate it")
endforeach()
