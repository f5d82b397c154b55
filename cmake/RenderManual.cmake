# Renders the manual page as a standalone HTML page.
#   cmake -DMANDOC=... -DPAGE=cfgshow.1 -DHTML=cfgshow.html -P RenderManual.cmake
execute_process(COMMAND "${MANDOC}" -T html -O man=%N.%S.html "${PAGE}" OUTPUT_FILE "${HTML}" COMMAND_ERROR_IS_FATAL ANY)
