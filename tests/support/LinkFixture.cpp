#include "LinkFixture.h"

#include "FrameText.h"
#include "core/UPSDef.h"

bool LinkFixture::open()
{
    port = 1;
    op.SetPortNumber(port);
    op.SetLinkPort(responder);
    op.InitSerial(port);
    return op.OpenSerial(port);
}

void LinkFixture::close()
{
    if (port != 0)
        op.CloseSerial(port);
}

void LinkFixture::answerWith(const QByteArray &info, quint8 rtn)
{
    responder.setHandler([info, rtn](const QByteArray &request) {
        const quint8 address = quint8(QByteArray::fromHex(request.mid(3, 2)).at(0));
        return FrameText::response(address, rtn, info);
    });
}

void LinkFixture::answerBy(std::function<QByteArray(quint8 cid2)> info)
{
    responder.setHandler([info](const QByteArray &request) {
        const QByteArray head = QByteArray::fromHex(request.mid(1, 8)); // VER ADR CID1 CID2
        if (head.size() < 4)
            return QByteArray();
        return FrameText::response(quint8(head[1]), 0, info(quint8(head[3])));
    });
}

void LinkFixture::answerText(const QByteArray &text)
{
    responder.setHandler([text](const QByteArray &) { return text; });
}

QByteArray LinkFixture::lastRequest() const { return responder.lastRequest(); }

QByteArray LinkFixture::requestText(quint8 address, quint8 cid2, const QByteArray &info)
{
    // A request has the layout of an answer with the CID2 where the RTN stands.
    return FrameText::response(address, cid2, info);
}

QByteArray LinkFixture::lastInfo() const
{
    // "~", four header bytes and LENGTH take 13 characters before INFO;
    // four checksum characters and the CR follow it.
    const QByteArray text = lastRequest();
    if (text.size() < Frame::MinChars)
        return {};
    return QByteArray::fromHex(text.mid(13, text.size() - Frame::MinChars));
}
