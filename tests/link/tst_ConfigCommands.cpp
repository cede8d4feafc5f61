// The configuration commands of TDevOper against an in-memory
// controller (LinkFixture): the request each one sends and what it reads back.

#include "FrameText.h"
#include "LinkFixture.h"

#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

// A command run against the link; returns its result code.
using Command = std::function<quint8(TDevOper &)>;
// Registers the std::function type so a QTest data column can hold one command per row and QFETCH
// can copy it out in requests().
Q_DECLARE_METATYPE(Command)

// Shows a value in a failed comparison.
char *toString(const Decimal4 &value) { return QTest::toString(value.Format(4)); }

namespace {

// Builds a Decimal4 from a count of ten-thousandths, so d(123400) is 12.34 and d(-77) is -0.0077.
Decimal4 d(qint64 tenThousandths) { return Decimal4::FromRaw(tenThousandths); }

// Runs of blanks, the padding the bar code field carries before a code shorter than 30 characters.
QByteArray spaces(int n) { return QByteArray(n, ' '); }

// The outputs of every read, filled with values no answer here produces.
struct Outputs
{
    // Each default is a sentinel. A read that writes a field replaces it, a read that clears a
    // field before sending sets it to zero, and a field no read touched keeps it, so the three
    // outcomes can be told apart.
    RDeviceTime time{7777, 77, 77, 77, 77, 77};
    QString name = QStringLiteral("old name");
    quint16 version = 7777;
    QString maker = QStringLiteral("old maker");
    quint8 quantity = 77;
    quint8 flags = 77;
    qint32 design = -7, full = -7, remain = -7;
    QString code = QStringLiteral("old code");
    Decimal4 capacity = d(-77), energy = d(-77);

    // The defaulted comparison covers every field, so failures() can check all outputs of all
    // reads in one QVERIFY.
    bool operator==(const Outputs &) const = default;
};

} // namespace

// Every slot uses the one LinkFixture opened in initTestCase. Each test sets the answer it needs
// just before issuing the commands it checks.
class tst_ConfigCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(link.open()); }
    void cleanupTestCase() { link.close(); }

    void requests_data();
    void requests();
    void readDateTime();
    void readDevInfo_data();
    void readDevInfo();
    void readBarCode_data();
    void readBarCode();
    void readNumbers();
    void shortAnswers();
    void failures_data();
    void failures();
    void twoThreads();

private:
    // Runs every read and the enable-flags command into `out`; returns their codes.
    QList<quint8> readAll(Outputs &out);

    // Shared by all slots and, in twoThreads(), by two threads at once.
    LinkFixture link;
};

