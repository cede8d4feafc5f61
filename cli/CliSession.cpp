#include "cli/CliSession.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSInterface.h"

TCliSession::TCliSession(const RCliOptions &options) : Opts(options)
{
    Model.Init();
}

TCliSession::~TCliSession()
{
    if (PortNo != 0)
        Model.CloseSerial(PortNo);
}

bool TCliSession::Open(const TCliOutput &out)
{
    PortNo = Opts.PortNumber;
    if (!Opts.PortPath.isEmpty()) {
        PortNo = COM_AddDevice(Opts.PortPath);
        if (PortNo == 0) {
            out.ErrorLine(QStringLiteral("%1 (%2)").arg(TTextOper().GetText(TextId::PortNotOpen), Opts.PortPath));
            return false;
        }
    }
    Port = PortNo;
    Reopen();
    if (Model.IsSerialOpen(PortNo))
        return true;
    const QString name = Opts.PortPath.isEmpty() ? QStringLiteral("port %1").arg(PortNo) : Opts.PortPath;
    const QString reason = FailureText(COM_OpenFailure(PortNo));
    out.ErrorLine(QStringLiteral("%1 (%2)").arg(TTextOper().GetText(TextId::PortNotOpen),
                                                reason.isEmpty() ? name : name + QStringLiteral(": ") + reason));
    return false;
}

QString TCliSession::FailureText(int failure)
{
    switch (failure) {
    case ComOpenFailure::NoDevice: return TTextOper().GetText(TextId::PortNoDevice);
    case ComOpenFailure::NotSerial: return TTextOper().GetText(TextId::PortNotSerial);
    case ComOpenFailure::Permission: return TTextOper().GetText(TextId::PortNoPermission);
    case ComOpenFailure::InUse: return TTextOper().GetText(TextId::PortInUse);
    default: return {};
    }
}

void TCliSession::Reopen()
{
    Model.CloseSerial(PortNo);
    Model.InitSerial(PortNo);
    Model.OpenSerial(PortNo);
}
