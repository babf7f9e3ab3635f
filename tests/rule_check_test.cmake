# The rule compiler refuses a table that one pass cannot apply. A rule
# " ah" -> " ar" after "ou" -> "ah" would turn "an out" into "an art" by
# the table, but the pass, which reads "an out", would give "an aht". So
# the engine built with that rule added must fail to compile, naming both
# rules; and the same compilation of the real table must succeed, or the
# failure would prove nothing.
#
# cmake -DCOMPILER=... -DSOURCE_DIR=... -DINCLUDE_DIRS=... -DWORK_DIR=... -P rule_check_test.cmake
# (INCLUDE_DIRS: the public header's include directories, a list)

function(copy_engine into)
  file(REMOVE_RECURSE ${into})
  file(GLOB headers ${SOURCE_DIR}/src/engine/rules/*.hpp)
  file(COPY ${headers} ${SOURCE_DIR}/src/engine/rules/table_checks.cpp DESTINATION ${into})
endfunction()

function(replace_in file from to)
  file(READ ${file} text)
  string(FIND "${text}" "${from}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "rule_check_test: ${file} no longer holds «${from}»; update the test")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

list(TRANSFORM INCLUDE_DIRS PREPEND -I OUTPUT_VARIABLE include_flags)

function(compile directory result output)
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${directory} ${include_flags}
                          ${directory}/table_checks.cpp
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

copy_engine(${WORK_DIR}/table)
compile(${WORK_DIR}/table status output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "rule_check_test: the engine as it is does not compile:\n${output}")
endif()

copy_engine(${WORK_DIR}/extended)
replace_in(${WORK_DIR}/extended/rewrite_rule.hpp [[    store(" H", {1, '\''}), ]]
           [[    store(" H", {1, '\''}), store(" ah", {2, 'r'}), ]])
compile(${WORK_DIR}/extended status output)
if(status EQUAL 0)
  message(FATAL_ERROR "rule_check_test: the engine compiled with a rule the pass cannot apply")
endif()
if(NOT output MATCHES "new_occurrence_check<false, 10, .*, 17, " OR NOT output MATCHES "no composed rule covers it")
  message(FATAL_ERROR "rule_check_test: the compilation failed, but not on the check naming rules 10 and 17:\n${output}")
endif()
message(STATUS "rule_check_test: rules 10 and 17 refused as expected")
