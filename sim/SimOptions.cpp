#include "sim/SimOptions.h"

#include "sim/SimFaults.h"

#include <QCommandLineParser>

namespace {

// A number in decimal or, with 0x, hexadecimal.
bool toInt(const QString &text, int &out)
{
    bool ok = false;
    out = text.trimmed().toInt(&ok, 0);
    return ok;
}

// Values of a per-pack option: one for every pack, or one per pack in --packs
// order. Empty when the option is not given.
bool perPack(const QCommandLineParser &p, const QString &name, int lo, int hi, std::size_t packs,
             std::vector<int> &values, QString &error)
{
    values.clear();
    if (!p.isSet(name))
        return true;
    const QStringList parts = p.value(name).split(',', Qt::SkipEmptyParts);
    if (parts.size() != 1 && parts.size() != qsizetype(packs)) {
        error = QStringLiteral("--%1 needs one value or one per pack").arg(name);
        return false;
    }
    for (std::size_t i = 0; i < packs; ++i) {
        int v = 0;
        if (!toInt(parts[parts.size() == 1 ? 0 : qsizetype(i)], v) || v < lo || v > hi) {
            error = QStringLiteral("--%1: values from %2 to %3").arg(name).arg(lo).arg(hi);
            return false;
        }
        values.push_back(v);
    }
    return true;
}

bool parseFault(const QString &text, TSimFaultConfig &faults, QString &error)
{
    const QStringList parts = text.split('=');
    double rate = 1.0;
    bool ok = true;
    if (parts.size() == 2)
        rate = parts[1].toDouble(&ok);
    if (parts.size() > 2 || !ok || rate < 0.0 || rate > 1.0) {
        error = QStringLiteral("--fault %1: write KIND or KIND=RATE with a rate from 0 to 1").arg(text);
        return false;
    }
    for (int i = 0; i < SimFaultCount; ++i)
        if (SimFaultName(TSimFault(i)) == parts[0]) {
            faults.Rates[std::size_t(i)] = rate;
            return true;
        }
    error = QStringLiteral("--fault: unknown kind %1").arg(parts[0]);
    return false;
}

QString faultNames()
{
    QStringList names;
    for (int i = 0; i < SimFaultCount; ++i)
        names << SimFaultName(TSimFault(i));
    return names.join(QStringLiteral(", "));
}

bool parsePacks(const QString &text, std::vector<TSimPackConfig> &packs, QString &error)
{
    packs.clear();
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        int address = 0;
        if (!toInt(part, address) || address < 1 || address > 254) {
            error = QStringLiteral("--packs: addresses from 1 to 254, separated by commas");
            return false;
        }
        TSimPackConfig pc;
        pc.Address = quint8(address);
        packs.push_back(pc);
    }
    if (packs.empty()) {
        error = QStringLiteral("--packs: at least one address");
        return false;
    }
    return true;
}

bool intOption(const QCommandLineParser &p, const QString &name, int lo, int hi, int &out, QString &error)
{
    if (!p.isSet(name))
        return true;
    if (!toInt(p.value(name), out) || out < lo || out > hi) {
        error = QStringLiteral("--%1: a number from %2 to %3").arg(name).arg(lo).arg(hi);
        return false;
    }
    return true;
}

void declareOptions(QCommandLineParser &p)
{
    p.setApplicationDescription(QStringLiteral(
        "Plays the battery pack controllers of one serial bus on a pseudo-terminal.\n"
        "Prints the device path on the first line of standard output and serves\n"
        "until interrupted (SIGINT or SIGTERM)."));
    const auto add = [&p](const QString &name, const QString &text, const QString &value = {}) {
        p.addOption(QCommandLineOption(name, text, value));
    };
    add("packs", "Bus addresses of the packs that answer (default 1,2).", "list");
    add("cells", "Cells per pack, 1-255: one value or one per pack (default 16).", "n[,n]");
    add("temps", "Temperature sensors per pack, 0-48 (default 4).", "n[,n]");
    add("layout", "Layout byte per pack: 5 gives 15 balance bytes, others 32 (default 2).", "n[,n]");
    add("frame-version", "VER byte of each pack's answers (default 0x21).", "n[,n]");
    add("capacity", "Design capacity in Ah per pack (default 100).", "n[,n]");
    add("soc", "State of charge at the start in % per pack (default 60).", "n[,n]");
    add("link", "Keep a symbolic link to the device at this path.", "path");
    add("fast", "Send answers in one piece instead of at the 9600-baud pace.");
    add("baud", "Line speed used for pacing (default 9600).", "rate");
    add("turnaround", "Milliseconds between a request and its answer (default 5).", "ms");
    add("fault", "Fault always (KIND) or at a rate 0-1 (KIND=RATE); repeatable. Kinds: "
                 + faultNames() + ".", "kind[=rate]");
    add("error-rtn", "RTN sent by the error-rtn fault (default 0x04).", "code");
    add("slow-ms", "Extra delay of the slow and the late fault in ms (default 300).", "ms");
    add("truncate-to", "Characters the truncated fault keeps (default two thirds of the answer).", "n");
    add("prefill-data", "Data records stored per pack at the start.", "n");
    add("prefill-alarms", "Alarm records stored per pack at the start.", "n");
    add("record-interval", "Data record interval in seconds until one is written (default 60, 0 off).", "s");
    add("time-scale", "Simulated seconds of the live values per real second (default 30).", "x");
    add("hold", "Keep the live values still.");
    add("start-time", "Controller clock at the start, yyyy-MM-dd hh:mm:ss (default now).", "time");
    add("seed", "Seed of the random generator (default 1).", "n");
    add("verbose", "Print every request and answer on standard error.");
}