// Each row pairs one command with the address, CID2 and INFO bytes its request must carry.
// requests() builds the expected text with LinkFixture::requestText, so rows list raw bytes, not
// frame characters.
void tst_ConfigCommands::requests_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<quint8>("address");
    QTest::addColumn<quint8>("cid2");
    QTest::addColumn<QByteArray>("info");

    const auto row = [](const char *name, Command c, quint8 address, quint8 cid2, const QByteArray &info) {
        QTest::newRow(name) << c << address << cid2 << info;
    };
    // QByteArray::fromHex skips blanks, so rows can separate fields such as the pack byte and each
    // 32-bit total.
    const auto hex = [](const char *h) { return QByteArray::fromHex(h); };

    row("ReadDateTime",
        [](TDevOper &op) {
            RDeviceTime t;
            return op.ReadDateTime(1, t);
        },
        1, 0x4D, {});
    row(
        "WriteDateTime 2022-11-10 08:05:09",
        [](TDevOper &op) {
            // 2022 is 0x07E6 in two bytes, then one byte each for 11, 10, 8, 5 and 9: 07E6 0B 0A
            // 08 05 09.
            return op.WriteDateTime(2, {2022, 11, 10, 8, 5, 9});
        },
        2, 0x4E, hex("07E60B0A080509"));
    row("ReadDevInfo",
        [](TDevOper &op) {
            QString n, m;
            quint16 v = 0;
            return op.ReadDevInfo(2, n, v, m);
        },
        2, 0x51, {});
    row("ReadPackQuantity",
        [](TDevOper &op) {
            quint8 q = 0;
            return op.ReadPackQuantity(1, q);
        },
        1, 0x90, {});
    row(
        "WritePackQuantity 2", [](TDevOper &op) { return op.WritePackQuantity(1, 2); }, 1, 0xE8, hex("02"));
    row(
        "WriteRecordTime 08:30 to 17:45 every 600 s",
        [](TDevOper &op) { return op.WriteRecordTime(1, 2, 8, 30, 17, 45, 600); }, 1, 0xE1, hex("02081E112D0258"));
    row(
        "WriteEnableFlags 0xA5",
        [](TDevOper &op) {
            quint8 f = 0;
            // The flags output does not matter here. Only the request is checked: pack byte 01,
            // then the flags A5.
            return op.WriteEnableFlags(1, 1, 0xA5, f);
        },
        1, 0xE2, hex("01A5"));
    row(
        "ReadCapacity",
        [](TDevOper &op) {
            qint32 a = 0, b = 0, c = 0;
            // The request carries only the pack number; the three outputs come from the answer and
            // are checked in readNumbers().
            return op.ReadCapacity(2, 2, a, b, c);
        },
        2, 0xE5, hex("02"));
    row(
        "WriteCapacity 5009, 100000, 9 mAh", [](TDevOper &op) { return op.WriteCapacity(1, 1, 5009, 100000, 9); }, 1,
        0xE6, hex("0101F427100000"));
    row(
        "WriteCapacity 700000 mAh keeps the low 16 bits of 70000",
        [](TDevOper &op) { return op.WriteCapacity(1, 1, 700000, 0, 655359); }, 1, 0xE6, hex("0111700000FFFF"));
    row(
        "WriteCycleCount 0x1234", [](TDevOper &op) { return op.WriteCycleCount(1, 2, 0x1234); }, 1, 0xE7,
        hex("021234"));
    row(
        "ReadBarCode",
        [](TDevOper &op) {
            QString c;
            return op.ReadBarCode(1, 2, c);
        },
        1, 0xE9, hex("02"));
    row(
        "WriteBarCode of 4 characters: 26 spaces first",
        [](TDevOper &op) { return op.WriteBarCode(1, 1, QStringLiteral("AB12")); }, 1, 0xEA,
        "\x01" + spaces(26) + "AB12");
    row(
        "WriteBarCode of an empty text: 30 spaces", [](TDevOper &op) { return op.WriteBarCode(1, 2, QString()); }, 1,
        0xEA, "\x02" + spaces(30));
    row(
        "WriteBarCode of 30 characters: unchanged",
        [](TDevOper &op) { return op.WriteBarCode(1, 1, QStringLiteral("123456789012345678901234567890")); }, 1, 0xEA,
        "\x01"
        "123456789012345678901234567890");
    row(
        "WriteBarCode of 35 characters: the first 30",
        [](TDevOper &op) { return op.WriteBarCode(1, 1, QStringLiteral("12345678901234567890123456789ABCDEF")); }, 1,
        0xEA,
        "\x01"
        "12345678901234567890123456789A");
    row(
        "WriteBarCode outside Latin-1: '?' per character",
        [](TDevOper &op) { return op.WriteBarCode(1, 1, QString::fromUtf8("Z\u00E9\u20AC\U0001F600")); }, 1, 0xEA,
        "\x01" + spaces(26) + "Z\xE9??");
    row(
        "ReadDischargeAccumulating",
        [](TDevOper &op) {
            Decimal4 c, e;
            // The request holds only the pack byte.
            return op.ReadDischargeAccumulating(1, 1, c, e);
        },
        1, 0xEB, hex("01"));
    row(
        "WriteDischargeAccumulating 12.34 Ah, 5.678 kWh",
        [](TDevOper &op) { return op.WriteDischargeAccumulating(1, 1, d(123400), d(56780)); }, 1, 0xEC,
        hex("01 0000007B 00000237"));
    row(
        "WriteDischargeAccumulating negative, truncated toward zero",
        [](TDevOper &op) { return op.WriteDischargeAccumulating(1, 2, d(-15500), d(-190)); }, 1, 0xEC,
        hex("02 FFFFFFF1 FFFFFFFF"));
    row(
        "WriteDischargeAccumulating beyond 32 bits is held at the end",
        [](TDevOper &op) {
            // 1e9 Ah is 1e10 steps, past the signed 32-bit range, so it is sent as 7FFFFFFF; the
            // negative total becomes 80000000.
            return op.WriteDischargeAccumulating(1, 1, Decimal4::FromInt(1000000000), Decimal4::FromInt(-1000000000));
        },
        1, 0xEC, hex("01 7FFFFFFF 80000000"));
}

