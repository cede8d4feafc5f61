/*
 * Turns the simulator's arguments into an RSimOptions. Parse declares every option, handles help,
 * version and stray positional arguments, and then runs the appliers in a fixed order. Packs come
 * first because per-pack values, --alarm and @ADDRESS faults find packs by address in
 * Engine.Packs. TCP comes last because it copies the server turnaround. Each step stops at the
 * first bad value and fills error. Numeric options that were not given leave the value already in
 * the structures untouched.
 */
#include "sim/SimOptions.h"

#include "platform/ProgramVersion.h"
#include "sim/SimAlarms.h"
#include "sim/SimFaults.h"

#include <QCommandLineParser>

#include <functional>

namespace {

// Flag that --alarm holds on when no code is given: cell over-voltage alarm.
constexpr int DefaultAlarmCode = 1;

// A number in decimal or, with 0x, hexadecimal.
bool toInt(const QString &text, int &out)
{
    // With base 0, Qt follows the C convention, so "0x1F" reads as 31 and a leading zero may read
    // as octal. Surrounding spaces are trimmed away first.
    bool ok = false;
    out = text.trimmed().toInt(&ok, 0);
    return ok;
}

bool fail(QString &error, const QString &text)
{
    error = text;
    return false;
}

// Linear search by address. The returned pointer points into the vector, so it is only usable
// while packs is not resized.
TSimPackConfig *packAt(std::vector<TSimPackConfig> &packs, int address)
{
    for (TSimPackConfig &pc : packs)
        if (pc.Address == address)
            return &pc;
    return nullptr;
}

using TPackSetter = std::function<void(TSimPackConfig &, int)>;

// A per-pack option: one plain value for every pack or one per pack in
// --packs order, and ADDRESS:VALUE entries for single packs, which win.
bool perPack(const QCommandLineParser &p, const QString &name, int lo, int hi, std::vector<TSimPackConfig> &packs,
             const TPackSetter &set, QString &error)
{
    // An absent option leaves every pack's current value as it is.
    if (!p.isSet(name))
        return true;
    const QString range = QStringLiteral("--%1: values from %2 to %3").arg(name).arg(lo).arg(hi);
    std::vector<int> plain;
    std::vector<std::pair<TSimPackConfig *, int>> single;
    // Empty parts are skipped, so "16,,5:24" reads the same as "16,5:24".
    for (const QString &part : p.value(name).split(',', Qt::SkipEmptyParts)) {
        const QStringList pair = part.split(':');
        int value = 0, address = 0;
        // A malformed address or more than one colon gives a format error. A bad or out-of-range
        // value gives the range error instead.
        if (pair.size() > 2 || (pair.size() == 2 && !toInt(pair[0], address)))
            return fail(error, QStringLiteral("--%1: write VALUE or ADDRESS:VALUE").arg(name));
        if (!toInt(pair.last(), value) || value < lo || value > hi)
            return fail(error, range);
        if (pair.size() == 1) {
            plain.push_back(value);
        } else if (TSimPackConfig *pc = packAt(packs, address)) {
            single.emplace_back(pc, value);
        } else {
            return fail(error, QStringLiteral("--%1: no pack at address %2").arg(name).arg(address));
        }
    }
    // With three packs, "16" sets all of them and "16,20,24" sets them by position in --packs
    // order, but "16,24" is rejected.
    if (plain.size() > 1 && plain.size() != packs.size())
        return fail(error, QStringLiteral("--%1 needs one value or one per pack").arg(name));
    // Plain values are applied before ADDRESS:VALUE entries, so "5:24,16" still gives pack 5 24
    // cells. When the same address appears twice, its later entry wins.
    for (std::size_t i = 0; i < packs.size() && !plain.empty(); ++i)
        set(packs[i], plain[plain.size() == 1 ? 0 : i]);
    for (const auto &[pc, value] : single)
        set(*pc, value);
    return true;
}

// KIND, KIND=RATE, and either with @ADDRESS[,ADDRESS...] for single packs.
bool parseFault(const QString &text, TSimConfig &e, QString &error)
{
    // "no-answer=0.5@9,10" splits into at = ["no-answer=0.5", "9,10"] and parts = ["no-answer",
    // "0.5"].
    const QStringList at = text.split('@');
    const QStringList parts = at[0].split('=');
    // Without "=RATE" the fault applies to every request.
    double rate = 1.0;
    bool ok = true;
    if (parts.size() == 2)
        rate = parts[1].toDouble(&ok);
    if (at.size() > 2 || parts.size() > 2 || !ok || rate < 0.0 || rate > 1.0)
        return fail(error,
                    QStringLiteral("--fault %1: write KIND or KIND=RATE with a rate from 0 to 1, "
                                   "then @ADDRESS for single packs")
                        .arg(text));
    int kind = 0;
    // The kind is found by an exact, case-sensitive match against the names in enum order; running
    // off the end means the name is unknown.
    while (kind < SimFaultCount && SimFaultName(TSimFault(kind)) != parts[0])
        ++kind;
    if (kind == SimFaultCount)
        return fail(error, QStringLiteral("--fault: unknown kind %1").arg(parts[0]));
    // Without @ the rate goes into the shared Faults.Rates. With @ it goes only into the listed
    // packs' FaultRates. Repeating a kind overwrites the earlier rate.
    if (at.size() == 1) {
        e.Faults.Rates[std::size_t(kind)] = rate;
        return true;
    }
    for (const QString &a : at[1].split(',', Qt::SkipEmptyParts)) {
        int address = 0;
        TSimPackConfig *pc = toInt(a, address) ? packAt(e.Packs, address) : nullptr;
        if (!pc)
            return fail(error, QStringLiteral("--fault %1: no pack at address %2").arg(text, a));
        pc->FaultRates[std::size_t(kind)] = rate;
    }
    return true;
}

// CID2:NTH:MS, the command code in hex with or without 0x: the NTH answer
// to that command goes out MS milliseconds late.
bool parseLateAnswer(const QString &text, TSimConfig &e, QString &error)
{
    const QStringList parts = text.split(':');
    bool ok = parts.size() == 3;
    RSimLateAnswer late;
    if (ok) {
        QString cid = parts[0];
        if (cid.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            cid = cid.mid(2);
        // The code is read as hex, with any 0x prefix already stripped. Cid2 is set before the
        // range check, but late is only stored when every check passes.
        const uint code = cid.toUInt(&ok, 16);
        late.Cid2 = quint8(code);
        // Each value is checked right after it is parsed, and the && chain stops at the first
        // failure. NTH counts from 1, and the delay is limited to 0..60000 ms.
        ok = ok && code <= 255 && toInt(parts[1], late.Nth) && late.Nth >= 1 && toInt(parts[2], late.DelayMs)
            && late.DelayMs >= 0 && late.DelayMs <= 60000;
    }
    if (!ok)
        return fail(error, QStringLiteral("--late-answer %1: write CID2:NTH:MS, for example E9:1:3500").arg(text));
    // Entries accumulate, so several late answers, even for the same command, are all kept.
    e.Faults.LateAnswers.push_back(late);
    return true;
}

// ADDRESS or ADDRESS:CODE, the code numbering the flag as stored alarm records do.
bool parseAlarm(const QString &text, std::vector<TSimPackConfig> &packs, QString &error)
{
    const QStringList parts = text.split(':');
    int address = 0, code = DefaultAlarmCode, byte = 0, bit = 0;
    // A non-numeric address and an address not on the bus give the same message.
    TSimPackConfig *pc = toInt(parts[0], address) ? packAt(packs, address) : nullptr;
    if (parts.size() > 2 || !pc)
        return fail(error, QStringLiteral("--alarm %1: write ADDRESS or ADDRESS:CODE of a pack on the bus").arg(text));
    if ((parts.size() == 2 && !toInt(parts[1], code)) || !SimAlarms::FlagOfCode(code, byte, bit))
        return fail(error, QStringLiteral("--alarm %1: alarm codes from 1 to 36").arg(text));
    // Flags are ORed into the config's ForceOn, so repeated --alarm options for one pack
    // accumulate; the pack constructor later copies Config.ForceOn into the pack.
    pc->ForceOn[std::size_t(byte)] |= quint8(1 << bit);
    return true;
}

QString faultNames()
{
    QStringList names;
    // The help text is built from this list, so it always names exactly the kinds that parseFault
    // accepts.
    for (int i = 0; i < SimFaultCount; ++i)
        names << SimFaultName(TSimFault(i));
    return names.join(QStringLiteral(", "));
}

// Addresses and ranges: "1,2", "1-16", "1-8,10".
bool parsePacks(const QString &text, std::vector<TSimPackConfig> &packs, QString &error)
{
    const QString usage = QStringLiteral("--packs: addresses from 1 to 254 or ranges FIRST-LAST, separated by commas");
    // The default pack list is replaced entirely, not extended.
    packs.clear();
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split('-');
        int first = 0, last = 0;
        // "5" splits into one part that serves as both ends. "3-1", "0" and "-5" are all rejected;
        // "-5" fails because its empty first end does not parse.
        if (ends.size() > 2 || !toInt(ends.first(), first) || !toInt(ends.last(), last) || first < 1 || last > 254
            || first > last)
            return fail(error, usage);
        for (int address = first; address <= last; ++address) {
            // Overlapping entries such as "1-4,3" are rejected at the first repeated address, here
            // 3.
            if (packAt(packs, address))
                return fail(error, QStringLiteral("--packs: address %1 given twice").arg(address));
            // A default-constructed config; the per-pack options fill in its fields afterwards.
            TSimPackConfig pc;
            pc.Address = quint8(address);
            packs.push_back(pc);
        }
    }
    if (packs.empty())
        return fail(error, QStringLiteral("--packs: at least one address"));
    return true;
}

bool intOption(const QCommandLineParser &p, const QString &name, int lo, int hi, int &out, QString &error)
{
    // When the option is absent, out keeps its default. Both bounds are inclusive.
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
    p.setApplicationDescription(
        QStringLiteral("Plays the battery pack controllers of one serial bus on a pseudo-terminal.\n"
                       "Prints the device path on the first line of standard output and serves\n"
                       "until interrupted (SIGINT or SIGTERM)."));
    // An empty value name declares a flag that takes no value, as with --fast, --hold and
    // --verbose.
    const auto add = [&p](const QString &name, const QString &text, const QString &value = {}) {
        p.addOption(QCommandLineOption(name, text, value));
    };
    add("packs", "Bus addresses of the packs that answer, with ranges: 1,2 (default), 1-16, 1-8,10.", "list");
    add("cells",
        "Cells per pack, 1-255 (default 16). Every per-pack option takes one value for all, "
        "one per pack, and ADDRESS:VALUE for single packs (16,5:24).",
        "n[,n]");
    add("temps", "Temperature sensors per pack, 0-48 (default 4).", "n[,n]");
    add("layout", "Layout byte per pack: 5 gives 15 balance bytes, others 32 (default 2).", "n[,n]");
    add("frame-version", "VER byte of each pack's answers (default 0x21).", "n[,n]");
    add("capacity", "Design capacity in Ah per pack (default 100).", "n[,n]");
    add("soc", "State of charge at the start in % per pack (default 60).", "n[,n]");
    add("silent-first", "Requests each pack leaves unanswered from the start, then answers (default 0).", "n[,n]");
    add("link", "Keep a symbolic link to the device at this path.", "path");
    add("tcp",
        "Serve over TCP on HOST:PORT instead of a pseudo-terminal, as a serial device server "
        "does (PORT 0: a free port); prints the address as tcp://HOST:PORT.",
        "host:port");
    add("fast", "Send answers in one piece instead of at the 9600-baud pace.");
    add("baud", "Line speed used for pacing (default 9600).", "rate");
    add("turnaround", "Milliseconds between a request and its answer (default 5).", "ms");
    add("fault",
        "Fault always (KIND) or at a rate 0-1 (KIND=RATE), on every pack or with @ADDRESS[,ADDRESS] "
        "on those packs only (no-answer@9: pack 9 is silent); repeatable. Kinds: "
            + faultNames() + ".",
        "kind[=rate][@a]");
    add("alarm",
        "Hold an alarm or protection flag on at pack ADDRESS: the code as stored alarm records "
        "number it, 1-36 (default 1, cell over-voltage alarm); repeatable.",
        "address[:code]");
    add("error-rtn", "RTN sent by the error-rtn fault (default 0x04).", "code");
    add("late-answer",
        "Send the NTH answer to command CID2 (hex) MS milliseconds late, answering what came "
        "meanwhile behind it; repeatable.",
        "cid2:nth:ms");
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
    // Per-pack options must follow parsePacks so that their addresses resolve against the final
    // pack list.
    const auto packOption = [&](const QString &name, int lo, int hi, const TPackSetter &set) {
        return perPack(p, name, lo, hi, e.Packs, set, error);
    };
    // The && chain stops at the first bad option. The cell and sensor ranges match the clamps in
    // the TSimPack constructor.
    if (!(packOption("cells", 1, Sim::MaxCells, [](TSimPackConfig &c, int v) { c.Cells = v; })
          && packOption("temps", 0, Sim::MaxTemperatures, [](TSimPackConfig &c, int v) { c.Temperatures = v; })
          && packOption("layout", 0, 255, [](TSimPackConfig &c, int v) { c.Layout = quint8(v); })
          && packOption("frame-version", 0, 255, [](TSimPackConfig &c, int v) { c.Version = quint8(v); })
          && packOption("capacity", 1, 655, [](TSimPackConfig &c, int v) { c.DesignCapacityAh = v; })
          && packOption("soc", 0, 100, [](TSimPackConfig &c, int v) { c.InitialSoc = v; })
          && packOption("silent-first", 0, 1000000, [](TSimPackConfig &c, int v) { c.SilentFirst = v; })))
        return false;
    // Alarms are applied after the pack list is final so their addresses can be found.
    for (const QString &text : p.values("alarm"))
        if (!parseAlarm(text, e.Packs, error))
            return false;
    return true;
}

bool applyFaultOptions(const QCommandLineParser &p, TSimConfig &e, QString &error)
{
    TSimFaultConfig &f = e.Faults;
    for (const QString &text : p.values("fault"))
        if (!parseFault(text, e, error))
            return false;
    for (const QString &text : p.values("late-answer"))
        if (!parseLateAnswer(text, e, error))
            return false;
    // A temporary int is used because intOption needs an int and ErrorRtn is a byte. The range
    // 1..255 excludes 0.
    int rtn = f.ErrorRtn;
    if (!intOption(p, "error-rtn", 1, 255, rtn, error) || !intOption(p, "slow-ms", 0, 60000, f.SlowMs, error)
        || !intOption(p, "truncate-to", 0, 4000, f.TruncateTo, error))
        return false;
    f.ErrorRtn = quint8(rtn);
    return true;
}

bool applyModelOptions(const QCommandLineParser &p, TSimConfig &e, QString &error)
{
    // The range 0..2147483647 guarantees the value fits quint32 unchanged.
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
        // Zero is allowed; the upper bound is 3600 simulated seconds per real second.
        if (!ok || e.TimeScale < 0 || e.TimeScale > 3600) {
            error = QStringLiteral("--time-scale: a number from 0 to 3600");
            return false;
        }
    }
    if (p.isSet("start-time")) {
        // The format must match exactly; any other text yields an invalid QDateTime and the error
        // below.
        e.StartTime = QDateTime::fromString(p.value("start-time"), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!e.StartTime.isValid()) {
            error = QStringLiteral("--start-time: write yyyy-MM-dd hh:mm:ss");
            return false;
        }
    }
    // Always assigned, so Hold is off unless the flag is given.
    e.Hold = p.isSet("hold");
    return true;
}

