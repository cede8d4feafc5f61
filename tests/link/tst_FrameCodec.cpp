// Frame building, checking and decoding of TDevOper, without a serial port.

#include "FrameText.h"
#include "link/DevOper.h"

#include <QtTest>

namespace {

void load(TDevOper &op, const QByteArray &text)
{
    // Puts `text` in the receive buffer as if it had arrived. 18 is the length of the shortest
    // frame text, the encoded frame without INFO. Zeroing keeps earlier text from completing this
    // one, and characters beyond RxTextSize are cut off.
    op.MinFrameChars = 18;
    op.RxText.fill(0);
    const int n = int(std::min<qsizetype>(text.size(), TDevOper::RxTextSize));
    std::copy_n(text.constData(), n, op.RxText.data());
    op.RxTextLen = quint32(n);
}

// The receive buffer as it stands, which CheckResponse trims down to the frame.
QByteArray held(const TDevOper &op) { return QByteArray(op.RxText.data(), int(op.RxTextLen)); }

// A frame from address 1 with one INFO byte whose CHKSUM is off by one.
QByteArray withBadChecksum(QByteArray frame)
{
    // CR is the last character, so the last checksum digit is second from the end. '0' becomes '1'
    // and any other digit becomes '0', so it always changes.
    const qsizetype at = frame.size() - 2; // last checksum digit
    frame[at] = frame[at] == '0' ? '1' : '0';
    return frame;
}

} // namespace

class tst_FrameCodec : public QObject
{
    Q_OBJECT

private slots:
    void requestText_data();
    void requestText();
    void lengthWord_data();
    void lengthWord();
    void hexDigits();
    void checkResponse_data();
    void checkResponse();
    void noiseIsCutAroundTheFrame();
    void decodeFramePositions();
    void putBytePastTheFrameIsDropped();
    void emptyFrameEncodesToNothing();
    void longestReceivedTextStaysInBounds();
    void deleteChars_data();
    void deleteChars();
    void infoReaderStopsAtTheReceivedInfo();
};

void tst_FrameCodec::requestText_data()
{
    QTest::addColumn<quint8>("address");
    QTest::addColumn<quint8>("cid2");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QByteArray>("text");
    // The expected text field by field: ~, version 21, address 01, CID1 46, CID2 42, LENGTH E002
    // for 2 hex characters, INFO 01, a four-digit CHKSUM and CR.
    QTest::newRow("analog pack 1") << quint8(1) << quint8(0x42) << QByteArray("\x01", 1)
                                   << QByteArray("~21014642E00201FD34\r");
    QTest::newRow("no info") << quint8(1) << quint8(0x4D) << QByteArray() << FrameText::response(1, 0x4D, {});
    QTest::newRow("address 2, two bytes") << quint8(2) << quint8(0x4B) << QByteArray("\x02\x01", 2)
                                          << FrameText::response(2, 0x4B, QByteArray("\x02\x01", 2));
}

void tst_FrameCodec::requestText()
{
    QFETCH(quint8, address);
    QFETCH(quint8, cid2);
    QFETCH(QByteArray, info);
    QFETCH(QByteArray, text);
    TDevOper op;
    op.BeginFrame(address, 0x46, cid2);
    // LENID counts INFO hex characters, two per byte.
    op.PutLength(quint16(info.size() * 2));
    for (char b : info)
        op.PutByte(quint8(b));
    op.PutWord(op.FrameChecksum());
    op.PutEnd();
    // ~, version, address, CID1, CID2, two LENGTH bytes, two CHKSUM bytes and CR make 10 bytes,
    // written here as 18 / 2 + 1; each INFO byte adds one.
    QCOMPARE(op.TxFrameLen, 18 / 2 + 1 + int(info.size()));
    op.EncodeFrame();
    QCOMPARE(QByteArray(op.TxText.data(), op.TxTextLen), text);
    // Every byte becomes two hex characters except ~ and CR, which stay single: 11 bytes give 20
    // characters for the one-byte row.
    QCOMPARE(op.TxTextLen, 2 * op.TxFrameLen - 2);
    // Encoding leaves the defaults in place: a minimum of 18 characters and version byte 21.
    QCOMPARE(op.MinFrameChars, quint8(18));
    QCOMPARE(op.ProtocolVersion, quint8(0x21));
}

