#pragma once
// A TDevOper whose link port is an in-memory responder playing the
// controller: command tests set what it answers and read what it was sent.
// Answers come back at once, so no command test depends on timing; the
// serial layer itself is tested on a pseudo-terminal (tst_SerialTransport).

#include "MemoryLink.h"
#include "link/DevOper.h"

#include <QByteArray>

#include <functional>
#include <memory>

class LinkFixture
{
public:
    // Opens the port; false when that fails.
    bool open();
    void close();

    // Every request is answered with one valid frame from the requested
    // address carrying `info` and the RTN `rtn`.
    void answerWith(const QByteArray &info, quint8 rtn = 0);
    // Every request is answered with a valid frame carrying the INFO that
    // `info` gives for the request's CID2.
    void answerBy(std::function<QByteArray(quint8 cid2)> info);
    // Every request is answered with exactly these characters (none: silence).
    void answerText(const QByteArray &text);

    // The last request text as sent, "~" to CR.
    QByteArray lastRequest() const;
    // The expected request text for a command: address, CID2 and INFO.
    static QByteArray requestText(quint8 address, quint8 cid2, const QByteArray &info);
    // The INFO bytes of the last request.
    QByteArray lastInfo() const;

    TDevOper op;

private:
    MemoryLink responder;
    quint8 port = 0;
};