void tst_ConfigCommands::requests()
{
    QFETCH(Command, command);
    QFETCH(quint8, address);
    QFETCH(quint8, cid2);
    QFETCH(QByteArray, info);
    // An answer with empty INFO still makes every command in the table report Success, so any
    // mismatch shows up in the request text alone.
    link.answerWith({});
    QCOMPARE(command(link.op), ResultCode::Success);
    // The text the fixture received from the command just run.
    QCOMPARE(link.lastRequest(), LinkFixture::requestText(address, cid2, info));
}

void tst_ConfigCommands::readDateTime()
{
    // The same bytes as the WriteDateTime request, so reading decodes the layout that writing
    // produces.
    link.answerWith(QByteArray::fromHex("07E60B0A080509"));
    // Starting values of 1 show that each field was written from the answer.
    RDeviceTime t{1, 1, 1, 1, 1, 1};
    QCOMPARE(link.op.ReadDateTime(1, t), ResultCode::Success);
    QCOMPARE(t, (RDeviceTime{2022, 11, 10, 8, 5, 9}));
}

void tst_ConfigCommands::readDevInfo_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint16>("version");
    QTest::addColumn<QString>("maker");

    const QByteArray version = QByteArray::fromHex("0123");
    // The answer layout is 10 name bytes, a 2-byte version and 20 maker bytes, 32 in all. Leading
    // blanks, the control bytes 01 and 1F before the maker, trailing blanks and zero bytes are all
    // removed at the ends.
    QTest::newRow("texts trimmed at both ends") << QByteArray("  BMS-16S\0\0", 10) + version
            + QByteArray("\x01\x1F"
                         "ACME Power \0\0\0\0\0\0\0",
                         20) << QStringLiteral("BMS-16S")
                                                << quint16(0x0123) << QStringLiteral("ACME Power");
    // leftJustified pads with blanks to 10 and 20 bytes. Bytes E9 and DF read as Latin-1 é and ß,
    // and blanks inside a text are kept.
    QTest::newRow("inner blanks kept, Latin-1 characters")
        << QByteArray("Pack \xE9t\xE9").leftJustified(10) + version + QByteArray("Gro\xDF & Co. KG").leftJustified(20)
        << QString::fromUtf8("Pack \u00E9t\u00E9") << quint16(0x0123) << QString::fromUtf8("Gro\u00DF & Co. KG");
    // Longer than the answer has room for: some other request's answer.
    const Outputs untouched;
    // 10 + 2 + 26 = 38 bytes, more than 32, so readDevInfo() expects FormatError and the outputs
    // keep their sentinels.
    QTest::newRow("longer answer: refused")
        << QByteArray("ABCDEFGHIJ") + version + QByteArray("abcdefghijklmnopqrstUVWXYZ") << untouched.name
        << untouched.version << untouched.maker;
    // 41 decoded bytes hold 31 INFO bytes: the last manufacturer character is
    // missing and is not taken from the checksum after it.
    QTest::newRow("31 INFO bytes: 19 manufacturer characters")
        << QByteArray("ABCDEFGHIJ") + version + QByteArray("abcdefghijklmnopqrs") << QStringLiteral("ABCDEFGHIJ")
        << quint16(0x0123) << QStringLiteral("abcdefghijklmnopqrs");
    // An all-blank name and an all-zero maker come out as empty strings, while the version is
    // still read.
    QTest::newRow("blank texts") << QByteArray(10, ' ') + version + QByteArray(20, '\0') << QString() << quint16(0x0123)
                                 << QString();
}