void tst_FrameCodec::lengthWord_data()
{
    QTest::addColumn<quint16>("lenid");
    QTest::addColumn<quint16>("length");
    // The top nibble checks the three LENID nibbles: their sum, negated modulo 16. 18 is 0x012,
    // sum 3, check D, giving D012. 62 is 0x03E, sum 17, which is 1 modulo 16, check F, giving
    // F03E.
    const QList<QPair<quint16, quint16>> rows = {{0, 0x0000},  {2, 0xE002},  {4, 0xC004}, {6, 0xA006},
                                                 {14, 0x200E}, {18, 0xD012}, {62, 0xF03E}};
    for (const auto &[lenid, length] : rows)
        QTest::addRow("lenid %d", lenid) << lenid << length;
}

void tst_FrameCodec::lengthWord()
{
    QFETCH(quint16, lenid);
    QFETCH(quint16, length);
    TDevOper op;
    op.BeginFrame(1, 0x46, 0x42);
    op.PutLength(lenid);
    // LENGTH sits in frame bytes 5 and 6, high byte first, after ~, version, address, CID1 and
    // CID2.
    QCOMPARE(quint16(op.TxFrame[5] << 8 | op.TxFrame[6]), length);
    // The helper that builds texts for the other tests must compute the same word as the codec.
    QCOMPARE(FrameText::lengthWord(lenid), length);
}

void tst_FrameCodec::hexDigits()
{
    QCOMPARE(TDevOper::HexDigit(0), '0');
    QCOMPARE(TDevOper::HexDigit(9), '9');
    QCOMPARE(TDevOper::HexDigit(10), 'A');
    QCOMPARE(TDevOper::HexDigit(15), 'F');
    QCOMPARE(TDevOper::HexValue('7'), quint8(7));
    QCOMPARE(TDevOper::HexValue('C'), quint8(12));
    // Only upper-case hex digits have values; lower-case letters and any other character read as
    // 0.
    QCOMPARE(TDevOper::HexValue('c'), quint8(0));
    QCOMPARE(TDevOper::HexValue('G'), quint8(0));
    QCOMPARE(TDevOper::HexValue('~'), quint8(0));
}

// The frame with the character at `at` replaced and its CHKSUM made to match.
static QByteArray withValidChecksum(QByteArray frame, int at, char c)
{
    frame[at] = c;
    // The body runs from after "~" up to the last five characters, the four CHKSUM digits and CR.
    const QByteArray body = frame.mid(1, frame.size() - 6);
    // The new CHKSUM is padded to four upper-case digits, as frames carry it.
    return "~" + body + QByteArray::number(FrameText::checksum(body), 16).toUpper().rightJustified(4, '0') + "\r";
}

