/*
 * Turns the command line into RCliOptions. declareOptions registers every option, and Parse
 * answers help and version first. parseGlobal then reads the port, flags, address and pack,
 * language and poll options, the first positional argument picks the command, and parseArguments
 * reads that command's own arguments. optionsFit refuses options that do not belong to the chosen
 * command and requires a port. mqtt options are parsed last, after the sweep count defaults to 0.
 * Every failure becomes an RCliParse with Result Usage and one message; the helpers write it
 * through fail and return false, so chains of && stop at the first problem.
 */
#include "cli/CliOptions.h"

#include "model/DeviceText.h"

#include <QCommandLineParser>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

// Maps a command word to its enum. The lookup in Parse compares exactly, so case matters.
struct RCommandName
{
    const char *Name;
    TCliCommand Command;
};

// The size 14 equals the number of listed entries, one per command word.
constexpr std::array<RCommandName, 14> CommandNames{{
    {"ports", TCliCommand::Ports},
    {"poll", TCliCommand::Poll},
    {"params", TCliCommand::Params},
    {"clock", TCliCommand::Clock},
    {"info", TCliCommand::Info},
    {"code", TCliCommand::Code},
    {"capacity", TCliCommand::Capacity},
    {"cycles", TCliCommand::Cycles},
    {"record-time", TCliCommand::RecordTime},
    {"discharge", TCliCommand::Discharge},
    {"download", TCliCommand::Download},
    {"delete", TCliCommand::Delete},
    {"mqtt", TCliCommand::Mqtt},
    {"report", TCliCommand::Report},
}};

// Matches the form shown in the clock usage text; the whole argument must fit it.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

void declareOptions(QCommandLineParser &p)
{
    // Single-dash words are read as long options, so -port works like --port.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addOption({{"h", "help"}, "Show this help."});
    p.addOption({"version", "Show the version."});
    p.addOption({"port", "Serial port number (1-16), device path or tcp://HOST:PORT.", "port"});
    p.addOption({"address", "Bus address 1-255; 255 or auto polls packs 1 to N in turn.", "address"});
    p.addOption({"packs", "With the address auto: poll packs 1 to N, N from 1 to 16 (default 2).", "n"});
    p.addOption({"pack", "Pack number 1 to 16 (default: the pack of the address).", "pack"});
    p.addOption({"lang", "Language of messages and headers: zh, en or tw (default en).", "lang"});
    p.addOption({"json", "Machine-readable output."});
    p.addOption({"yes", "Confirm a delete or a parameter write."});
    p.addOption({"trace", "Append one JSON line per exchange with the pack to this file.", "file"});
    p.addOption({"stats", "poll: print the link statistics at the end."});
    p.addOption({"count", "poll, mqtt: number of sweeps, 0 until interrupted (default 1; mqtt 0).", "n"});
    p.addOption({"interval", "poll, mqtt: milliseconds from one sweep to the next (default 1000).", "ms"});
    p.addOption({"csv", "poll: append a row per analog read to this CSV file.", "file"});
    p.addOption({"restore", "params write: set the restore flag (skips the limit check)."});
    p.addOption({"now", "clock set: use the PC's time."});
    p.addOption({"with-records", "report: download the stored alarm records and summarise them."});
    MqttOptions::Declare(p);
}

// Parses base 10 after trimming and checks lo..hi inclusive. " 5 " with 1..16 gives 5 and true,
// while "0x5" fails because base 10 refuses it. out is written even on failure.
bool wholeNumber(const QString &text, qint64 lo, qint64 hi, qint64 &out)
{
    bool ok = false;
    out = text.trimmed().toLongLong(&ok, 10);
    return ok && out >= lo && out <= hi;
}

// Lets a check set the message and return false in one statement.
bool fail(QString &error, const QString &text)
{
    error = text;
    return false;
}

// ---- global options ---------------------------------------------------------

