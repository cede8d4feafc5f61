// Copying UTF-8 texts into fixed buffers: a text that does not fit is cut
// before the first character that would not fit whole.

#include "platform/TextsBuffer.h"

#include <QtTest>

#include <array>

class tst_TextsBuffer : public QObject
{
    Q_OBJECT

private slots:
    void copyCutsOnCharacterBoundaries_data();
    void copyCutsOnCharacterBoundaries();
    void nothingWrittenWithoutRoom();
};

void tst_TextsBuffer::copyCutsOnCharacterBoundaries_data()
{
    // A unit buffer has 10 bytes: 9 text bytes and the NUL. "℃" is 3 bytes,
    // "Ω" 2, "😀" 4.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QByteArray>("copied");
    QTest::newRow("fits") << QByteArray("mAh") << 10 << QByteArray("mAh");
    QTest::newRow("exactly 9 bytes") << QByteArray("℃℃℃") << 10 << QByteArray("℃℃℃");
    QTest::newRow("fourth of 3-byte cut") << QByteArray("℃℃℃℃") << 10 << QByteArray("℃℃℃");
    QTest::newRow("cut inside 3rd byte") << QByteArray("ab℃℃℃") << 10 << QByteArray("ab℃℃");
    QTest::newRow("cut after 1st byte") << QByteArray("abcdefgh℃") << 10 << QByteArray("abcdefgh");
    QTest::newRow("2-byte cut") << QByteArray("abcdefghΩ") << 10 << QByteArray("abcdefgh");
    QTest::newRow("4-byte exact") << QByteArray("a😀😀") << 10 << QByteArray("a😀😀");
    QTest::newRow("4-byte cut") << QByteArray("ab😀😀") << 10 << QByteArray("ab😀");
    QTest::newRow("ascii cut") << QByteArray("0123456789") << 10 << QByteArray("012345678");
    QTest::newRow("text ends in half a character") << QByteArray("ab\xE2\x84") << 10 << QByteArray("ab");
    QTest::newRow("empty") << QByteArray() << 10 << QByteArray();
    QTest::newRow("only NUL room") << QByteArray("℃") << 1 << QByteArray();
    QTest::newRow("no whole char fits") << QByteArray("℃") << 3 << QByteArray();
    // A language buffer has 200 bytes: 66 three-byte characters fit, the 67th does not.
    QTest::newRow("long language text") << QByteArray("温").repeated(100) << 200 << QByteArray("温").repeated(66);
    QTest::newRow("199 bytes fit") << QByteArray("a").append(QByteArray("温").repeated(66)) << 200
                                   << QByteArray("a").append(QByteArray("温").repeated(66));
}

void tst_TextsBuffer::copyCutsOnCharacterBoundaries()
{
    QFETCH(QByteArray, text);
    QFETCH(int, bufferSize);
    QFETCH(QByteArray, copied);
    // Guard bytes around the buffer show any write outside it.
    std::array<char, 260> memory;
    memory.fill('#');
    char *buffer = memory.data() + 8;
    const qsizetype n = TextsBuffer::CopyUtf8(text, buffer, bufferSize);
    QCOMPARE(n, copied.size());
    QCOMPARE(QByteArray(buffer), copied);
    QVERIFY(n < bufferSize);
    QVERIFY(std::all_of(memory.begin(), memory.begin() + 8, [](char c) { return c == '#'; }));
    QVERIFY(std::all_of(buffer + bufferSize, memory.end(), [](char c) { return c == '#'; }));
    QVERIFY(QString::fromUtf8(buffer).toUtf8() == copied); // still valid UTF-8
}

void tst_TextsBuffer::nothingWrittenWithoutRoom()
{
    std::array<char, 4> buffer{'x', 'x', 'x', 'x'};
    QCOMPARE(TextsBuffer::CopyUtf8("abc", buffer.data(), 0), 0);
    QCOMPARE(buffer[0], 'x');
    QCOMPARE(TextsBuffer::CopyUtf8("abc", nullptr, 10), 0);
}

QTEST_GUILESS_MAIN(tst_TextsBuffer)
#include "tst_TextsBuffer.moc"
