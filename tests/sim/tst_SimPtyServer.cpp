// The pseudo-terminal server: it lets a client that died open the device
// again, does not spin while idle, paces its answers, sends the echo first,
// drops an answer the tool no longer waits for, and keeps its link.

#include "SimTestWire.h"
#include "sim/SimPtyServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

TSimConfig onePack(int cells = 16, int temps = 4)
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}};
    c.Packs[0].Cells = cells;
    c.Packs[0].Temperatures = temps;
    c.Hold = true;
    return c;
}

RSimServerOptions fast()
{
    RSimServerOptions o;
    o.Pacing = false;
    o.TurnaroundMs = 0;
    return o;
}

// A plain client on the device: raw, non-blocking.
class RawClient
{
public:
    explicit RawClient(const QString &path)
    {
        Fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (Fd >= 0) {
            termios t{};
            tcgetattr(Fd, &t);
            cfmakeraw(&t);
            tcsetattr(Fd, TCSANOW, &t);
        }
    }
    ~RawClient()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    bool IsOpen() const { return Fd >= 0; }
    int Handle() const { return Fd; }
    void Write(const QByteArray &bytes)
    {
        QCOMPARE(::write(Fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }

    // Reads until `crs` carriage returns have arrived or timeoutMs passed.
    QByteArray ReadFrames(int crs, int timeoutMs)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.count('\r') < crs && t.elapsed() < timeoutMs) {
            pollfd p{Fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(Fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
        return got;
    }

private:
    int Fd = -1;
};

qint64 processCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

} // namespace

class TestSimPtyServer : public QObject
{
    Q_OBJECT

private slots:
    void exclusiveFlagIsClearedForTheNextClient();
    void idleServerDoesNotSpin();
    void pacedAnswerTakesAtLeastItsWireTime();
    void echoComesBeforeTheAnswer();
    void newRequestDropsAPendingAnswer();
    void linkIsKeptWhileServing();
    void linkNeverReplacesAFile();
};

void TestSimPtyServer::exclusiveFlagIsClearedForTheNextClient()
{
    TSimEngine engine(onePack());
    TSimPtyServer server(engine, fast());
    QVERIFY(server.Start());
    {
        // A client that sets exclusive use (as serial libraries do) and then
        // dies without clearing it.
        RawClient client(server.DevicePath());
        QVERIFY(client.IsOpen());
        // The server may clear the flag at once, so reading it back here
        // would race with the server's loop; only the next client's view
        // below is what this test is about.
        QCOMPARE(::ioctl(client.Handle(), TIOCEXCL), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 RawClient next(server.DevicePath());
                                 int excl = 1;
                                 return next.IsOpen() && ::ioctl(next.Handle(), TIOCGEXCL, &excl) == 0 && excl == 0;
                             }()),
                             5000);
    // And the next client is served.
    RawClient next(server.DevicePath());
    next.Write(RequestText(1, 0x4D));
    QCOMPARE(ReadAnswer(next.ReadFrames(1, 5000), 1).Code, quint8(0));
}

void TestSimPtyServer::idleServerDoesNotSpin()
{
    TSimEngine engine(onePack());
    TSimPtyServer server(engine, fast());
    QVERIFY(server.Start());
    const auto idleCpuMs = [] {
        const qint64 before = processCpuUs();
        QThread::msleep(1000);
        return (processCpuUs() - before) / 1000;
    };
    const qint64 noClient = idleCpuMs();
    {
        RawClient client(server.DevicePath());
    } // a client comes and goes
    const qint64 afterClient = idleCpuMs();
    QVERIFY2(noClient < 150 && afterClient < 150,
             qPrintable(QStringLiteral("%1 ms, %2 ms of CPU in one idle second").arg(noClient).arg(afterClient)));
}

void TestSimPtyServer::pacedAnswerTakesAtLeastItsWireTime()
{
    TSimEngine engine(onePack(255, 48));
    RSimServerOptions o;
    o.TurnaroundMs = 5;
    TSimPtyServer server(engine, o);
    QVERIFY(server.Start());
    QVERIFY(qAbs(server.CharTimeUs() - 1041.67) < 0.01);
    RawClient client(server.DevicePath());
    QElapsedTimer t;
    t.start();
    client.Write(RequestText(1, 0x42, Bytes({1})));
    const QByteArray answer = client.ReadFrames(1, 5000);
    const double elapsedMs = t.nsecsElapsed() / 1e6;
    QCOMPARE(ReadAnswer(answer, 1).Code, quint8(0));
    QCOMPARE(answer.size(), 18 + 2 * 664);
    // Characters go out no faster than the line allows (a lower bound only:
    // a stalled machine may take longer, the benchmark reports the figures).
    const double wireMs = server.TurnaroundMs() + answer.size() * server.CharTimeUs() / 1000.0;
    QVERIFY2(elapsedMs >= 0.99 * wireMs, qPrintable(QStringLiteral("%1 ms < %2 ms").arg(elapsedMs).arg(wireMs)));
}

void TestSimPtyServer::echoComesBeforeTheAnswer()
{
    TSimEngine engine(onePack());
    TSimPtyServer server(engine, fast());
    QVERIFY(server.Start());
    engine.QueueFault(TSimFault::Echo);
    RawClient client(server.DevicePath());
    const QByteArray request = RequestText(1, 0x4D);
    client.Write(request);
    const QByteArray got = client.ReadFrames(2, 5000);
    QVERIFY(got.startsWith(request));
    QCOMPARE(ReadAnswer(got.mid(request.size()), 1).Code, quint8(0));
    QCOMPARE(got.size(), request.size() + 32);
}

void TestSimPtyServer::newRequestDropsAPendingAnswer()
{
    TSimEngine engine(onePack());
    TSimPtyServer server(engine, fast());
    QVERIFY(server.Start());
    engine.SetSlowMs(1500);
    engine.QueueFault(TSimFault::Slow);
    RawClient client(server.DevicePath());
    client.Write(RequestText(1, 0x4D));
    QThread::msleep(50);
    client.Write(RequestText(1, 0x90)); // the tool gave up and asks again
    const QByteArray got = client.ReadFrames(2, 3000);
    // Only the second request is answered (pack quantity: one INFO byte).
    QCOMPARE(got.count('\r'), 1);
    QCOMPARE(got.size(), 20);
    QCOMPARE(server.AnswersAbandoned(), 1);
    QCOMPARE(server.AnswersSent(), 1);
}

void TestSimPtyServer::linkIsKeptWhileServing()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("bus"));
    // A stale link of an earlier run is replaced.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), link));
    TSimEngine engine(onePack());
    RSimServerOptions o = fast();
    o.LinkPath = link;
    TSimPtyServer server(engine, o);
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    QCOMPARE(QFileInfo(link).symLinkTarget(), server.DevicePath());
    RawClient client(link);
    client.Write(RequestText(1, 0x4D));
    QCOMPARE(ReadAnswer(client.ReadFrames(1, 5000), 1).Code, quint8(0));
    server.Stop();
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimPtyServer::linkNeverReplacesAFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    TSimEngine engine(onePack());
    RSimServerOptions o = fast();
    o.LinkPath = path;
    TSimPtyServer server(engine, o);
    QString error;
    QVERIFY(!server.Start(&error));
    QVERIFY(error.contains(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

QTEST_GUILESS_MAIN(TestSimPtyServer)
#include "tst_SimPtyServer.moc"
