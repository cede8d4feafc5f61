/*
 * Owns one run's device model and its serial port. The constructor sets the model up from the
 * catalogue. Open picks the port number, turning a device path into one first, hands it to the
 * model and opens it. The destructor closes the port when a number was set.
 */
#include "cli/CliSession.h"

#include "model/PortFailureText.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/SerialPorts.h"

TCliSession::TCliSession(const RCliOptions &options) : Opts(options) { Model.Init(ParameterCatalogue); }

TCliSession::~TCliSession()
{
    // PortNo stays 0 when Open never ran or the path got no number; then nothing is closed.
    if (PortNo != 0)
        Model.CloseSerial(PortNo);
}

bool TCliSession::Open(const TCliOutput &out)
{
    PortNo = Opts.PortNumber;
    if (!Opts.PortPath.isEmpty()) {
        PortNo = COM_AddDevice(Opts.PortPath);
        if (PortNo == 0) {
            out.ErrorLine(PortNotOpenMessage(Opts.PortPath, COM_AddressFailure(Opts.PortPath)));
            return false;
        }
    }
    Model.DevOper->SetPortNumber(PortNo);
    // The first open uses the same close, set-up and open sequence as a later reopen.
    Reopen();
    if (Model.IsSerialOpen(PortNo))
        return true;
    // A path is named as it was given; a bare number is named as "port N".
    const QString name = Opts.PortPath.isEmpty() ? QStringLiteral("port %1").arg(PortNo) : Opts.PortPath;
    out.ErrorLine(PortNotOpenMessage(name, COM_OpenFailure(PortNo)));
    return false;
}

void TCliSession::Reopen()
{
    Model.CloseSerial(PortNo);
    Model.InitSerial(PortNo);
    Model.OpenSerial(PortNo);
}
