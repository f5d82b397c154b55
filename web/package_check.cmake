# Installs the npm package from its tarball into an empty project and runs
# its tests there with node's own test runner, against the program.
#   cmake -DNODE=... -DNPM=... -DTARBALL=... -DPROGRAM=... -DSOURCE_DIR=... -DINPUT_LIMIT=... -DWORK_DIR=...
#         -P package_check.cmake
# PROGRAM: the program to compare with, a list of the command and the
# arguments before the file name (an emulator and the program, for one).
# INPUT_LIMIT: the build's module of the lister's limit (input_limit.js).
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/package.json" "{\"name\": \"package-test\", \"private\": true, \"type\": \"module\"}\n")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/tests/package.test.mjs" DESTINATION "${WORK_DIR}")

# The package depends on nothing, so npm needs no registry for it.
set(ENV{NPM_CONFIG_UPDATE_NOTIFIER} false)
execute_process(COMMAND "${NPM}" install --offline --no-audit --no-fund --no-package-lock --silent "${TARBALL}"
                WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "npm could not install ${TARBALL}: ${installed}")
endif()

string(REPLACE ";" "\n" program_lines "${PROGRAM}")
set(ENV{CFGSHOW_PROGRAM} "${program_lines}")
set(ENV{CFGSHOW_SOURCE_DIR} "${SOURCE_DIR}")
set(ENV{CFGSHOW_INPUT_LIMIT} "${INPUT_LIMIT}")
execute_process(COMMAND "${NODE}" --test package.test.mjs WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE tested)
if(NOT tested EQUAL 0)
    message(FATAL_ERROR "the npm package's tests failed")
endif()
