#pragma once
// The version of the programs, as the build states it (the project version
// in CMakeLists.txt, which the Debian package carries as well). Every program
// prints it for --version.

#include <QString>

namespace ProgramVersion {

// "3.81"
QString Text();
// The line --version prints: "velmora-cli 3.81".
QString Line(const QString &program);

} // namespace ProgramVersion