bool applyPackOptions(const QCommandLineParser &p, TSimConfig &e, QString &error)
{
    if (p.isSet("packs") && !parsePacks(p.value("packs"), e.Packs, error))
        return false;
    const auto packOption = [&](const QString &name, int lo, int hi, auto apply) {
        std::vector<int> values;
        if (!perPack(p, name, lo, hi, e.Packs.size(), values, error))
            return false;
        for (std::size_t i = 0; i < values.size(); ++i)
            apply(e.Packs[i], values[i]);
        return true;
    };
    return packOption("cells", 1, Sim::MaxCells, [](TSimPackConfig &c, int v) { c.Cells = v; })
        && packOption("temps", 0, Sim::MaxTemperatures, [](TSimPackConfig &c, int v) { c.Temperatures = v; })
        && packOption("layout", 0, 255, [](TSimPackConfig &c, int v) { c.Layout = quint8(v); })
        && packOption("frame-version", 0, 255, [](TSimPackConfig &c, int v) { c.Version = quint8(v); })
        && packOption("capacity", 1, 655, [](TSimPackConfig &c, int v) { c.DesignCapacityAh = v; })
        && packOption("soc", 0, 100, [](TSimPackConfig &c, int v) { c.InitialSoc = v; });
}

bool applyFaultOptions(const QCommandLineParser &p, TSimFaultConfig &f, QString &error)
{
    for (const QString &text : p.values("fault"))
        if (!parseFault(text, f, error))
            return false;
    int rtn = f.ErrorRtn;
    if (!intOption(p, "error-rtn", 1, 255, rtn, error)
        || !intOption(p, "slow-ms", 0, 60000, f.SlowMs, error)
        || !intOption(p, "truncate-to", 0, 4000, f.TruncateTo, error))
        return false;
    f.ErrorRtn = quint8(rtn);
    return true;
}

bool applyModelOptions(const QCommandLineParser &p, TSimConfig &e, QString &error)
{
    int seed = int(e.Seed);
    if (!intOption(p, "prefill-data", 0, TSimHistory::DefaultCapacity, e.PrefillData, error)
        || !intOption(p, "prefill-alarms", 0, TSimHistory::DefaultCapacity, e.PrefillAlarms, error)
        || !intOption(p, "record-interval", 0, 65535, e.RecordIntervalS, error)
        || !intOption(p, "seed", 0, 2147483647, seed, error))
        return false;
    e.Seed = quint32(seed);
    if (p.isSet("time-scale")) {
        bool ok = false;
        e.TimeScale = p.value("time-scale").toDouble(&ok);
        if (!ok || e.TimeScale < 0 || e.TimeScale > 3600) {
            error = QStringLiteral("--time-scale: a number from 0 to 3600");
            return false;
        }
    }
    if (p.isSet("start-time")) {
        e.StartTime = QDateTime::fromString(p.value("start-time"), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!e.StartTime.isValid()) {
            error = QStringLiteral("--start-time: write yyyy-MM-dd hh:mm:ss");
            return false;
        }
    }
    e.Hold = p.isSet("hold");
    return true;
}

bool applyServerOptions(const QCommandLineParser &p, RSimServerOptions &s, QString &error)
{
    if (!intOption(p, "turnaround", 0, 10000, s.TurnaroundMs, error)
        || !intOption(p, "baud", 50, 4000000, s.Baud, error))
        return false;
    s.Pacing = !p.isSet("fast");
    s.LinkPath = p.value("link");
    return true;
}

} // namespace

namespace SimOptions {

bool Parse(const QStringList &arguments, RSimOptions &o, QString &message, QString &error)
{
    QCommandLineParser p;
    const QCommandLineOption help = p.addHelpOption();
    declareOptions(p);
    if (!p.parse(arguments)) {
        error = p.errorText();
        return false;
    }
    if (p.isSet(help)) {
        message = p.helpText();
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first());
        return false;
    }
    if (!applyPackOptions(p, o.Engine, error) || !applyFaultOptions(p, o.Engine.Faults, error)
        || !applyModelOptions(p, o.Engine, error) || !applyServerOptions(p, o.Server, error))
        return false;
    o.Verbose = p.isSet("verbose");
    return true;
}

} // namespace SimOptions