void tst_ConfigCommands::readDevInfo()
{
    QFETCH(QByteArray, info);
    QFETCH(QString, name);
    QFETCH(quint16, version);
    QFETCH(QString, maker);
    link.answerWith(info);
    Outputs out;
    // Only answers over 32 INFO bytes are refused; every shorter row here reads successfully.
    const quint8 expected = info.size() > 32 ? ResultCode::FormatError : ResultCode::Success;
    QCOMPARE(link.op.ReadDevInfo(1, out.name, out.version, out.maker), expected);
    QCOMPARE(out.name, name);
    QCOMPARE(out.version, version);
    QCOMPARE(out.maker, maker);
}

void tst_ConfigCommands::readBarCode_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QString>("code");
    // 23 blanks + 7 characters = 30; the leading blanks are dropped.
    QTest::newRow("right-aligned code loses its leading spaces")
        << "\x01" + spaces(23) + "CODE123" << QStringLiteral("CODE123");
    // The first byte is the pack number and is never part of the code.
    QTest::newRow("30 characters, pack byte not part of it") << QByteArray("\x01"
                                                                           "123456789012345678901234567890")
                                                             << QStringLiteral("123456789012345678901234567890");
    // "\x01SN-42" is 6 bytes, plus 25 zero bytes makes 31; the trailing zeros are dropped.
    QTest::newRow("left-aligned, zero-filled") << QByteArray("\x01"
                                                             "SN-42",
                                                             6)
            + QByteArray(25, '\0') << QStringLiteral("SN-42");
    // C4 and D6 read as Latin-1 Ä and Ö.
    QTest::newRow("Latin-1") << "\x01" + spaces(26) + "\xC4\xD6-1" << QString::fromUtf8("\u00C4\u00D6-1");
    // A record of the history, late: longer than a device code answer can be.
    QTest::newRow("longer answer: refused") << "\x00\x00\x01" + QByteArray(53, '7') << QStringLiteral("old");
}

void tst_ConfigCommands::readBarCode()
{
    QFETCH(QByteArray, info);
    QFETCH(QString, code);
    link.answerWith(info);
    QString read = QStringLiteral("old");
    // 31 bytes is the pack byte plus a 30-character field. Longer answers give FormatError and
    // leave "old" in place.
    QCOMPARE(link.op.ReadBarCode(1, 1, read), info.size() > 31 ? ResultCode::FormatError : ResultCode::Success);
    QCOMPARE(read, code);
}

