// The bounded sample queue of the mqtt mode: order kept, the oldest samples
// dropped first when it is full, drops counted, held bytes tracked.

#include "cli/MqttOutbox.h"

#include <QtTest>

class tst_MqttOutbox : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheNewest_data();
    void keepsTheNewest();
};

void tst_MqttOutbox::keepsTheNewest_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("pushed");
    QTest::addColumn<int>("firstKept");
    QTest::addColumn<int>("dropped");
    QTest::newRow("room left") << 5 << 3 << 1 << 0;
    QTest::newRow("exactly full") << 5 << 5 << 1 << 0;
    QTest::newRow("one over") << 5 << 6 << 2 << 1;
    // Limit 3 with 100 pushed keeps 98, 99 and 100: 97 are dropped and the first kept is 98.
    QTest::newRow("far over") << 3 << 100 << 98 << 97;
    QTest::newRow("limit 1") << 1 << 4 << 4 << 3;
    // A limit of 0 acts as 1: of two pushes the first is dropped.
    QTest::newRow("limit 0 taken as 1") << 0 << 2 << 2 << 1;
}

void tst_MqttOutbox::keepsTheNewest()
{
    QFETCH(int, limit);
    QFETCH(int, pushed);
    QFETCH(int, firstKept);
    QFETCH(int, dropped);
    TMqttOutbox box{std::size_t(limit)};
    int reported = 0;
    for (int i = 1; i <= pushed; ++i)
        reported += box.Push({"t/" + QByteArray::number(i), QByteArray(10, 'x')}) ? 1 : 0;
    QCOMPARE(int(box.Dropped()), dropped);
    QCOMPARE(reported, dropped);
    QCOMPARE(int(box.Size()), pushed - dropped);
    std::size_t bytes = 0;
    // Entries leave in the order they were pushed, starting at firstKept.
    for (int expected = firstKept; !box.Empty(); ++expected) {
        QCOMPARE(box.Front().Topic, "t/" + QByteArray::number(expected));
        bytes = box.TextBytes();
        box.PopFront();
        // Each entry counts its topic plus its payload: "t/" is 2 bytes, then the digits, then 10
        // payload bytes, so sample 98 takes 2 + 2 + 10 = 14.
        QCOMPARE(box.TextBytes(), bytes - std::size_t(2 + QByteArray::number(expected).size() + 10));
    }
    // Once drained the count is back to zero, so Push and PopFront keep it in step.
    QCOMPARE(box.TextBytes(), std::size_t(0));
}

QTEST_GUILESS_MAIN(tst_MqttOutbox)
#include "tst_MqttOutbox.moc"
