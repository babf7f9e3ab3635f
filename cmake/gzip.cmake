# cmake -DGZIP=gzip -DFROM=file -DTO=file.gz -P gzip.cmake
# Compresses as Debian expects: the best compression, and no name or time
# in the header, so that the same file always gives the same bytes.
execute_process(COMMAND ${GZIP} -9 -n -c ${FROM} OUTPUT_FILE ${TO} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${TO})
  message(FATAL_ERROR "could not compress ${FROM}")
endif()
