// Window-thread cost of one live update and the memory of a running window.
//
// 1. The main window polls the pack simulator (255 cells, 48 sensors, two
//    packs, answers unpaced) for a few seconds; the peak resident memory of
//    the process (VmHWM) is printed before and after.
// 2. With the port closed, a 256-cell record is stored in the model and
//    ShowAnalog is timed on the window thread: the call alone (what the
//    polling thread waits for), the call with the paint of the grid areas it
//    changed, and for scale the call with the whole window repainted.
//    Goal: under 2 ms.
//
// Runs with the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "app/Main.h"
#include "model/DevInfo.h"
#include "model/Session.h"
#include "model/Delay.h"
#include "sim/SimEngine.h"
#include "sim/SimPtyServer.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray statusLine(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "n/a";
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed();
    return "n/a";
}

RPackAnalog fullPack()
{
    RPackAnalog a = TDevInfo::ClearAnalog(1);
    for (int i = 0; i < MaxCells; ++i) {
        a.CellVoltage[i] = quint16(3250 + (i * 37) % 97);
        a.CellBalance[i] = quint8(i % 5 == 0);
    }
    for (int i = 0; i < MaxTemperatures; ++i)
        a.Temperature[i] = Decimal4::FromInt(20 + i % 9);
    a.Voltage = Decimal4::FromScaled(8320, 100, 1000);
    a.Current = Decimal4::FromScaled(-125, 100, 1000);
    a.SOC = 76;
    a.SOH = 97;
    return a;
}

struct Timing
{
    double MedianUs;
    double MaxUs;
};

template <typename Fn>
Timing measure(int rounds, Fn fn)
{
    std::vector<double> us;
    us.reserve(size_t(rounds));
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        fn();
        us.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home, config;
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    SetMessageBoxHook([](QMessageBox::Icon, const QString &, bool) { return int(QMessageBox::Ok); });
    std::printf("VmHWM before the window:  %s\n", statusLine("VmHWM:").constData());

    TSimConfig sim;
    sim.Packs = {TSimPackConfig{1}, TSimPackConfig{2}};
    for (TSimPackConfig &p : sim.Packs) {
        p.Cells = 255;
        p.Temperatures = 48;
    }
    RSimServerOptions fast;
    fast.Pacing = false;
    fast.TurnaroundMs = 0;
    TSimEngine engine(sim);
    TSimPtyServer server(engine, fast);
    if (!server.Start()) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    qputenv("VELMORA_PORTS", server.DevicePath().toLocal8Bit());
    {
        QSettings ini(home.filePath(QStringLiteral("BMS.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("BMS/PackCount"), 2);
        ini.setValue(QStringLiteral("BMS/PackRead"), 255);
    }

    TSession session;
    TMainForm form(session);
    form.show();
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 5000)
        Delay(50);
    std::printf("polled for 5 s (Auto, 2 x 255 cells): %d requests answered\n", server.AnswersSent());
    std::printf("VmHWM with the window running: %s\n", statusLine("VmHWM:").constData());

    form.BtnComClick(); // close the port: the polling thread ends
    while (form.PollingRunning())
        Delay(20);
    session.DevInfo->StoreAnalog(fullPack());
    session.SelectedPack = 1;
    session.ActivePage = EMainTab::LiveMonitor;
    QCoreApplication::processEvents();

    constexpr int Rounds = 300;
    const Timing call = measure(Rounds, [&] { form.ShowAnalog(); });
    // What the window does after the update: paint the grid areas that changed.
    const Timing changed = measure(Rounds, [&] {
        form.ShowAnalog();
        QCoreApplication::processEvents();
    });
    // For scale: the whole 1200 x 700 window painted afresh.
    const Timing whole = measure(Rounds, [&] {
        form.ShowAnalog();
        form.repaint();
    });
    std::printf("ShowAnalog, 256 cells, window thread (median / max of %d):\n", Rounds);
    std::printf("  update (what the polling thread waits for): %8.1f us / %8.1f us\n", call.MedianUs, call.MaxUs);
    std::printf("  update + paint of the changed grids:        %8.1f us / %8.1f us\n", changed.MedianUs, changed.MaxUs);
    std::printf("  update + whole window repainted:            %8.1f us / %8.1f us\n", whole.MedianUs, whole.MaxUs);
    std::printf("goal: under 2000 us per update\n");
    server.Stop();
    return 0;
}
