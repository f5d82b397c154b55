# Puts the browser cases' scripts (SCRIPTS) into RUN_DIR, beside the npm
# packages that the lock file in LOCK_DIR pins, which are installed anew
# only when the lock file changed: the scripts import them from there.
#
#   cmake -DNPM=... "-DSCRIPTS=a.mjs;b.mjs" -DLOCK_DIR=... -DRUN_DIR=... -P install_scripts.cmake

file(MAKE_DIRECTORY ${RUN_DIR})
set(installed_lock ${RUN_DIR}/node_modules/.cfgshow-package-lock.json)
file(SHA256 ${LOCK_DIR}/package-lock.json wanted)
set(have "")
if(EXISTS ${installed_lock})
    file(SHA256 ${installed_lock} have)
endif()
if(NOT have STREQUAL wanted)
    file(COPY ${LOCK_DIR}/package.json ${LOCK_DIR}/package-lock.json DESTINATION ${RUN_DIR})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env NPM_CONFIG_UPDATE_NOTIFIER=false
                            ${NPM} ci --no-audit --no-fund
                    WORKING_DIRECTORY ${RUN_DIR} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "npm ci failed (${result}) in ${RUN_DIR}")
    endif()
    file(COPY_FILE ${LOCK_DIR}/package-lock.json ${installed_lock})
endif()
file(COPY ${SCRIPTS} DESTINATION ${RUN_DIR})