bool parsePort(const QString &text, RCliOptions &o, QString &error)
{
    qint64 n = 0;
    bool isNumber = false;
    text.trimmed().toLongLong(&isNumber, 10);
    if (!isNumber) {
        if (text.trimmed().isEmpty())
            return fail(error, QStringLiteral("--port needs a port number, a device path or tcp://HOST:PORT"));
        o.PortPath = text;
        return true;
    }
    if (!wholeNumber(text, 1, CliOptions::MaxPortNumber, n))
        return fail(error,
                    QStringLiteral("--port: a number from 1 to %1 or a device path").arg(CliOptions::MaxPortNumber));
    o.PortNumber = quint8(n);
    return true;
}

bool parseAddressAndPack(const QCommandLineParser &p, RCliOptions &o, QString &error)
{
    qint64 n = 0;
    if (p.isSet("address")) {
        const QString a = p.value("address").trimmed();
        // auto is matched regardless of case; anything else must be a number from 1 to 255.
        if (a.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
            o.Address = AutoAddress;
        else if (wholeNumber(a, 1, 255, n))
            o.Address = quint8(n);
        else
            return fail(error, QStringLiteral("--address: a number from 1 to 255, or auto"));
    }
    if (p.isSet("packs")) {
        // --packs needs the address, as parsed just above or by default, to be auto.
        if (o.Address != AutoAddress)
            return fail(error, QStringLiteral("--packs goes with the address auto"));
        if (!wholeNumber(p.value("packs"), 1, MaxPacks, n))
            return fail(error, QStringLiteral("--packs: a number from 1 to %1").arg(MaxPacks));
        o.PackCount = quint8(n);
    }
    // An explicit --pack returns here and so skips the address-to-pack default below.
    if (p.isSet("pack")) {
        if (o.Address == AutoAddress)
            return fail(error, QStringLiteral("--pack cannot be combined with the address auto"));
        if (!wholeNumber(p.value("pack"), 1, MaxPacks, n))
            return fail(error, QStringLiteral("--pack: a number from 1 to %1").arg(MaxPacks));
        o.Pack = quint8(n);
        return true;
    }
    // Pack n sits at address n; another address needs its pack named.
    if (o.Address == AutoAddress || o.Address <= MaxPacks) {
        // For auto the first pack is 1. --address 7 gives pack 7, and --address 200 without --pack
        // fails.
        o.Pack = o.Address == AutoAddress ? 1 : o.Address;
        return true;
    }
    return fail(error, QStringLiteral("--address %1 needs --pack").arg(o.Address));
}

bool parseLanguage(const QCommandLineParser &p, RCliOptions &o, QString &error)
{
    if (!p.isSet("lang"))
        return true;
    // Trimmed and lowered, so " EN" is accepted; without --lang the default language stays.
    const QString l = p.value("lang").trimmed().toLower();
    if (l == QLatin1String("zh"))
        o.Language = Language::Simplified;
    else if (l == QLatin1String("en"))
        o.Language = Language::English;
    else if (l == QLatin1String("tw"))
        o.Language = Language::Traditional;
    else
        return fail(error, QStringLiteral("--lang: zh, en or tw"));
    return true;
}

bool parsePollOptions(const QCommandLineParser &p, RCliOptions &o, QString &error)
{
    qint64 n = 0;
    if (p.isSet("count")) {
        // 0 means sweep until stopped. The upper limit is int max, so the int cast cannot
        // overflow.
        if (!wholeNumber(p.value("count"), 0, std::numeric_limits<int>::max(), n))
            return fail(error, QStringLiteral("--count: a whole number, 0 for no end"));
        o.Count = int(n);
    }
    if (p.isSet("interval")) {
        // At most one day: 24 * 3600 * 1000 = 86400000 ms.
        if (!wholeNumber(p.value("interval"), 0, 24 * 3600 * 1000, n))
            return fail(error, QStringLiteral("--interval: milliseconds from 0 to 86400000"));
        o.IntervalMs = int(n);
    }
    if (p.isSet("csv")) {
        o.CsvFile = p.value("csv");
        // --csv= with nothing after it gives an empty name, which is refused here.
        if (o.CsvFile.isEmpty())
            return fail(error, QStringLiteral("--csv needs a file name"));
    }
    return true;
}

bool parseGlobal(const QCommandLineParser &p, RCliOptions &o, QString &error)
{
    // Flags are only presence tests here; whether they fit the command is checked in optionsFit,
    // once the command is known.
    if (p.isSet("port") && !parsePort(p.value("port"), o, error))
        return false;
    o.Json = p.isSet("json");
    o.Yes = p.isSet("yes");
    o.Restore = p.isSet("restore");
    o.Now = p.isSet("now");
    o.Stats = p.isSet("stats");
    o.WithRecords = p.isSet("with-records");
    if (p.isSet("trace")) {
        o.TraceFile = p.value("trace");
        if (o.TraceFile.isEmpty())
            return fail(error, QStringLiteral("--trace needs a file name"));
    }
    // Address and pack come first, then language, then poll options; the first failure's message
    // is the one reported.
    return parseAddressAndPack(p, o, error) && parseLanguage(p, o, error) && parsePollOptions(p, o, error);
}

// ---- subcommand arguments ---------------------------------------------------

bool expectCount(const QStringList &args, qsizetype count, const QString &form, QString &error)
{
    // Any other count reports the command's usage form.
    if (args.size() == count)
        return true;
    return fail(error, QStringLiteral("use: %1").arg(form));
}

// Only an exact lower-case "set" as the first argument marks a write form.
bool isSet(const QStringList &args) { return !args.isEmpty() && args.first() == QLatin1String("set"); }

bool parseRecordKind(const QString &text, RCliOptions &o, QString &error)
{
    // Case-sensitive: only "data" or "alarms".
    if (text == QLatin1String("data"))
        o.Records = HistoryColumns::Kind::Data;
    else if (text == QLatin1String("alarms"))
        o.Records = HistoryColumns::Kind::Alarm;
    else
        return fail(error, QStringLiteral("records are data or alarms, not %1").arg(text));
    return true;
}

bool parseParams(const QStringList &args, RCliOptions &o, QString &error)
{
    const QString form = QStringLiteral("params | params save FILE.prt | params write FILE.prt [--restore] [--yes]");
    // No argument means read and print; otherwise exactly two: save or write, then the file.
    if (args.isEmpty())
        return true;
    if (!expectCount(args, 2, form, error))
        return false;
    if (args[0] == QLatin1String("save"))
        o.Action = TCliAction::Save;
    else if (args[0] == QLatin1String("write"))
        o.Action = TCliAction::Write;
    else
        return fail(error, QStringLiteral("use: %1").arg(form));
    o.File = args[1];
    return true;
}

bool parseClock(const QStringList &args, RCliOptions &o, QString &error)
{
    const QString form = QStringLiteral("clock | clock set \"YYYY-MM-DD hh:mm:ss\" | clock set --now");
    if (args.isEmpty())
        return !o.Now || fail(error, QStringLiteral("use: %1").arg(form));
    // With --now, set is the only argument. Otherwise set and the time, which must come as one
    // quoted argument because it contains a space.
    if (!isSet(args) || args.size() != (o.Now ? 1 : 2))
        return fail(error, QStringLiteral("use: %1").arg(form));
    o.Action = TCliAction::Set;
    if (o.Now)
        return true;
    // A text that does not fit the format, or an impossible date, leaves t invalid.
    const QDateTime t = QDateTime::fromString(args[1].trimmed(), TimeFormat);
    if (!t.isValid())
        return fail(error, QStringLiteral("clock set: write the time as YYYY-MM-DD hh:mm:ss"));
    // The year is stored in 16 bits, each other field in one byte.
    o.Time = RDeviceTime{quint16(t.date().year()), quint8(t.date().month()),  quint8(t.date().day()),
                         quint8(t.time().hour()),  quint8(t.time().minute()), quint8(t.time().second())};
    return true;
}

bool parseCode(const QStringList &args, RCliOptions &o, QString &error)
{
    if (args.isEmpty())
        return true;
    if (!isSet(args) || args.size() != 2)
        return fail(error, QStringLiteral("use: code | code set TEXT"));
    o.Action = TCliAction::Set;
    // Trimmed before the checks, so a code of only spaces counts as empty.
    o.Code = args[1].trimmed();
    if (o.Code.isEmpty())
        return fail(error, QStringLiteral("code set: the device code is empty"));
    // The length is counted in QString units after trimming; DeviceText::Refused then rejects
    // characters the controller cannot store.
    if (o.Code.size() > CliOptions::DeviceCodeChars)
        return fail(error, QStringLiteral("code set: at most %1 characters").arg(CliOptions::DeviceCodeChars));
    // The controller keeps one byte per character: refuse what would not arrive as typed.
    if (const QString refused = DeviceText::Refused(o.Code); !refused.isEmpty())
        return fail(error,
                    QStringLiteral("code set: only printable Latin-1 characters reach the controller; "
                                   "it cannot store %1")
                        .arg(refused));
    return true;
}

bool parseCapacity(const QStringList &args, RCliOptions &o, QString &error)
{
    if (args.isEmpty())
        return true;
    // After set come exactly three values: design, full and remain, stored at Capacities 0, 1 and
    // 2.
    if (!isSet(args) || args.size() != 4)
        return fail(error, QStringLiteral("use: capacity | capacity set DESIGN FULL REMAIN (mAh)"));
    o.Action = TCliAction::Set;
    for (int i = 0; i < 3; ++i) {
        qint64 n = 0;
        // Each value must be 0 to MaxCapacityMah; the first bad one stops the loop with the error.
        if (!wholeNumber(args[i + 1], 0, CliOptions::MaxCapacityMah, n))
            return fail(error, QStringLiteral("capacity set: whole mAh from 0 to %1").arg(CliOptions::MaxCapacityMah));
        o.Capacities[size_t(i)] = quint32(n);
    }
    return true;
}

bool parseCycles(const QStringList &args, RCliOptions &o, QString &error)
{
    if (args.isEmpty())
        return true;
    qint64 n = 0;
    if (!isSet(args) || args.size() != 2)
        return fail(error, QStringLiteral("use: cycles | cycles set N"));
    // The cycle count is a 16-bit field, 0 to 65535. The action is set only after the value
    // passes.
    if (!wholeNumber(args[1], 0, 65535, n))
        return fail(error, QStringLiteral("cycles set: a whole number from 0 to 65535"));
    o.Action = TCliAction::Set;
    o.Cycles = quint16(n);
    return true;
}

bool parseRecordTime(const QStringList &args, RCliOptions &o, QString &error)
{
    const QString form = QStringLiteral("record-time set START END SECONDS (times as hh:mm); "
                                        "the controller cannot report its record window");
    // There is no read form, so the command always needs set and three values.
    if (!isSet(args) || args.size() != 4)
        return fail(error, QStringLiteral("use: %1").arg(form));
    const QTime start = QTime::fromString(args[1].trimmed(), QStringLiteral("hh:mm"));
    const QTime end = QTime::fromString(args[2].trimmed(), QStringLiteral("hh:mm"));
    qint64 seconds = 0;
    // A time that does not fit hh:mm is invalid and refused here.
    if (!start.isValid() || !end.isValid())
        return fail(error, QStringLiteral("record-time set: write the times as hh:mm"));
    // The interval is a 16-bit count of seconds.
    if (!wholeNumber(args[3], 0, 65535, seconds))
        return fail(error, QStringLiteral("record-time set: an interval from 0 to 65535 seconds"));
    o.Action = TCliAction::Set;
    o.Window = RRecordWindow{quint8(start.hour()), quint8(start.minute()), quint8(end.hour()), quint8(end.minute()),
                             quint16(seconds)};
    return true;
}

// A total that still fits the signed 32-bit field once multiplied by `factor`.
bool parseTotal(const QString &text, qint64 factor, Decimal4 &out)
{
    const std::optional<Decimal4> value = Decimal4::Parse(text);
    if (!value)
        return false;
    // The value, scaled by factor, must fit qint32 before it is kept; out is untouched on failure.
    const qint64 scaled = value->ToScaled(factor, 1);
    if (scaled < std::numeric_limits<qint32>::min() || scaled > std::numeric_limits<qint32>::max())
        return false;
    out = *value;
    return true;
}

bool parseDischarge(const QStringList &args, RCliOptions &o, QString &error)
{
    if (args.isEmpty())
        return true;
    if (!isSet(args) || args.size() != 3)
        return fail(error, QStringLiteral("use: discharge | discharge set CAPACITY_AH ENERGY_KWH"));
    // The capacity is checked at scale 10 and the energy at scale 100; one message covers both.
    if (!parseTotal(args[1], 10, o.CapacityAh) || !parseTotal(args[2], 100, o.EnergyKWh))
        return fail(error, QStringLiteral("discharge set: decimal numbers within the controller's range"));
    o.Action = TCliAction::Set;
    return true;
}

bool parseArguments(const QStringList &args, RCliOptions &o, QString &error)
{
    switch (o.Command) {
    case TCliCommand::Ports:
    case TCliCommand::Poll:
    case TCliCommand::Info:
    case TCliCommand::Mqtt:
        // These commands take no positional arguments; their settings come only from options.
        return args.isEmpty() || fail(error, QStringLiteral("unexpected argument %1").arg(args.first()));
    case TCliCommand::Params: return parseParams(args, o, error);
    case TCliCommand::Clock: return parseClock(args, o, error);
    case TCliCommand::Code: return parseCode(args, o, error);
    case TCliCommand::Capacity: return parseCapacity(args, o, error);
    case TCliCommand::Cycles: return parseCycles(args, o, error);
    case TCliCommand::RecordTime: return parseRecordTime(args, o, error);
    case TCliCommand::Discharge: return parseDischarge(args, o, error);
    case TCliCommand::Download:
        if (!expectCount(args, 2, QStringLiteral("download data|alarms FILE.csv"), error))
            return false;
        // The file is stored before the kind is checked; a bad kind still fails the parse.
        o.File = args[1];
        return parseRecordKind(args[0], o, error);
    case TCliCommand::Delete:
        if (!expectCount(args, 1, QStringLiteral("delete data|alarms --yes"), error)
            || !parseRecordKind(args[0], o, error))
            return false;
        // --yes was read in parseGlobal; without it delete is refused.
        return o.Yes || fail(error, QStringLiteral("delete: add --yes to delete the stored records"));
    case TCliCommand::Report:
        if (!expectCount(args, 1, QStringLiteral("report FILE.pdf [--with-records]"), error))
            return false;
        o.File = args[0];
        return true;
    }
    // Reached only for a command value the switch does not list.
    return false;
}

// Options that belong to one subcommand are refused elsewhere, so a typo
// never goes unnoticed.
bool optionsFit(const QCommandLineParser &p, const RCliOptions &o, QString &error)
{
    const bool poll = o.Command == TCliCommand::Poll;
    const bool mqtt = o.Command == TCliCommand::Mqtt;
    // --count and --interval fit only poll and mqtt.
    for (const char *name : {"count", "interval"})
        if (p.isSet(name) && !poll && !mqtt)
            return fail(error, QStringLiteral("--%1 belongs to poll and mqtt").arg(QLatin1String(name)));
    if (p.isSet("csv") && !poll)
        return fail(error, QStringLiteral("--csv belongs to poll"));
    if (o.Stats && !poll)
        return fail(error, QStringLiteral("--stats belongs to poll"));
    // Every option MqttOptions lists is refused outside mqtt.
    for (const char *name : MqttOptions::OptionNames)
        if (p.isSet(name) && !mqtt)
            return fail(error, QStringLiteral("--%1 belongs to mqtt").arg(QLatin1String(name)));
    // Checked after parseArguments set the action, so params save --restore fails.
    if (o.Restore && !(o.Command == TCliCommand::Params && o.Action == TCliAction::Write))
        return fail(error, QStringLiteral("--restore belongs to params write"));
    if (o.Now && o.Command != TCliCommand::Clock)
        return fail(error, QStringLiteral("--now belongs to clock set"));
    if (p.isSet("with-records") && o.Command != TCliCommand::Report)
        return fail(error, QStringLiteral("--with-records belongs to report"));
    // Every command but ports needs a port, given as a number or a path.
    if (o.Command != TCliCommand::Ports && o.PortNumber == 0 && o.PortPath.isEmpty())
        return fail(error, QStringLiteral("--port is needed"));
    // auto is refused outside poll and mqtt, with ports excepted.
    if (o.Address == AutoAddress && !poll && !mqtt && o.Command != TCliCommand::Ports)
        return fail(error, QStringLiteral("the address auto is for poll and mqtt; name one pack"));
    return true;
}

// Builds the Usage result that carries the message back to the caller.
RCliParse usage(const QString &error)
{
    RCliParse r;
    r.Result = RCliParse::Usage;
    r.Error = error;
    return r;
}

} // namespace

