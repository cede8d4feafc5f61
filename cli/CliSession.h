#pragma once
// The link of one velmora-cli run: the device model (with the link it owns)
// and the serial port named on the command line, opened as the window opens
// it. A device path gets a port number from the serial layer first.

#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "model/DevInfo.h"

class TCliSession
{
public:
    explicit TCliSession(const RCliOptions &options);
    ~TCliSession();
    TCliSession(const TCliSession &) = delete;
    TCliSession &operator=(const TCliSession &) = delete;

    // The text of a ComOpenFailure value; empty when there is none.
    // Opens the port; on failure prints why and returns false.
    bool Open(const TCliOutput &out);
    // Closes, sets up and opens the port again, as after a lost answer.
    void Reopen();

    TDevInfo &Dev() { return Model; }
    const RCliOptions &Options() const { return Opts; }
    quint8 PortNumber() const { return PortNo; }

private:
    RCliOptions Opts;
    // The run's one parameter catalogue; the model takes its fresh sets from it.
    TParameterInfo ParameterCatalogue;
    TDevInfo Model;
    quint8 PortNo = 0;
};
