# A translated man page made ready as the English one is: the release in its
# title line, and its own language's hyphenation (groff would otherwise break
# the words by English rules; mandoc ignores both requests):
#   cmake -DIN=page -DOUT=page -DLANGUAGE=de -DTAVRIN_VERSION=... -DTAVRIN_RELEASE_DATE=...
#         -P fill-title.cmake
file(READ ${IN} page)
# groff's own pattern files for the languages that have one.
set(patterns_de hyphen.den)
set(patterns_fr hyphen.fr)
set(patterns_sv hyphen.sv)
set(patterns_cs hyphen.cs)
set(hyphenation ".hla ${LANGUAGE}\n")
if(DEFINED patterns_${LANGUAGE})
  string(APPEND hyphenation ".hpf ${patterns_${LANGUAGE}}\n")
endif()
string(REGEX REPLACE "(^|\n)(\\.TH [^\n]*\n)" "\\1\\2${hyphenation}" page "${page}")
string(CONFIGURE "${page}" page @ONLY)
file(WRITE ${OUT}.new "${page}")
configure_file(${OUT}.new ${OUT} COPYONLY)
file(REMOVE ${OUT}.new)
