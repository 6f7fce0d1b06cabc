# Runs PROGRAM with OPTION and keeps what it prints in OUTPUT; a program that fails, or
# prints nothing, fails the build.
execute_process(COMMAND ${PROGRAM} ${OPTION} OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE status)
file(SIZE ${OUTPUT}.new size)
if(NOT status EQUAL 0 OR size EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "${PROGRAM} ${OPTION} failed (${status})")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