void tst_ConfigCommands::readNumbers()
{
    Outputs out;
    // The single answer byte is the quantity.
    link.answerWith(QByteArray::fromHex("02"));
    QCOMPARE(link.op.ReadPackQuantity(1, out.quantity), ResultCode::Success);
    QCOMPARE(out.quantity, quint8(2));

    link.answerWith(QByteArray::fromHex("015A"));
    // The answer repeats the pack byte before the flags it reports, 5A, which need not equal the
    // FF sent.
    QCOMPARE(link.op.WriteEnableFlags(1, 1, 0xFF, out.flags), ResultCode::Success);
    QCOMPARE(out.flags, quint8(0x5A));

    // Position 0 repeats the pack number; capacities are in steps of 10 mAh.
    link.answerWith(QByteArray::fromHex("01 01F4 FFFF 0001"));
    // 01F4 = 500 gives 5000 mAh, FFFF = 65535 gives 655350 (the word is read unsigned), and 0001
    // gives 10.
    QCOMPARE(link.op.ReadCapacity(1, 1, out.design, out.full, out.remain), ResultCode::Success);
    QCOMPARE(out.design, 5000);
    QCOMPARE(out.full, 655350);
    QCOMPARE(out.remain, 10);

    // Signed totals in steps of 0.1 Ah and 0.01 kWh.
    link.answerWith(QByteArray::fromHex("01 000186A0 FFFFFF85"));
    // 186A0 is 100000 tenths of an Ah, that is 10000 Ah, held as d(100000000). FFFFFF85 is -123
    // hundredths, -1.23 kWh.
    QCOMPARE(link.op.ReadDischargeAccumulating(1, 1, out.capacity, out.energy), ResultCode::Success);
    QCOMPARE(out.capacity, d(100000000));
    QCOMPARE(out.energy, d(-12300));
    link.answerWith(QByteArray::fromHex("02 0000007B 00000237"));
    // The bytes of the WriteDischargeAccumulating request read back as 12.3 Ah and 5.67 kWh, the
    // truncated values, not the 12.34 and 5.678 that were written.
    QCOMPARE(link.op.ReadDischargeAccumulating(1, 2, out.capacity, out.energy), ResultCode::Success);
    QCOMPARE(out.capacity, d(123000));
    QCOMPARE(out.energy, d(56700));
}

void tst_ConfigCommands::shortAnswers()
{
    // A field is taken only when all its bytes came; cleared outputs stay 0.
    Outputs out;
    // Only the year and month arrive: 07E6 and 0B set 2022 and 11. The day onward keep 77, so
    // ReadDateTime does not clear its output.
    link.answerWith(QByteArray::fromHex("07E60B"));
    QCOMPARE(link.op.ReadDateTime(1, out.time), ResultCode::Success);
    QCOMPARE(out.time, (RDeviceTime{2022, 11, 77, 77, 77, 77}));

    // The last 00 is half a word, so full and remain stay at the zero they were cleared to.
    link.answerWith(QByteArray::fromHex("01 01F4 00"));
    QCOMPARE(link.op.ReadCapacity(1, 1, out.design, out.full, out.remain), ResultCode::Success);
    QCOMPARE(out.design, 5000);
    QCOMPARE(out.full, 0);
    QCOMPARE(out.remain, 0);

    // Only 2 of the 4 energy bytes arrive, so energy stays cleared.
    link.answerWith(QByteArray::fromHex("01 000186A0 0000"));
    QCOMPARE(link.op.ReadDischargeAccumulating(1, 1, out.capacity, out.energy), ResultCode::Success);
    QCOMPARE(out.capacity, d(100000000));
    QCOMPARE(out.energy, Decimal4());

    // The answer holds only the pack byte, so the flags stay cleared.
    link.answerWith(QByteArray::fromHex("01"));
    QCOMPARE(link.op.WriteEnableFlags(1, 1, 0xFF, out.flags), ResultCode::Success);
    QCOMPARE(out.flags, quint8(0));

    // Texts need 41 decoded bytes: one INFO byte fewer leaves them as they were.
    const Outputs before;
    // 10 + 2 + 17 + 1 = 30 INFO bytes, one short of 31. The read succeeds, yet the version keeps
    // its sentinel too, although its two bytes did arrive.
    link.answerWith(QByteArray("ABCDEFGHIJ\x01\x02"
                               "abcdefghijklmnopq",
                               29)
                    + "r");
    QCOMPARE(link.op.ReadDevInfo(1, out.name, out.version, out.maker), ResultCode::Success);
    QCOMPARE(out.name, before.name);
    QCOMPARE(out.version, before.version);
    QCOMPARE(out.maker, before.maker);
    // 1 + 29 = 30 bytes, one short of the pack byte plus 30 characters, so the code keeps its
    // earlier value.
    link.answerWith("\x01" + QByteArray(29, 'X'));
    QCOMPARE(link.op.ReadBarCode(1, 1, out.code), ResultCode::Success);
    QCOMPARE(out.code, before.code);
}

