# Checks that every test named in SlowTests.cmake exists and carries the label
# "slow": a renamed test would otherwise drop out of the label without a word and
# slow the quick preset down again.
# Run with cmake -DCTEST=... -DBUILD_DIR=... -P CheckSlowLabels.cmake

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/SlowTests.cmake expected REGEX "^  [^ #]")
list(TRANSFORM expected STRIP)
list(TRANSFORM expected REPLACE "\\)$" "")
list(LENGTH expected expected_count)
if(expected_count EQUAL 0)
  message(FATAL_ERROR "no test names found in SlowTests.cmake")
endif()

execute_process(COMMAND ${CTEST} -N -L "^slow$" WORKING_DIRECTORY ${BUILD_DIR}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}):\n${listing}")
endif()
set(missing)
foreach(name IN LISTS expected)
  string(FIND "${listing}" ": ${name}\n" at)
  if(at EQUAL -1)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not labelled slow (renamed or gone?): ${missing}\nctest -N -L slow gave:\n${listing}")
endif()
message(STATUS "labelled slow: ${expected}")