void tst_FrameCodec::checkResponse_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<quint8>("code");

    const QByteArray oneByte = FrameText::response(1, 0, QByteArray("\x01", 1));
    const QByteArray noInfo = FrameText::response(1, 0, {});
    // 0xAF with no text at all, 0xAE with fewer than the 18 characters set by load().
    QTest::newRow("nothing") << QByteArray() << quint8(0xAF);
    QTest::newRow("17 characters") << noInfo.left(17) << quint8(0xAE);
    QTest::newRow("valid") << oneByte << quint8(0);
    // Bytes before "~" and after the frame are ignored when the frame itself checks out.
    QTest::newRow("noise before") << ("x\x01" + oneByte) << quint8(0);
    QTest::newRow("noise after") << (oneByte + "garbage~21") << quint8(0);
    // The address-2 frame comes first and gives 0x90, although a valid frame for address 1 follows
    // it.
    QTest::newRow("other address") << (FrameText::response(2, 0, {}) + oneByte) << quint8(0x90);
    QByteArray badLchk = oneByte;
    // Character 9 is the LENGTH check nibble, after ~ and four two-digit fields.
    badLchk[9] = 'D';
    QTest::newRow("length checksum") << badLchk << quint8(0x03);
    // A broken CHKSUM gives 0x06 when INFO is present but 0x02 when there is none.
    QTest::newRow("checksum, one info byte") << withBadChecksum(oneByte) << quint8(0x06);
    QTest::newRow("checksum, no info") << withBadChecksum(noInfo) << quint8(0x02);
    // A valid frame with a non-zero RTN returns that RTN as the code.
    QTest::newRow("controller rtn 4") << FrameText::response(1, 0x04, QByteArray("\x01", 1)) << quint8(0x04);
    QTest::newRow("controller rtn 0x91") << FrameText::response(1, 0x91, {}) << quint8(0x91);
    QTest::newRow("no start character") << QByteArray(30, '5') << quint8(0x06);
    // At 18 characters the text reaches the content checks: CID1 47 instead of 46 gives 0x05, as
    // does a last character other than CR.
    QTest::newRow("wrong cid1, 18 characters") << FrameText::response(1, 0, {}, 0x21, 0x47) << quint8(0x05);
    QByteArray noEnd = noInfo;
    noEnd[17] = '\n';
    QTest::newRow("no CR, 18 characters") << noEnd << quint8(0x05);
    // LENGTH announces one INFO byte but the text holds none.
    QByteArray shortBody = FrameText::response(1, 0, QByteArray("\x01", 1));
    // Removing the two INFO digits at 13 and 14 leaves 18 characters while LENGTH still announces
    // 2.
    shortBody.remove(13, 2);
    QTest::newRow("incomplete, 18 characters") << shortBody << quint8(0xAD);
    // One more character turns the same fault into 0x06.
    QTest::newRow("incomplete, longer") << shortBody + "0" << quint8(0x06);
    // Characters other than upper-case hex digits between "~" and CR, with a
    // CHKSUM that matches the characters as received.
    QTest::newRow("lower-case INFO digit") << withValidChecksum(oneByte, 13, 'a') << quint8(0x05);
    QTest::newRow("lower-case RTN digit") << withValidChecksum(oneByte, 8, 'f') << quint8(0x05);
    QTest::newRow("blank in INFO") << withValidChecksum(oneByte, 14, ' ') << quint8(0x05);
    QByteArray lowerLength = FrameText::response(1, 0, QByteArray(10, '\x01'));
    // Ten INFO bytes give LENID 20, so character 12 is the last LENGTH digit.
    QTest::newRow("lower-case LENGTH digit") << withValidChecksum(lowerLength, 12, 'a') << quint8(0x05);
}

void tst_FrameCodec::checkResponse()
{
    QFETCH(QByteArray, received);
    QFETCH(quint8, code);
    TDevOper op;
    load(op, received);
    QCOMPARE(op.CheckResponse(1), code);
}

void tst_FrameCodec::noiseIsCutAroundTheFrame()
{
    const QByteArray frame = FrameText::response(1, 0, QByteArray("\x12\x34", 2));
    TDevOper op;
    // The tail holds a CR of its own, but the CR that ends the frame is the one kept.
    load(op, "ab" + frame + "tail\r");
    QCOMPARE(op.CheckResponse(1), quint8(0));
    QCOMPARE(held(op), frame);
    op.DecodeFrame();
    // 10 framing bytes plus 2 INFO bytes. INFO starts at index 7, after ~, version, address, CID1,
    // RTN and the two LENGTH bytes.
    QCOMPARE(op.RxFrameLen, 12u);
    QCOMPARE(op.RxFrame[7], quint8(0x12));
    QCOMPARE(op.RxFrame[8], quint8(0x34));
}

void tst_FrameCodec::decodeFramePositions()
{
    const QByteArray info("\x01\x10\x0C\xE4", 4);
    TDevOper op;
    load(op, FrameText::response(1, 0, info));
    QCOMPARE(op.CheckResponse(1), quint8(0));
    op.DecodeFrame();
    QCOMPARE(op.RxFrameLen, quint32(info.size() + 10));
    QCOMPARE(op.RxFrame[0], quint8('~'));
    QCOMPARE(op.RxFrame[1], quint8(0x21));
    QCOMPARE(op.RxFrame[2], quint8(1));
    QCOMPARE(op.RxFrame[3], quint8(0x46));
    // Position 4 carries the RTN, 0 here.
    QCOMPARE(op.RxFrame[4], quint8(0));
    QCOMPARE(op.RxFrame[op.RxFrameLen - 1], quint8('\r'));
    QCOMPARE(op.InfoLength(), 4);
    TInfoReader in(op);
    QCOMPARE(in.Byte(), quint8(1));
    QCOMPARE(in.Byte(), quint8(0x10));
    // Word reads two bytes high first: 0C, then E4.
    QCOMPARE(in.Word(), quint16(0x0CE4));
    QVERIFY(!in.Overrun());
}

