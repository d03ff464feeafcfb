// Where the installed "Read Me" is, so that the About box can name it.
#pragma once

#include <QString>

namespace tavrin {

// The README installed with the program whose executable is in `programFolder`
// (PREFIX/bin gives PREFIX/share/doc/tavrin-utility/README.md.gz, as the packages and
// `cmake --install` put it), with "..", "." and double slashes resolved; empty
// when no such file exists (a program run from its build folder).
QString FindReadMe(const QString& programFolder);

}  // namespace tavrin
