# Compresses INPUT to OUTPUT as Debian wants its man pages and changelogs:
# the best compression, and no name or time in the header, so that one
# input always gives the same bytes.
# Called with -DINPUT=... -DOUTPUT=...
execute_process(COMMAND gzip -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}.tmp" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.tmp")
  message(FATAL_ERROR "gzip ${INPUT}: ${status}")
endif()
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
