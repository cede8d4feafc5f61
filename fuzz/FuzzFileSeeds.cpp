// Writes the seed corpora of the file and option fuzzers, each from what the
// program itself writes or is given:
//   DIR/log       real-time logs as poll --csv writes them (small and full-size packs)
//   DIR/settings  BMS.ini as the window's setting writers leave it (first byte 0),
//                 ports.ini with port numbers and extra devices (first byte 1)
//   DIR/password  password files as VCI_SavePwd writes them (first byte odd: saved again)
//   DIR/cli       command lines of velmora-cli, NUL-separated
//   DIR/mqtt      mqtt option lines, NUL-separated, the first a broker
//
// usage: velmora-fuzz-file-seeds DIR

#include "cli/CliCsvLog.h"
#include "model/Settings.h"
#include "platform/PasswordStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <initializer_list>

namespace {

// Counts the seeds saved so far, across every folder; it names each next file and is the total
// that main prints.
int written = 0;

bool save(const QString &folder, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    // Zero-padded to three digits: when written is 7 the file is seed-007. Because the counter is
    // shared, no two seeds of a run share a name, even in different folders.
    QFile f(QDir(folder).filePath(QStringLiteral("seed-%1").arg(written++, 3, 10, QLatin1Char('0'))));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

RPackAnalog sample(quint8 pack, int cells, int temperatures, int step)
{
    RPackAnalog r;
    r.PackNo = pack;
    // A fixed date keeps the seeds the same from run to run; step adds seconds, so each row has
    // its own time.
    r.UpdateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).addSecs(step);
    r.Voltage = Decimal4::FromScaled(52000 + step, 1, 1000);
    r.Current = Decimal4::FromScaled(-1500 + step * 7, 1, 100);
    r.SOC = quint8(80 - step);
    r.SOH = 99;
    // Step 0 gives 65535, the largest quint16, so the first row carries the edge value.
    r.CycleCount = quint16(65535 - step);
    r.RemainCapacity = Decimal4::FromScaled(8000 - step, 1, 100);
    r.FullCapacity = Decimal4::FromScaled(10000, 1, 100);
    r.OutsideVoltage = Decimal4::FromScaled(520 + step, 1, 10);
    r.PositiveInsulation = 2147483.5f;
    // Row 0 has a negative insulation of 0, and later rows grow by 1000 per step.
    r.NegativeInsulation = 1000.0f * float(step);
    for (int i = 0; i < cells; ++i)
        r.CellVoltage[size_t(i)] = quint16(3250 + (i * 7 + step) % 90);
    for (int i = 0; i < temperatures; ++i)
        r.Temperature[size_t(i)] = Decimal4::FromScaled(250 - i * 3 - step, 1, 10);
    return r;
}

bool writeLogs(const QString &dir, const QString &work)
{
    // Two logs: a small one (16 cells, 4 temperatures, 3 rows) and a large one (256 cells, 48
    // temperatures, 2 rows).
    for (const auto &[cells, temperatures, rows] : {std::tuple{16, 4, 3}, std::tuple{256, 48, 2}}) {
        const QString name = QDir(work).filePath(QStringLiteral("log-%1.csv").arg(cells));
        TCliCsvLog log(name);
        // A non-empty result from Open is treated as failure, and the whole seed run stops.
        if (!log.Open().isEmpty())
            return false;
        for (int step = 0; step < rows; ++step)
            log.Append(sample(quint8(1 + step % 2), cells, temperatures, step));
        if (!save(dir + QStringLiteral("/log"), fileBytes(name)))
            return false;
    }
    return true;
}

bool writeSettings(const QString &dir, const QString &work)
{
    const QString ini = QDir(work).filePath(QStringLiteral("BMS.ini"));
    RSettings settings;
    // Each value sits at an edge (Port 16, PackRead 255), and each key is saved on its own into
    // the same BMS.ini.
    settings.TextKind = 2;
    settings.PackCount = 2;
    settings.PackRead = 255;
    settings.Port = 16;
    settings.SpreadLimit = 150;
    for (const auto key : {RSettings::EKey::TextKind, RSettings::EKey::PackCount, RSettings::EKey::PackRead,
                           RSettings::EKey::Port, RSettings::EKey::SpreadLimit})
        settings.Save(ini, key);
    // The leading 0 byte tells the settings fuzzer that the rest is BMS.ini.
    if (!save(dir + QStringLiteral("/settings"), QByteArray(1, '\0') + fileBytes(ini)))
        return false;
    const QString ports = QDir(work).filePath(QStringLiteral("ports.ini"));
    {
        // The inner block ends this QSettings before the file is read, because QSettings writes to
        // disk when it is destroyed.
        QSettings store(ports, QSettings::IniFormat);
        store.setValue(QStringLiteral("Ports/1"), QStringLiteral("/dev/ttyUSB0"));
        store.setValue(QStringLiteral("Ports/3"), QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
        store.setValue(QStringLiteral("Extra/Devices"),
                       QStringList{QStringLiteral("/dev/pts/4"), QStringLiteral("/tmp/velmora-sim")});
    }
    // The leading 1 byte marks ports.ini.
    return save(dir + QStringLiteral("/settings"), QByteArray(1, '\1') + fileBytes(ports));
}

bool writePasswords(const QString &dir, const QString &work)
{
    // XDG_CONFIG_HOME points at the work folder before any save, and the saved file is then read
    // from PasswordStore::FilePath().
    qputenv("XDG_CONFIG_HOME", work.toLocal8Bit());
    for (const char *password : {"QT741852", "a longer one 20 chr.", "密码123456"}) {
        // The field starts zero-filled, so a shorter password is padded with NULs.
        char field[PasswordStore::FieldSize] = {};
        std::strncpy(field, password, sizeof field);
        if (VCI_SavePwd(field, 19) != VciStatus::Ok)
            return false;
        const QByteArray stored = fileBytes(PasswordStore::FilePath());
        // Each stored file is saved twice: once as written, and once behind a 1 byte so that the
        // password fuzzer also saves it again.
        if (!save(dir + QStringLiteral("/password"), stored) || !save(dir + QStringLiteral("/password"), '\1' + stored))
            return false;
    }
    return true;
}

// Joins the arguments with NUL between them; chop drops the last NUL, so {"ports"} gives just
// ports.
QByteArray line(std::initializer_list<const char *> args)
{
    QByteArray bytes;
    for (const char *a : args)
        bytes += QByteArray(a) + '\0';
    bytes.chop(1);
    return bytes;
}

bool writeCommandLines(const QString &dir)
{
    // One line for each command form, with options before and after the command word.
    for (const QByteArray &l : {
             line({"ports"}),
             line({"--port", "1", "poll"}),
             line({"--port", "/dev/ttyUSB0", "--address", "auto", "--packs", "4", "poll", "--count", "0", "--interval",
                   "500", "--csv", "log.csv", "--stats"}),
             line({"--port", "2", "--json", "--lang", "zh_TW", "--trace", "t.jsonl", "params", "save", "p.prt"}),
             line({"--port", "2", "params", "write", "p.prt", "--restore", "--yes"}),
             line({"--port", "1", "clock", "set", "2024-03-05", "14:07:09"}),
             line({"--port", "1", "clock", "set", "now"}),
             line({"--port", "1", "code", "set", "VM-2024-0001"}),
             line({"--port", "1", "capacity", "set", "100", "100", "50"}),
             line({"--port", "1", "cycles", "set", "65535"}),
             line({"--port", "1", "record-time", "set", "08:00", "18:30", "60"}),
             line({"--port", "1", "discharge", "set", "1234.5", "67.8"}),
             line({"--port", "1", "download", "alarms", "a.csv"}),
             line({"--port", "1", "delete", "data", "--yes"}),
             line(
                 {"--port", "1", "mqtt", "--broker", "[::1]:1883", "--name", "rack-1", "--qos", "0", "--queue", "100"}),
             line({"--help"}),
         }) {
        if (!save(dir + QStringLiteral("/cli"), l))
            return false;
    }
    return true;
}

bool writeMqttLines(const QString &dir)
{
    // The first part is the broker alone, which the mqtt fuzzer also gives to ParseBroker and
    // CleanName.
    for (const QByteArray &l : {
             line({"broker.local:8883", "--broker", "broker.local:8883", "--topic-prefix", "site/velmora", "--name",
                   "Rack 1"}),
             line({"[fe80::1]", "--broker", "[fe80::1]", "--qos", "1", "--queue", "5000"}),
             line({"127.0.0.1:1883", "--broker", "127.0.0.1:1883", "--username", "u", "--password-file", "/dev/null"}),
             line({"host", "--broker", "host", "--cafile", "/etc/ssl/certs/ca-certificates.crt"}),
         }) {
        if (!save(dir + QStringLiteral("/mqtt"), l))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Exit code 2 means wrong usage, and exit code 1 means a writer failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-fuzz-file-seeds DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // The work folder holds the files the writers make in between and is removed when main
    // returns.
    QTemporaryDir work;
    // The || chain stops at the first writer that fails, so any seeds written before it stay in
    // DIR.
    if (!work.isValid() || !writeLogs(dir, work.path()) || !writeSettings(dir, work.path())
        || !writePasswords(dir, work.path()) || !writeCommandLines(dir) || !writeMqttLines(dir)) {
        std::fprintf(stderr, "velmora-fuzz-file-seeds: cannot write the seeds in %s\n", argv[1]);
        return 1;
    }
    std::printf("%d seeds in %s\n", written, qPrintable(dir));
    return 0;
}
