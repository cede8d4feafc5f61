#pragma once
// An in-process simulated bus for tests: a TSimEngine served on a
// pseudo-terminal by TSimPtyServer, with the program's serial layer pointed at
// it (the device gets a port number, which its TDevOper uses), and a
// TDevOper to talk through. Answers go out unpaced unless the options say so.

#include "link/DevOper.h"
#include "sim/SimEngine.h"
#include "sim/SimPtyServer.h"

#include <memory>

class SimBus
{
public:
    static RSimServerOptions FastOptions();

    explicit SimBus(const TSimConfig &config = {}, const RSimServerOptions &options = FastOptions());
    ~SimBus();
    SimBus(const SimBus &) = delete;
    SimBus &operator=(const SimBus &) = delete;

    // Starts the server and opens the port; false (with a reason) on failure.
    bool Open(QString *error = nullptr);
    void Close();

    TSimEngine &Engine() { return *EnginePtr; }
    TSimPtyServer &Server() { return *ServerPtr; }
    TDevOper &Dev() { return *DevPtr; }
    quint8 PortNumber() const { return PortNo; }

private:
    std::unique_ptr<TSimEngine> EnginePtr;
    std::unique_ptr<TSimPtyServer> ServerPtr;
    std::unique_ptr<TDevOper> DevPtr;
    quint8 PortNo = 0;
};
