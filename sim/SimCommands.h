#pragma once
// The command table on the controller's side: for each CID2 the size of the
// request INFO it expects and what it does to the pack and answers.

#include "sim/SimPack.h"

#include <QByteArray>
#include <optional>

struct RSimCommandResult
{
    quint8 Rtn = 0;
    QByteArray Info;
};

namespace SimCommands {

// Request INFO size of a command; nothing for a CID2 the controller does not know.
std::optional<int> RequestInfoSize(quint8 cid2);

// Carries out a known command with a request INFO of the right size on the
// addressed pack. `nowMs` is the engine's clock. A pack number other than
// the pack's own, or a value out of range, gives RTN 0x06 and changes nothing.
RSimCommandResult Run(TSimPack &pack, quint8 cid2, const QByteArray &info, qint64 nowMs);

} // namespace SimCommands
