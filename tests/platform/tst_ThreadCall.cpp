// Calls handed to another thread's queue run there, in order, and a caller
// never waits forever on a queue that is gone.

#include "platform/ThreadCall.h"

#include <QtTest>
#include <atomic>
#include <thread>

class tst_ThreadCall : public QObject
{
    Q_OBJECT

private slots:
    void runsOnTheQueuesThreadInOrder();
    void runsAtOnceOnItsOwnThread();
    void destroyedQueueReleasesCallers();
};

void tst_ThreadCall::runsOnTheQueuesThreadInOrder()
{
    TThreadCallQueue queue;
    const auto handle = queue.GetHandle();
    QList<int> order;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        for (int i = 0; i < 3; ++i)
            QVERIFY(handle.Call([&, i] {
                QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
                order.append(i);
            }));
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    caller.join();
    QCOMPARE(order, (QList<int>{0, 1, 2}));
}

void tst_ThreadCall::runsAtOnceOnItsOwnThread()
{
    TThreadCallQueue queue;
    bool ran = false;
    QVERIFY(queue.Call([&] { ran = true; }));
    QVERIFY(ran);
}

void tst_ThreadCall::destroyedQueueReleasesCallers()
{
    auto queue = std::make_unique<TThreadCallQueue>();
    const auto handle = queue->GetHandle();
    std::atomic<int> result{-1};
    std::thread caller([&] { result = handle.Call([] {}) ? 1 : 0; });
    // The caller is waiting (the window thread has not drained yet); drop the queue.
    QTest::qSleep(50);
    queue.reset();
    caller.join();
    QCOMPARE(result.load(), 0); // the events were never processed: the call did not run
    QVERIFY(!handle.Call([] { QFAIL("ran after the queue was destroyed"); }));
}

QTEST_GUILESS_MAIN(tst_ThreadCall)
#include "tst_ThreadCall.moc"