void tst_FrameCodec::putBytePastTheFrameIsDropped()
{
    TDevOper op;
    op.BeginFrame(1, 0x46, 0x49);
    // 700 bytes are more than the frame holds. PutByte stops at TxFrameSize, and the text encodes
    // the capped frame.
    for (int i = 0; i < 700; ++i)
        op.PutByte(0x55);
    QCOMPARE(op.TxFrameLen, TDevOper::TxFrameSize);
    op.EncodeFrame();
    QCOMPARE(op.TxTextLen, 2 * TDevOper::TxFrameSize - 2);
}

void tst_FrameCodec::emptyFrameEncodesToNothing()
{
    TDevOper op;
    // A frame of zero or one byte produces no text.
    op.TxFrameLen = 0;
    op.EncodeFrame();
    QCOMPARE(op.TxTextLen, 0);
    op.TxFrameLen = 1;
    op.TxFrame[0] = '~';
    op.EncodeFrame();
    QCOMPARE(op.TxTextLen, 0);
}

void tst_FrameCodec::longestReceivedTextStaysInBounds()
{
    // A frame whose LENGTH claims the most INFO a 12-bit LENID allows, in a full buffer.
    TDevOper op;
    // LENGTH then reads FFFF, LENID 0xFFF, 4095 INFO characters, more than the buffer holds.
    QByteArray text = "~" + QByteArray(TDevOper::RxTextSize - 1, 'F');
    load(op, text);
    QCOMPARE(op.CheckResponse(1), quint8(0x06));
    // Forced decode of a full buffer stays inside RxFrame.
    load(op, text);
    // Decoding without a passing check is capped at RxFrameSize bytes.
    op.DecodeFrame();
    QCOMPARE(op.RxFrameLen, quint32(TDevOper::RxFrameSize));
    // A count above the capacity is clamped.
    op.RxTextLen = 9999;
    QCOMPARE(op.CheckResponse(1), quint8(0x06));
    QVERIFY(op.RxTextLen <= quint32(TDevOper::RxTextSize));
}

void tst_FrameCodec::deleteChars_data()
{
    QTest::addColumn<quint32>("count");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<QByteArray>("left");
    // Each row deletes `count` characters from "abcdef" beginning at `start`. A count running past
    // the end stops there, and a start at or past the end removes nothing.
    QTest::newRow("first") << 1u << 0u << QByteArray("bcdef");
    QTest::newRow("middle") << 2u << 2u << QByteArray("abef");
    QTest::newRow("count cut to the end") << 50u << 3u << QByteArray("abc");
    QTest::newRow("start at the end") << 1u << 6u << QByteArray("abcdef");
    QTest::newRow("start past the end") << 1u << 60u << QByteArray("abcdef");
}

void tst_FrameCodec::deleteChars()
{
    QFETCH(quint32, count);
    QFETCH(quint32, start);
    QFETCH(QByteArray, left);
    TDevOper op;
    load(op, "abcdef");
    op.DeleteChars(count, start);
    QCOMPARE(held(op), left);
}

void tst_FrameCodec::infoReaderStopsAtTheReceivedInfo()
{
    TDevOper op;
    load(op, FrameText::response(1, 0, QByteArray("\x01\x02\x03", 3)));
    QCOMPARE(op.CheckResponse(1), quint8(0));
    op.DecodeFrame();
    TInfoReader in(op);
    // 0102 comes from the first two INFO bytes. The next Word gets 03 and then 00 in place of the
    // byte after INFO, which sets the overrun flag.
    QCOMPARE(in.Word(), quint16(0x0102));
    QVERIFY(!in.Overrun());
    QCOMPARE(in.Word(), quint16(0x0300)); // the checksum byte after INFO is not read
    QVERIFY(in.Overrun());
    QCOMPARE(in.ULong(), 0u);
    TInfoReader skipping(op);
    // Skipping exactly the 3 INFO bytes stays in range; one more sets the flag.
    skipping.Skip(3);
    QVERIFY(!skipping.Overrun());
    skipping.Skip(1);
    QVERIFY(skipping.Overrun());
}

QTEST_GUILESS_MAIN(tst_FrameCodec)
#include "tst_FrameCodec.moc"
