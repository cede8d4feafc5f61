#include "platform/ProgramVersion.h"

// Set for this file alone by CMakeLists.txt, so a new version recompiles one file.
#ifndef VELMORA_VERSION
#error "VELMORA_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace ProgramVersion {

QString Text() { return QStringLiteral(VELMORA_VERSION); }

QString Line(const QString &program) { return program + QLatin1Char(' ') + Text(); }

} // namespace ProgramVersion
