# Checks the translation template: run with -DTEMPLATE=path/to/tavrin-utility.ts.
# Each text below must be a source text of the template, exactly ("{semicolon}"
# stands for ";", which would split the list).
file(READ ${TEMPLATE} ts)
set(texts
  "Tavrin Utility 2"
  "&Directory:"
  "&Show:"
  "&List"
  "&Copy"
  "&About"
  "&Quit"
  "Additional &Options"
  "Show Full &Path"
  "Show File Si&ze"
  "Show &Modification Date"
  "Sort by &Name"
  "Unknown Selection"
  "Please choose what to show from the list, or type name patterns such as *.jpg{semicolon} *.png."
  "Choose what to list, or type name patterns such as *.jpg{semicolon} *.png, or for folders Folders: album*"
  "Name patterns: *.jpg{semicolon} *.png or Folders: album*"
  "Scan Sub-&folders"
  "Files"
  "Folders"
  "Files and Folders"
  "Please choose a directory to list"
  "List the contents of the selected folder"
  "Copy the folder listing to the clipboard"
  "About Tavrin Utility"
  "Quit Tavrin Utility"
  "Select Folder To List"
  "About Tavrin Utility 2"
  "    A utility to list the contents of a folder."
  "Please see the \"Read Me\" for more information.")
set(missing)
foreach(text IN LISTS texts)
  string(REPLACE "{semicolon}" ";" text "${text}")
  string(REPLACE "&" "&amp;" escaped "${text}")
  string(REPLACE "\"" "&quot;" escaped "${escaped}")
  string(FIND "${ts}" "<source>${escaped}</source>" at)
  if(at EQUAL -1)
    list(APPEND missing "${text}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Not in the translation template: ${missing}")
endif()
string(REGEX MATCHALL "<source>" sources "${ts}")
list(LENGTH sources count)
message(STATUS "translation template: ${count} texts, all checked texts present")