QList<quint8> tst_ConfigCommands::readAll(Outputs &out)
{
    // Each call gets whatever answer the caller set up, and the list keeps the result codes in
    // call order.
    return {link.op.ReadDateTime(1, out.time),
            link.op.ReadDevInfo(1, out.name, out.version, out.maker),
            link.op.ReadPackQuantity(1, out.quantity),
            link.op.WriteEnableFlags(1, 1, 0xFF, out.flags),
            link.op.ReadCapacity(1, 1, out.design, out.full, out.remain),
            link.op.ReadBarCode(1, 1, out.code),
            link.op.ReadDischargeAccumulating(1, 1, out.capacity, out.energy)};
}

void tst_ConfigCommands::failures_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: silence
    QTest::addColumn<quint8>("code");
    // Enough INFO for every read, so only the failure keeps the values out.
    const QByteArray info = "\x01" + QByteArray(40, '5');
    // The controller's RTN 04 comes back as the result code of every read.
    QTest::newRow("controller error 0x04") << FrameText::response(1, 0x04, info) << quint8(0x04);
    QTest::newRow("no response") << QByteArray() << ResultCode::NoResponse;
    // Position 20 lies inside the INFO digits. Replacing a '5' with '6' breaks the CHKSUM, and the
    // code reported is NoStartChar, the one for text that holds no frame.
    QTest::newRow("bad checksum") << FrameText::response(1, 0, info).replace(20, 1, "6") << ResultCode::NoStartChar;
    // Longer than any of these reads can answer: a late answer of some other
    // request (here a stored record's size) is refused, not read.
    QTest::newRow("another request's answer")
        << FrameText::response(1, 0, "\x00" + QByteArray(55, '5')) << ResultCode::FormatError;
}

void tst_ConfigCommands::failures()
{
    QFETCH(QByteArray, answer);
    QFETCH(quint8, code);
    link.answerText(answer);
    Outputs out;
    const QList<quint8> codes = readAll(out);
    // Every code in the list must equal the row's code.
    QCOMPARE(codes, QList<quint8>(codes.size(), code));
    // The outputs cleared before sending stay 0; the others keep their values.
    Outputs expected;
    // Only the flags, the three capacities and the two totals are cleared before sending. Time,
    // texts, version, quantity and code keep their sentinels, because a failed read never writes
    // them.
    expected.flags = 0;
    expected.design = expected.full = expected.remain = 0;
    expected.capacity = expected.energy = Decimal4();
    QVERIFY(out == expected);
}

void tst_ConfigCommands::twoThreads()
{
    // The polling thread and the window share the one link: commands from two
    // threads run one after the other, each getting its own answer.
    const QByteArray capacity = QByteArray::fromHex("01 01F4 03E8 0001");
    const QByteArray quantity = QByteArray::fromHex("02");
    // The fixture answers by CID2: 0xE5 (ReadCapacity) gets the capacity bytes, and anything else,
    // here ReadPackQuantity, gets the quantity byte. An answer handed to the wrong thread shows up
    // as a wrong value.
    link.answerBy([=](quint8 cid2) { return cid2 == 0xE5 ? capacity : quantity; });
    constexpr int Rounds = 300;
    // Atomic because both threads increment it.
    std::atomic<int> wrong{0};
    std::thread other([&] {
        for (int i = 0; i < Rounds; ++i) {
            qint32 a = 0, b = 0, c = 0;
            // 01F4, 03E8 and 0001 are 500, 1000 and 1 steps of 10 mAh: 5000, 10000 and 10.
            if (link.op.ReadCapacity(1, 1, a, b, c) != 0 || a != 5000 || b != 10000 || c != 10)
                ++wrong;
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        quint8 q = 0;
        if (link.op.ReadPackQuantity(1, q) != 0 || q != 2)
            ++wrong;
    }
    // Joined before the counter is read, so every round of the other thread is counted.
    other.join();
    QCOMPARE(wrong.load(), 0);
}

QTEST_GUILESS_MAIN(tst_ConfigCommands)
#include "tst_ConfigCommands.moc"