namespace CliOptions {

// A fixed address gives one target with the chosen pack. auto gives packs 1..PackCount, capped at
// MaxPacks, each at the address equal to its number: --packs 3 gives (1,1), (2,2), (3,3).
std::vector<RPackTarget> SweepTargets(const RCliOptions &o)
{
    if (o.Address != AutoAddress)
        return {{o.Pack, o.Address}};
    std::vector<RPackTarget> packs;
    for (quint8 n = 1; n <= std::min<int>(o.PackCount, MaxPacks); ++n)
        packs.push_back({n, n}); // pack n answers at address n
    return packs;
}

RCliParse Parse(const QStringList &arguments)
{
    QCommandLineParser p;
    declareOptions(p);
    // parse rather than process, so errors come back as text instead of ending the program.
    if (!p.parse(arguments))
        return usage(p.errorText());
    RCliParse r;
    // Help and version are answered before any value is checked, so they work even when other
    // options hold bad values.
    if (p.isSet("help")) {
        r.Result = RCliParse::Help;
        return r;
    }
    if (p.isSet("version")) {
        r.Result = RCliParse::Version;
        return r;
    }
    RCliOptions &o = r.Options;
    QString error;
    if (!parseGlobal(p, o, error))
        return usage(error);
    // The first positional argument is the command; the rest are its arguments.
    QStringList args = p.positionalArguments();
    if (args.isEmpty())
        return usage(QStringLiteral("no command given"));
    const QString name = args.takeFirst();
    // Exact, case-sensitive match against the command table.
    const auto known = std::find_if(CommandNames.begin(), CommandNames.end(),
                                    [&name](const RCommandName &c) { return name == QLatin1String(c.Name); });
    if (known == CommandNames.end())
        return usage(QStringLiteral("unknown command %1").arg(name));
    o.Command = known->Command;
    if (!parseArguments(args, o, error) || !optionsFit(p, o, error))
        return usage(error);
    if (o.Command == TCliCommand::Mqtt) {
        // mqtt defaults to endless sweeps; an explicit --count, even 1, is kept.
        if (!p.isSet("count"))
            o.Count = 0; // a publishing gateway runs until it is stopped
        // Runs only after optionsFit has passed, so mqtt option values are read only for the mqtt
        // command.
        if (!MqttOptions::Parse(p, o.Mqtt, error))
            return usage(error);
    }
    r.Result = RCliParse::Run;
    return r;
}

QString UsageLine()
{
    return QStringLiteral(
        "usage: velmora-cli [--port N|PATH|tcp://HOST:PORT] [--address A|auto [--packs N]] [--pack P] "
        "[--lang zh|en|tw] [--json] [--trace FILE] COMMAND [ARGS] (see --help)");
}

QString HelpText()
{
    // A raw string: the text is printed as written, starting with a newline after the usage line.
    return UsageLine() + QStringLiteral(R"(

Talks to the battery pack controllers on a serial bus.

Options:
  --port N|PATH|tcp://HOST:PORT
                      serial port number 1-16, a device path such as /dev/ttyUSB0,
                      or a serial device server's raw TCP port, such as
                      tcp://192.168.1.20:4001 (same frames and time-outs)
  --address A|auto    bus address (default 1); auto polls packs 1 to N in turn
                      (poll and mqtt)
  --packs N           with --address auto: the packs polled, 1 to N (1-16, default 2)
  --pack P            pack number 1-16 (default: the pack of the address, which
                      addresses 1-16 name; other addresses need it)
  --lang zh|en|tw     language of messages and headers (default en)
  --json              machine-readable output, one JSON object per line
  --yes               confirm a delete or a parameter write
  --trace FILE        append one JSON line per exchange to FILE: time, sender,
                      request and received text as sent and as arrived, the
                      answer's header, result code and text, round trip in ms
  --help              print this help and exit
  --version           print the version and exit

Commands:
  ports                                   list the serial ports
  poll [--count N] [--interval MS] [--csv FILE] [--stats]
                                          live values, set flags and alarm events
                                          (changes since the pack's last read);
                                          --count 0 polls until interrupted;
                                          --csv appends log rows; --stats prints
                                          the link statistics per command and
                                          per pack at the end (JSON with --json)
  params                                  read and print the parameter set
  params save FILE.prt                    read the parameter set into a file
  params write FILE.prt [--restore] [--yes]
                                          show what the file changes on the pack;
                                          with --yes write it (lines the file does
                                          not hold keep the pack's values)
  clock | clock set "YYYY-MM-DD hh:mm:ss" | clock set --now
  info                                    device name, software version, manufacturer
  code | code set TEXT                    device code (at most 30 characters)
  capacity | capacity set DESIGN FULL REMAIN     capacities in mAh
  cycles | cycles set N                   cycle count
  record-time set START END SECONDS       record window (hh:mm) and interval
  discharge | discharge set AH KWH        accumulated discharge totals
  download data|alarms FILE.csv           stored records into a CSV file
  delete data|alarms --yes                erase the stored records
  report FILE.pdf [--with-records]        a service report of the pack as a PDF:
                                          identity, live values, cell chart,
                                          flags, parameters, configuration;
                                          --with-records adds a summary of the
                                          stored alarm records
  mqtt --broker HOST[:PORT] [--topic-prefix P] [--name NAME] [--interval MS]
       [--count N] [--qos 0|1] [--username U --password-file F] [--cafile F]
       [--queue N] [--cells] [--offline-after N]
                                          poll as poll does and publish every pack's
                                          state to an MQTT broker, with Home Assistant
                                          discovery; runs until stopped (--count 0).
                                          --cells adds a sensor per cell voltage;
                                          a pack shows as unavailable after
                                          --offline-after failed sweeps in a row
                                          (default 3). The name, when not given,
                                          is kept per port in the data folder.
                                          The password comes from --password-file,
                                          the systemd credential mqtt-password or
                                          the environment variable VELMORA_MQTT_PASSWORD.

Exit status: 0 done (a download that finds no stored records says "0 records
read" and is done too), 1 a command failed (its result code on standard error),
2 bad usage, 130 a poll or download ended by Ctrl+C or SIGTERM (what was read
is kept).)");
}

} // namespace CliOptions
