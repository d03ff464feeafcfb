# Checks that the desktop entry, the AppStream metadata, the man pages and the
# icon files agree with each other and with the build: one application id and the
# program names (the version is check-version.sh's).
# Run with cmake -DRESOURCES_DIR=... -DAPP_ID=... -DGUI_PROGRAM=...
#   -DCLI_PROGRAM=... -DICON_SIZES=16;32;... -P check-metadata.cmake

set(failures 0)
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)

# The first capture of `regex` in `text` ("" when it does not match).
function(capture out regex text)
  set(${out} "" PARENT_SCOPE)
  if(text MATCHES "${regex}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

# Desktop entry.
set(desktop_file ${RESOURCES_DIR}/${APP_ID}.desktop)
set(desktop "")
if(EXISTS ${desktop_file})
  file(READ ${desktop_file} desktop)
endif()
capture(exec "\nExec=([^\n]*)" "${desktop}")
string(REGEX REPLACE " .*" "" exec_program "${exec}")
expect("desktop Exec runs the window program" "${exec_program}" "${GUI_PROGRAM}")
capture(icon "\nIcon=([^\n]*)" "${desktop}")
expect("desktop Icon is the id" "${icon}" "${APP_ID}")
capture(name "\nName=([^\n]*)" "${desktop}")
expect("desktop Name is the window title" "${name}" "Tavrin Utility 2")

# AppStream metadata.
set(metainfo_file ${RESOURCES_DIR}/${APP_ID}.metainfo.xml)
set(metainfo "")
if(EXISTS ${metainfo_file})
  file(READ ${metainfo_file} metainfo)
endif()
capture(id "<id>([^<]*)</id>" "${metainfo}")
expect("metainfo id" "${id}" "${APP_ID}")
capture(launchable "<launchable type=\"desktop-id\">([^<]*)</launchable>" "${metainfo}")
expect("metainfo launchable" "${launchable}" "${APP_ID}.desktop")
# Its newest release is checked against the changelog by check-version.sh.
string(REGEX MATCHALL "<binary>[^<]*</binary>" binaries "${metainfo}")
string(REGEX REPLACE "</?binary>" "" binaries "${binaries}")
# The metadata ships in the window's package, so it provides that program alone.
expect("metainfo provides the window program" "${binaries}" "${GUI_PROGRAM}")
set(screenshot "")
if(metainfo MATCHES "<screenshot type=\"default\">.*<image[^>]*>(https://[^<]*[.]png)</image>")
  set(screenshot "${CMAKE_MATCH_1}")
endif()
string(REGEX REPLACE ".*/" "" screenshot_file "${screenshot}")
expect("metainfo default screenshot is the read-me's" "${screenshot_file}" "screenshot.png")

# Icon theme files: the drawing and one PNG per size, all named after the id.
set(svg ${RESOURCES_DIR}/icons/hicolor/scalable/apps/${APP_ID}.svg)
set(svg_state missing)
if(EXISTS ${svg})
  set(svg_state present)
endif()
expect("scalable icon ${APP_ID}.svg" "${svg_state}" "present")
file(GLOB_RECURSE pngs RELATIVE ${RESOURCES_DIR}/icons/hicolor ${RESOURCES_DIR}/icons/hicolor/*.png)
list(SORT pngs)
set(expected_pngs)
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected_pngs ${size}x${size}/apps/${APP_ID}.png)
endforeach()
list(SORT expected_pngs)
expect("PNG icons, one per size" "${pngs}" "${expected_pngs}")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) failed")
endif()
