// The frame codec alone: a frame built and encoded by TFrameCodec is checked
// and decoded by another TFrameCodec back to the same bytes, and a damaged
// text is refused with the code of its fault. No port, no TDevOper.

#include "link/FrameCodec.h"
#include "link/InfoReader.h"

#include <QtTest>

namespace {

// The damage roundTrip() does to the encoded text before checking it.
enum class Damage { None, Checksum, LengthChecksum, LengthTooLong, Truncated };

// The text TFrameCodec sends for a frame ADR, CID1 0x46, `rtn` in the CID2
// place (an answer's RTN sits there) and `info`; `extraLength` is added to
// the LENID the frame announces.
QByteArray encode(quint8 address, quint8 rtn, const QByteArray &info, int extraLength = 0)
{
    // The same build order as a request: header, LENGTH, INFO bytes, CHKSUM over what came before,
    // end, then encoding to text.
    TFrameCodec codec;
    codec.BeginFrame(address, Frame::Cid1, rtn);
    // An extraLength of 2 makes LENGTH claim one INFO byte more than the text holds.
    codec.PutLength(quint16(info.size() * 2 + extraLength));
    for (char b : info)
        codec.PutByte(quint8(b));
    codec.PutWord(codec.FrameChecksum());
    codec.PutEnd();
    codec.EncodeFrame();
    return QByteArray(codec.TxText.data(), codec.TxTextLen);
}

void receive(TFrameCodec &codec, const QByteArray &text)
{
    // Sets the minimum frame text as for a real answer and zeroes the buffer, so earlier content
    // cannot add to this text.
    codec.MinFrameChars = Frame::MinChars;
    codec.RxText.fill(0);
    std::copy_n(text.constData(), text.size(), codec.RxText.data());
    codec.RxTextLen = quint32(text.size());
}

// The hex digit at `at` replaced by another one.
QByteArray flipDigit(QByteArray text, qsizetype at)
{
    // '0' becomes '1' and anything else becomes '0', so the digit always changes and stays
    // upper-case hex.
    text[at] = text[at] == '0' ? '1' : '0';
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class tst_FrameRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
};

void tst_FrameRoundTrip::roundTrip_data()
{
    QTest::addColumn<quint8>("address");
    QTest::addColumn<quint8>("rtn");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<quint8>("checkedAs");
    QTest::addColumn<quint8>("code");

    // All 256 byte values, those of "~" and CR included, must come back unchanged, since INFO
    // travels as hex digits.
    QByteArray allValues;
    for (int b = 0; b < 256; ++b)
        allValues.append(char(b));
    const QByteArray one("\x01", 1);

    QTest::newRow("no info") << quint8(1) << quint8(0) << QByteArray() << Damage::None << quint8(1)
                             << ResultCode::Success;
    QTest::newRow("one byte") << quint8(1) << quint8(0) << one << Damage::None << quint8(1) << ResultCode::Success;
    QTest::newRow("every byte value") << quint8(0xA5) << quint8(0) << allValues << Damage::None << quint8(0xA5)
                                      << ResultCode::Success;
    // INFO bytes 7E and 0D equal "~" and CR, and FF and 00 the extremes.
    QTest::newRow("address 255") << quint8(0xFF) << quint8(0) << QByteArray("\xFF\x00\x7E\x0D", 4) << Damage::None
                                 << quint8(0xFF) << ResultCode::Success;
    QTest::newRow("controller rtn") << quint8(2) << quint8(0x04) << one << Damage::None << quint8(2) << quint8(0x04);
    // A frame from address 2, checked as if address 1 had been asked.
    QTest::newRow("other address") << quint8(2) << quint8(0) << one << Damage::None << quint8(1)
                                   << ResultCode::AddressError;
    // A bad CHKSUM drops the frame's "~"; what is left holds no frame.
    QTest::newRow("bad checksum, no info")
        << quint8(1) << quint8(0) << QByteArray() << Damage::Checksum << quint8(1) << ResultCode::ChecksumError;
    QTest::newRow("bad checksum, with info")
        << quint8(1) << quint8(0) << one << Damage::Checksum << quint8(1) << ResultCode::NoStartChar;
    QTest::newRow("bad length checksum") << quint8(1) << quint8(0) << one << Damage::LengthChecksum << quint8(1)
                                         << ResultCode::LengthChecksumError;
    QTest::newRow("length beyond the text")
        << quint8(1) << quint8(0) << QByteArray() << Damage::LengthTooLong << quint8(1) << ResultCode::IncompleteFrame;
    // Chopping the CR leaves the text one character short of MinChars.
    QTest::newRow("shorter than a frame")
        << quint8(1) << quint8(0) << QByteArray() << Damage::Truncated << quint8(1) << ResultCode::TooShort;
}

void tst_FrameRoundTrip::roundTrip()
{
    QFETCH(quint8, address);
    QFETCH(quint8, rtn);
    QFETCH(QByteArray, info);
    QFETCH(Damage, damage);
    QFETCH(quint8, checkedAs);
    QFETCH(quint8, code);

    // extraLength changes only LENGTH's value, so the size check below holds for every row.
    QByteArray text = encode(address, rtn, info, damage == Damage::LengthTooLong ? 2 : 0);
    QCOMPARE(text.size(), Frame::MinChars + 2 * info.size());
    if (damage == Damage::Checksum)
        text = flipDigit(text, text.size() - 2);
    else if (damage == Damage::LengthChecksum)
        text = flipDigit(text, 9);
    else if (damage == Damage::Truncated)
        text.chop(1);

    TFrameCodec codec;
    receive(codec, text);
    QCOMPARE(codec.CheckResponse(checkedAs), code);
    // Only undamaged frames checked against their own address, whose check returned their own RTN,
    // are decoded. The controller rtn row returns 4, equal to its RTN, so it is decoded too.
    if (code != rtn || damage != Damage::None || checkedAs != address)
        return;

    codec.DecodeFrame();
    QCOMPARE(codec.RxFrameLen, quint32(Frame::MinAnswerBytes + info.size()));
    QCOMPARE(codec.RxFrame[0], Frame::SOI);
    QCOMPARE(codec.RxFrame[1], Frame::Version);
    QCOMPARE(codec.RxFrame[2], address);
    QCOMPARE(codec.RxFrame[3], Frame::Cid1);
    QCOMPARE(codec.Rtn(), rtn);
    QCOMPARE(codec.RxFrame[codec.RxFrameLen - 1], Frame::EOI);
    QCOMPARE(codec.InfoLength(), int(info.size()));
    TInfoReader in(codec);
    QByteArray read;
    for (int i = 0; i < info.size(); ++i)
        read.append(char(in.Byte()));
    QVERIFY(!in.Overrun());
    QCOMPARE(read, info);
    // One Byte past INFO sets the overrun flag.
    in.Byte();
    QVERIFY(in.Overrun());
}

QTEST_GUILESS_MAIN(tst_FrameRoundTrip)
#include "tst_FrameRoundTrip.moc"
