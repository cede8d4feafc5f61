// Round trip of one exchange through the serial layer over a pseudo-terminal
// whose responder answers after a fixed delay. Prints the ratio of the
// measured time to that delay: close to 1 means the layer adds no waiting.

#include "FrameText.h"
#include "PtyResponder.h"
#include "link/DevOper.h"
#include "core/UPSDef.h"
#include "platform/SerialPorts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    PtyResponder responder;
    const QByteArray answer = FrameText::response(1, 0, QByteArray(60, '\x11'));
    responder.setHandler([&](const QByteArray &) { return answer; });
    TDevOper op;
    const quint8 port = COM_AddDevice(responder.devicePath());
    op.InitSerial(port);
    if (!op.OpenSerial(port)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(responder.devicePath()));
        return 1;
    }
    op.SetPortNumber(port);

    std::printf("%-10s %-8s %-12s %-12s %s\n", "delay_ms", "runs", "median_ms", "max_ms", "ratio(median/delay)");
    for (int delay : {20, 50, 100, 200}) {
        responder.setDelayMs(delay);
        std::vector<double> times;
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer clock;
            clock.start();
            const auto lock = op.LockCommand();
            const quint8 code = op.RunCommand(1, 0x42, {0x01}, 2000);
            times.push_back(clock.nsecsElapsed() / 1e6);
            if (code != 0) {
                std::fprintf(stderr, "exchange failed with code %u\n", code);
                return 1;
            }
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("%-10d %-8zu %-12.2f %-12.2f %.3f\n", delay, times.size(), median, times.back(), median / delay);
    }
    op.CloseSerial(port);
    return 0;
}
