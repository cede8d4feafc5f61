// Pacing of the simulator's answers: how closely the characters follow the
// 9600-baud schedule (10 bits a character after the turnaround), measured by
// a plain client on the pseudo-terminal and by the tool's own exchange.
// Prints figures; asserts nothing.

#include "SimBus.h"
#include "link/DevOper.h"
#include "sim/SimCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds the encoded request for command 0x42 to one address, with length 2, the address as its
// single byte, the checksum and the end mark; the first TxTextLen bytes of TxText are the text
// sent on the wire.
QByteArray analogRequest(quint8 address)
{
    TDevOper op;
    op.BeginFrame(address, Frame::Cid1, 0x42);
    op.PutLength(2);
    op.PutByte(address);
    op.PutWord(op.FrameChecksum());
    op.PutEnd();
    op.EncodeFrame();
    return QByteArray(op.TxText.data(), op.TxTextLen);
}

// When fewer than two characters arrive, only Chars is filled and every time stays zero.
struct RRun
{
    int Chars = 0;
    double FirstMs = 0;    // request written -> first character
    double TotalMs = 0;    // request written -> CR
    double IntervalUs = 0; // mean time between characters
    double MaxLagUs = 0;   // largest lag behind the ideal schedule, as the client read it
};

// One exchange with a raw client; every character is stamped when read.
RRun measure(const QString &device, const QByteArray &request, double charUs)
{
    // Raw mode keeps the terminal from translating or buffering the CR that ends the answer;
    // O_NONBLOCK lets read return only what is already there after poll.
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    std::vector<double> stamps;
    QElapsedTimer clock;
    clock.start();
    (void)::write(fd, request.constData(), size_t(request.size()));
    bool done = false;
    // Reads until a CR is seen or 10 s pass; each poll waits at most 50 ms, and a timeout just
    // loops again.
    while (!done && clock.elapsed() < 10000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Every character of one read shares the stamp of that read, so a batch read late shows up
        // as lag on its later characters.
        const double now = clock.nsecsElapsed() / 1e3;
        for (ssize_t i = 0; i < n; ++i) {
            stamps.push_back(now);
            done = done || buf[i] == '\r';
        }
    }
    ::close(fd);
    RRun r;
    r.Chars = int(stamps.size());
    if (stamps.size() < 2)
        return r;
    r.FirstMs = stamps.front() / 1e3;
    r.TotalMs = stamps.back() / 1e3;
    // Mean spacing is the span divided by the gaps: 100 characters spanning 99 ms give 1000 us.
    r.IntervalUs = (stamps.back() - stamps.front()) / double(stamps.size() - 1);
    // Character k is due k character times after the first one; with 1000 us characters, a tenth
    // character (k = 9) stamped 10 ms after the first lags by 1000 us.
    for (std::size_t k = 0; k < stamps.size(); ++k)
        r.MaxLagUs = std::max(r.MaxLagUs, stamps[k] - (stamps.front() + double(k) * charUs));
    return r;
}

void rawClientFigures(int cells, int temps, int runs)
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}};
    c.Packs[0].Cells = cells;
    c.Packs[0].Temperatures = temps;
    c.Hold = true;
    TSimEngine engine(c);
    TSimPtyServer server(engine); // paced, 5 ms turnaround
    if (!server.Start())
        return;
    const double charUs = server.CharTimeUs();
    std::printf("raw client, analog answer of %d cells / %d sensors (turnaround %d ms, character %.2f us)\n", cells,
                temps, server.TurnaroundMs(), charUs);
    std::printf("  %6s %10s %10s %10s %12s %12s %10s\n", "chars", "first ms", "total ms", "bound ms", "interval us",
                "deviation %", "late us");
    std::printf("  (late: the worst character behind its slot counted from the first one; it includes\n"
                "   stalls of this reading client, the total against the bound shows there is no drift)\n");
    for (int i = 0; i < runs; ++i) {
        const RRun r = measure(server.DevicePath(), analogRequest(1), charUs);
        // The bound in ms is the turnaround plus the wire time of all characters: 5 ms + 100 ×
        // 1000 us = 105 ms.
        const double bound = server.TurnaroundMs() + r.Chars * charUs / 1e3;
        // Deviation compares the measured spacing with the character time: 1050 us against 1000 us
        // prints 5.000.
        std::printf("  %6d %10.2f %10.2f %10.2f %12.2f %12.3f %10.0f\n", r.Chars, r.FirstMs, r.TotalMs, bound,
                    r.IntervalUs, 100.0 * (r.IntervalUs - charUs) / charUs, r.MaxLagUs);
    }
}

void toolExchangeFigures(int exchanges)
{
    TSimConfig c;
    c.Packs = {TSimPackConfig{1}};
    c.Hold = true;
    RSimServerOptions paced;
    SimBus bus(c, paced);
    if (!bus.Open())
        return;
    TDevOper &op = bus.Dev();
    double sum = 0, worst = 0;
    int chars = 0;
    for (int i = 0; i < exchanges; ++i) {
        QElapsedTimer t;
        t.start();
        // The timer starts before the lock is taken, so any wait for the lock counts in the
        // exchange time.
        const auto lock = op.LockCommand();
        if (op.RunCommand(1, 0x42, {1}, 2000) != 0)
            continue;
        const double ms = t.nsecsElapsed() / 1e6;
        // The bound uses the answer length of the last exchange that succeeded.
        chars = int(op.RxTextLen);
        sum += ms;
        worst = std::max(worst, ms);
    }
    const double bound = bus.Server().TurnaroundMs() + chars * bus.Server().CharTimeUs() / 1e3;
    std::printf("tool exchange (TDevOper over the serial layer), analog answer of %d characters, %d runs\n", chars,
                exchanges);
    std::printf("  mean %.2f ms, worst %.2f ms, wire-time bound %.2f ms, mean over bound %+.2f ms\n", sum / exchanges,
                worst, bound, sum / exchanges - bound);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A small pack and the largest one, the large one with fewer runs because each answer is far
    // longer on the wire.
    rawClientFigures(16, 4, 5);
    rawClientFigures(255, 48, 3);
    toolExchangeFigures(20);
    return 0;
}
