# The release being built, from the newest entry of debian/changelog, the one
# place the version is written. Included before project(), which takes the
# version from here. Sets:
#   TAVRIN_VERSION            the upstream version (Debian epoch and revision cut off)
#   TAVRIN_RELEASE_DATE       the entry's date, YYYY-MM-DD (UTC)
#   TAVRIN_SOURCE_DATE_EPOCH  the time the build stamps into what it makes: the
#                             environment's SOURCE_DATE_EPOCH at configure time
#                             when set (dpkg-buildpackage sets it from the same
#                             entry), else the entry's time, so that two builds of
#                             one source give the same bytes whatever the files' times.

set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} entry_lines)
set(heading "")
set(trailer "")
foreach(line IN LISTS entry_lines)
  if(NOT heading AND line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")
    set(heading "${line}")
    set(debian_version "${CMAKE_MATCH_1}")
  elseif(heading AND line MATCHES "^ -- .*>  (.+)$")
    set(trailer "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
if(NOT heading OR NOT trailer)
  message(FATAL_ERROR "${changelog}: no entry with a version and a date found")
endif()

string(REGEX REPLACE "^[0-9]+:" "" TAVRIN_VERSION "${debian_version}")
string(REGEX REPLACE "-[^-]*$" "" TAVRIN_VERSION "${TAVRIN_VERSION}")
if(NOT TAVRIN_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "${changelog}: version ${debian_version} is not numbers and dots, as project() needs")
endif()

# CMake has no date parser; GNU date (coreutils, on every Debian system) reads the
# changelog's RFC 5322 date.
execute_process(COMMAND date -u -d "${trailer}" +%s
                OUTPUT_VARIABLE entry_time OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR NOT entry_time MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${changelog}: the date '${trailer}' of version ${debian_version} cannot be read")
endif()
execute_process(COMMAND date -u -d "@${entry_time}" +%Y-%m-%d
                OUTPUT_VARIABLE TAVRIN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(TAVRIN_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(TAVRIN_SOURCE_DATE_EPOCH "${entry_time}")
endif()
unset(changelog)
unset(entry_lines)
unset(heading)
unset(trailer)
unset(debian_version)
unset(entry_time)
unset(status)