bool applyServerOptions(const QCommandLineParser &p, RSimServerOptions &s, QString &error)
{
    if (!intOption(p, "turnaround", 0, 10000, s.TurnaroundMs, error)
        || !intOption(p, "baud", 50, 4000000, s.Baud, error))
        return false;
    // Pacing stays on unless --fast is given. LinkPath is empty when --link is absent.
    s.Pacing = !p.isSet("fast");
    s.LinkPath = p.value("link");
    return true;
}

// HOST:PORT, the host an IPv4 address, a name or an IPv6 address in brackets.
bool applyTcpOption(const QCommandLineParser &p, RSimOptions &o, QString &error)
{
    o.UseTcp = p.isSet("tcp");
    if (!o.UseTcp)
        return true;
    const QString text = p.value("tcp").trimmed();
    // Splitting at the last colon keeps IPv6 hosts whole: "[::1]:5000" gives host "[::1]", which
    // becomes "::1" once the brackets are stripped.
    const qsizetype colon = text.lastIndexOf(':');
    bool ok = false;
    // With no colon, or with nothing before it as in ":5000", ok stays false and the option is
    // rejected.
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    QString host = text.left(colon);
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    if (!ok || port < 0 || port > 65535 || host.isEmpty())
        return fail(error, QStringLiteral("--tcp: write HOST:PORT, such as 127.0.0.1:0"));
    o.Tcp.Host = host;
    o.Tcp.Port = quint16(port);
    // This copies the turnaround parsed by applyServerOptions, so this step must run after it.
    o.Tcp.TurnaroundMs = o.Server.TurnaroundMs;
    return true;
}

} // namespace

namespace SimOptions {

// Returns false both on errors and for --help or --version; the caller tells them apart by which
// string was filled.
bool Parse(const QStringList &arguments, RSimOptions &o, QString &message, QString &error)
{
    QCommandLineParser p;
    const QCommandLineOption help = p.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Displays version information."));
    p.addOption(version);
    declareOptions(p);
    // parse, unlike process, never exits the program; unknown options and missing values come back
    // through errorText.
    if (!p.parse(arguments)) {
        error = p.errorText();
        return false;
    }
    if (p.isSet(help)) {
        message = p.helpText();
        return false;
    }
    if (p.isSet(version)) {
        message = ProgramVersion::Line(QStringLiteral("velmora-sim"));
        return false;
    }
    // The simulator takes no positional arguments, so the first one found is reported.
    if (!p.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first());
        return false;
    }
    if (!applyPackOptions(p, o.Engine, error) || !applyFaultOptions(p, o.Engine, error)
        || !applyModelOptions(p, o.Engine, error) || !applyServerOptions(p, o.Server, error)
        || !applyTcpOption(p, o, error))
        return false;
    // Set only once every other option has been accepted.
    o.Verbose = p.isSet("verbose");
    return true;
}

} // namespace SimOptions
