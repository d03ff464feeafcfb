# Reads back the files that put the program into file managers' menus: each must
# parse as a key file (groups, KEY=VALUE lines, comments; no key twice in a
# group) and hold the keys the file manager needs, with one label in every menu.
# desktop-file-validate does not apply: none of them is an application entry.
# Run with cmake -DRESOURCES_DIR=... -DAPP_ID=... -DGUI_PROGRAM=... -P check-file-manager-menus.cmake

cmake_minimum_required(VERSION 3.25)
set(failures 0)
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)
set(label "List with Tavrin Utility")
set(label_de "Mit Tavrin Utility auflisten")

# read_key_file(PREFIX FILE): PREFIX_GROUPS, and each key's value for value().
function(read_key_file prefix file)
  if(NOT EXISTS ${file})
    message(STATUS "FAIL  ${file} is missing")
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${file} lines)
  set(group "")
  set(groups)
  set(bad 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#.*)?$")
      continue()
    elseif(line MATCHES "^\\[([^]]+)\\]$")
      set(group "${CMAKE_MATCH_1}")
      if(group IN_LIST groups)
        message(STATUS "FAIL  ${file}: group [${group}] twice")
        set(bad 1)
      endif()
      list(APPEND groups "${group}")
    elseif(group AND line MATCHES "^([A-Za-z0-9-]+(\\[[A-Za-z_@]+\\])?)=(.*)$")
      string(MAKE_C_IDENTIFIER "${prefix}|${group}|${CMAKE_MATCH_1}" name)
      if(DEFINED ${name})
        message(STATUS "FAIL  ${file}: key ${CMAKE_MATCH_1} twice in [${group}]")
        set(bad 1)
      endif()
      set(${name} "${CMAKE_MATCH_3}" PARENT_SCOPE)
      set(${name} "${CMAKE_MATCH_3}")
    else()
      message(STATUS "FAIL  ${file}: not a group, key or comment: '${line}'")
      set(bad 1)
    endif()
  endforeach()
  set(${prefix}_GROUPS "${groups}" PARENT_SCOPE)
  if(bad)
    math(EXPR count "${failures} + 1")
    set(failures ${count} PARENT_SCOPE)
  endif()
endfunction()

# value(OUT PREFIX GROUP KEY): the key's value as read_key_file read it ("" if none).
function(value out prefix group key)
  string(MAKE_C_IDENTIFIER "${prefix}|${group}|${key}" name)
  set(${out} "${${name}}" PARENT_SCOPE)
endfunction()


# expect_key(NAME PREFIX GROUP KEY EXPECTED): the key's value is EXPECTED.
function(expect_key name prefix group key expected)
  value(actual ${prefix} "${group}" "${key}")
  expect("${name}" "${actual}" "${expected}")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# File-manager actions (PCManFM through libfm-modules, Caja through caja-actions).
read_key_file(fma ${RESOURCES_DIR}/file-manager-actions/${APP_ID}.desktop)
expect("actions: groups" "${fma_GROUPS}" "Desktop Entry;X-Action-Profile folder")
expect_key("actions: Type" fma "Desktop Entry" Type "Action")
expect_key("actions: Name" fma "Desktop Entry" Name "${label}")
expect_key("actions: Name[de]" fma "Desktop Entry" Name[de] "${label_de}")
# PCManFM labels the item with the Tooltip where there is one, not with the Name.
expect_key("actions: no Tooltip" fma "Desktop Entry" Tooltip "")
expect_key("actions: Icon" fma "Desktop Entry" Icon "${APP_ID}")
expect_key("actions: Profiles" fma "Desktop Entry" Profiles "folder;")
expect_key("actions: profile MimeTypes" fma "X-Action-Profile folder" MimeTypes "inode/directory;")
expect_key("actions: profile SelectionCount" fma "X-Action-Profile folder" SelectionCount "=1")
expect_key("actions: profile Exec" fma "X-Action-Profile folder" Exec "${GUI_PROGRAM} %f")

# Nemo's own actions.
read_key_file(nemo ${RESOURCES_DIR}/nemo-actions/${APP_ID}.nemo_action)
expect("nemo: groups" "${nemo_GROUPS}" "Nemo Action")
expect_key("nemo: Name" nemo "Nemo Action" Name "${label}")
expect_key("nemo: Name[de]" nemo "Nemo Action" Name[de] "${label_de}")
expect_key("nemo: Exec" nemo "Nemo Action" Exec "${GUI_PROGRAM} %F")
expect_key("nemo: Icon-Name" nemo "Nemo Action" Icon-Name "${APP_ID}")
expect_key("nemo: Selection" nemo "Nemo Action" Selection "s")
expect_key("nemo: Extensions" nemo "Nemo Action" Extensions "dir;")
expect_key("nemo: Dependencies" nemo "Nemo Action" Dependencies "${GUI_PROGRAM};")

# Dolphin's service menu.
read_key_file(kio ${RESOURCES_DIR}/kio-servicemenus/${APP_ID}.desktop)
expect("dolphin: groups" "${kio_GROUPS}" "Desktop Entry;Desktop Action listFolder")
expect_key("dolphin: Type" kio "Desktop Entry" Type "Service")
expect_key("dolphin: MimeType" kio "Desktop Entry" MimeType "inode/directory;")
expect_key("dolphin: Actions" kio "Desktop Entry" Actions "listFolder;")
expect_key("dolphin: Name" kio "Desktop Action listFolder" Name "${label}")
expect_key("dolphin: Name[de]" kio "Desktop Action listFolder" Name[de] "${label_de}")
expect_key("dolphin: Icon" kio "Desktop Action listFolder" Icon "${APP_ID}")
expect_key("dolphin: Exec" kio "Desktop Action listFolder" Exec "${GUI_PROGRAM} %f")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) failed")
endif()
