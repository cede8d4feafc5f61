/*
 * Turns a serial-port open failure code into its text in the current language, and builds the
 * "port not open" message around the port name and that text.
 */
#include "model/PortFailureText.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/SerialPorts.h"

QString PortFailureText(int failure)
{
    switch (failure) {
    case ComOpenFailure::NoDevice: return TTextOper().GetText(TextId::PortNoDevice);
    case ComOpenFailure::NotSerial: return TTextOper().GetText(TextId::PortNotSerial);
    case ComOpenFailure::Permission: return TTextOper().GetText(TextId::PortNoPermission);
    case ComOpenFailure::InUse: return TTextOper().GetText(TextId::PortInUse);
    case ComOpenFailure::Refused: return TTextOper().GetText(TextId::PortRefused);
    case ComOpenFailure::Unreachable: return TTextOper().GetText(TextId::PortUnreachable);
    case ComOpenFailure::HostNotFound: return TTextOper().GetText(TextId::PortHostNotFound);
    case ComOpenFailure::BadAddress: return TTextOper().GetText(TextId::PortBadAddress);
    // Codes without a case yield an empty text, which PortNotOpenMessage takes to mean there is no
    // reason to show.
    default: return {};
    }
}

QString PortNotOpenMessage(const QString &name, int failure)
{
    const QString reason = PortFailureText(failure);
    // With an empty reason only the port name goes in the parentheses, e.g. "(COM3)" rather than
    // "(COM3: )".
    return QStringLiteral("%1 (%2)").arg(TTextOper().GetText(TextId::PortNotOpen),
                                         reason.isEmpty() ? name : name + QStringLiteral(": ") + reason);
}
