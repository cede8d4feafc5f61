#pragma once
// The simulator's command line: every setting of the engine and the server.

#include "sim/SimConfig.h"
#include "sim/SimPtyServer.h"
#include "sim/SimTcpServer.h"

#include <QString>
#include <QStringList>

struct RSimOptions
{
    TSimConfig Engine;
    RSimServerOptions Server;
    bool UseTcp = false; // --tcp: served over TCP instead of a pseudo-terminal
    RSimTcpOptions Tcp;
    bool Verbose = false;
};

namespace SimOptions {

// Parses the arguments (program name first). On --help or --version the text
// to print goes to `message` and the result is false with an empty `error`;
// on a bad option `error` says why.
bool Parse(const QStringList &arguments, RSimOptions &options, QString &message, QString &error);

} // namespace SimOptions
