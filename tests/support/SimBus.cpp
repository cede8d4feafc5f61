/*
 * Connects a simulator engine to the program's serial layer. Open starts the pty server, registers
 * its device path for a port number, then reinitialises and opens that port through the TDevOper.
 * Close closes the port and stops the server. The server is built holding a reference to the
 * engine, which lives on the heap.
 */
#include "SimBus.h"

#include "core/UPSDef.h"
#include "platform/SerialPorts.h"

#include <QStandardPaths>

RSimServerOptions SimBus::FastOptions()
{
    // With pacing off and zero turnaround, answers leave as soon as the engine produces them.
    RSimServerOptions o;
    o.Pacing = false;
    o.TurnaroundMs = 0;
    return o;
}

SimBus::SimBus(const TSimConfig &config, const RSimServerOptions &options)
    : EnginePtr(std::make_unique<TSimEngine>(config)), ServerPtr(std::make_unique<TSimPtyServer>(*EnginePtr, options)),
      DevPtr(std::make_unique<TDevOper>())
{ }

SimBus::~SimBus() { Close(); }

bool SimBus::Open(QString *error)
{
    // Port numbers of added devices are remembered in a settings file: keep
    // the tests' numbers out of the user's.
    QStandardPaths::setTestModeEnabled(true);
    if (!ServerPtr->Start(error))
        return false;
    PortNo = COM_AddDevice(ServerPtr->DevicePath());
    // Port 0 means registration failed, and PortNo stays 0, so a later Close skips the serial
    // close.
    if (PortNo == 0) {
        if (error)
            *error = QStringLiteral("no port number for %1").arg(ServerPtr->DevicePath());
        return false;
    }
    DevPtr->SetPortNumber(PortNo);
    DevPtr->CloseSerial(PortNo);
    DevPtr->InitSerial(PortNo);
    if (!DevPtr->OpenSerial(PortNo)) {
        if (error)
            *error = QStringLiteral("cannot open %1").arg(ServerPtr->DevicePath());
        return false;
    }
    return true;
}

void SimBus::Close()
{
    if (PortNo != 0)
        DevPtr->CloseSerial(PortNo);
    // Resetting PortNo makes a second Close, such as the destructor's, skip the serial close.
    PortNo = 0;
    ServerPtr->Stop();
}
