# The named checks of the resource scripts run with cmake -P: each prints one
# line, "ok" or "FAIL", and counts its failures in `failures`, which the script
# starts at 0 and turns into an error at its end.

# expect(NAME ACTUAL EXPECTED): one named check.
function(expect name actual expected)
  if("${actual}" STREQUAL "${expected}")
    message(STATUS "ok    ${name}: ${actual}")
  else()
    message(STATUS "FAIL  ${name}: got \"${actual}\", expected \"${expected}\"")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()
