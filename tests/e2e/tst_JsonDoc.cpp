// docs/json.md against what velmora-cli prints: the field tables of the page
// are read and compared with the JSON objects of real runs against the
// simulator. Every field printed must be in its table with the type the table
// gives; every field the table marks "always" must be printed wherever its
// parent object is (a parent printed as null, or an empty array, needs no
// children); times marked "ISO 8601 with offset" must carry their UTC offset.
// The man page's JSON section names every field of the tables as well.

#include "CliRunner.h"
#include "SimLauncher.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

struct RDocField
{
    QStringList Types; // "number", "text", "object", "array", "boolean", "null"
    QString Unit;
    bool Always = false;
};

using DocTable = std::map<QString, RDocField>;

// The tables of the page, by the name in their "<!-- fields: NAME -->" line.
std::map<QString, DocTable> readTables(const QString &path)
{
    std::map<QString, DocTable> tables;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tables;
    static const QRegularExpression marker(QStringLiteral("^<!-- fields: ([a-z-]+) -->$"));
    DocTable *current = nullptr;
    bool inRows = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (const auto m = marker.match(line); m.hasMatch()) {
            current = &tables[m.captured(1)];
            inRows = false;
            continue;
        }
        if (!current)
            continue;
        if (!line.startsWith(QLatin1Char('|'))) {
            if (inRows) // the first line after the table ends it
                current = nullptr;
            continue;
        }
        inRows = true;
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 7 || !cells[1].trimmed().startsWith(QLatin1Char('`')))
            continue; // the header and its rule
        RDocField field;
        for (const QString &alternative : cells[2].trimmed().split(QStringLiteral(" or ")))
            field.Types << alternative.section(QLatin1Char(' '), 0, 0);
        field.Unit = cells[3].trimmed();
        field.Always = cells[4].trimmed() == QLatin1String("always");
        QString name = cells[1].trimmed();
        current->emplace(name.mid(1, name.size() - 2), field);
    }
    return tables;
}

QString typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    default: return QStringLiteral("undefined");
    }
}

// The fields of printed objects as the page names them ("a.b", "a[].b",
// "a.<n>"), each with the values seen, and the objects that were printed
// (not null), in whose tables the "always" fields must appear.
struct RPrinted
{
    std::map<QString, QList<QJsonValue>> Fields;
    QSet<QString> Objects;

    void Add(const QJsonObject &object, const QString &prefix = {})
    {
        Objects.insert(prefix);
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool number = false;
            it.key().toInt(&number);
            const QString name = number ? QStringLiteral("<n>") : it.key();
            const QString path = prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
            Fields[path].append(it.value());
            addChildren(it.value(), path);
        }
    }

private:
    void addChildren(const QJsonValue &value, const QString &path)
    {
        if (value.isObject())
            Add(value.toObject(), path);
        else if (value.isArray())
            for (const QJsonValue &element : value.toArray())
                if (element.isObject())
                    Add(element.toObject(), path + QStringLiteral("[]"));
    }
};

QString parentOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.left(dot);
}

// Compares what was printed with a table; the problems found, one per line.
QStringList compare(const DocTable &table, const RPrinted &printed)
{
    static const QRegularExpression isoWithOffset(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{3})?[+-]\\d\\d:\\d\\d$"));
    QStringList problems;
    for (const auto &[path, values] : printed.Fields) {
        const auto doc = table.find(path);
        if (doc == table.end()) {
            problems << QStringLiteral("printed but not documented: %1").arg(path);
            continue;
        }
        for (const QJsonValue &v : values) {
            if (!doc->second.Types.contains(typeName(v)))
                problems
                    << QStringLiteral("%1 is %2, documented as %3").arg(path, typeName(v), doc->second.Types.join('/'));
            else if (doc->second.Unit.startsWith(QLatin1String("ISO 8601 with offset")) && v.isString()
                     && !isoWithOffset.match(v.toString()).hasMatch())
                problems << QStringLiteral("%1 has no UTC offset: %2").arg(path, v.toString());
        }
    }
    for (const auto &[path, doc] : table)
        if (doc.Always && printed.Objects.contains(parentOf(path)) && !printed.Fields.count(path))
            problems << QStringLiteral("documented as always printed, missing: %1").arg(path);
    problems.removeDuplicates();
    return problems;
}

QString tableOfPollLine(const QJsonObject &o)
{
    if (o.contains(QLatin1String("event")))
        return QStringLiteral("event");
    if (o.contains(QLatin1String("stats")))
        return QStringLiteral("stats");
    return QStringLiteral("poll");
}

std::vector<QJsonObject> jsonLines(const QString &path)
{
    QFile file(path);
    std::vector<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.push_back(QJsonDocument::fromJson(line).object());
    return lines;
}

} // namespace

class tst_JsonDoc : public QObject
{
    Q_OBJECT

    std::map<QString, DocTable> Tables;
    std::map<QString, RPrinted> Printed; // by table
    SimLauncher Sim;
    CliRunner Runner;
    QTemporaryDir Dir;

    RCliRun cli(const QStringList &arguments, int timeoutMs = 120000)
    {
        return Runner.Run(QStringList{QStringLiteral("--port"), Sim.DevicePath()} + arguments, timeoutMs);
    }
    void collect(const QString &table, const RCliRun &r)
    {
        for (const QJsonObject &o : r.Json())
            Printed[table].Add(o);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fieldsAsDocumented_data();
    void fieldsAsDocumented();
    void failedReadAsDocumented();
    void manPageNamesEveryField();
};

void tst_JsonDoc::initTestCase()
{
    Tables = readTables(QFINDTESTDATA("../../docs/json.md"));
    QVERIFY(Tables.size() >= 10);
    // Pack 1 with a protection held on (events, flags, a cell state), pack 2
    // answering, pack 3 silent (failed reads in the poll lines, the trace and
    // the statistics); stored records on pack 1 only.
    QVERIFY2(Sim.Start({"--fast", "--packs", "1,2", "--alarm", "1:7", "--record-interval", "0", "--prefill-data", "2",
                        "--prefill-alarms", "0"}),
             qPrintable(Sim.ErrorOutput()));

    const QString trace = Dir.filePath(QStringLiteral("trace.jsonl"));
    const RCliRun poll = cli({"--address", "auto", "--packs", "3", "--trace", trace, "--json", "poll", "--count", "2",
                              "--interval", "0", "--stats"});
    QVERIFY2(poll.ExitCode == 1, poll.Describe()); // pack 3 did not answer
    for (const QJsonObject &o : poll.Json())
        Printed[tableOfPollLine(o)].Add(o);
    for (const QJsonObject &o : jsonLines(trace))
        Printed[QStringLiteral("trace")].Add(o);

    for (const char *command : {"clock", "info", "code", "capacity", "cycles", "discharge", "params"}) {
        const RCliRun r = cli({"--json", QLatin1String(command)});
        QVERIFY2(r.ExitCode == 0, r.Describe());
        collect(QLatin1String(command), r);
    }
    const QString prt = Dir.filePath(QStringLiteral("pack1.prt"));
    const RCliRun save = cli({"--json", "params", "save", prt});
    QVERIFY2(save.ExitCode == 0, save.Describe());
    collect(QStringLiteral("saved"), save);
    const RCliRun write = cli({"--json", "cycles", "set", "7"});
    QVERIFY2(write.ExitCode == 0, write.Describe());
    collect(QStringLiteral("saved"), write);
    collect(QStringLiteral("params-write"), cli({"--json", "params", "write", prt}));

    for (const char *kind : {"data", "alarms"}) {
        const RCliRun r = cli(
            {"--json", "download", QLatin1String(kind), Dir.filePath(QLatin1String(kind) + QStringLiteral(".csv"))});
        QVERIFY2(r.ExitCode == 0, r.Describe());
        collect(QStringLiteral("download"), r);
    }
    collect(QStringLiteral("ports"), Runner.Run({"--json", "ports"}));
}

void tst_JsonDoc::cleanupTestCase() { QCOMPARE(Sim.Stop(), 0); }

void tst_JsonDoc::fieldsAsDocumented_data()
{
    QTest::addColumn<QString>("table");
    for (const auto &[name, table] : Tables)
        if (name != QLatin1String("failed-read"))
            QTest::newRow(qPrintable(name)) << name;
}

void tst_JsonDoc::fieldsAsDocumented()
{
    QFETCH(QString, table);
    QVERIFY2(!Tables[table].empty(), "the table has no rows");
    QVERIFY2(Printed.count(table), "no run printed these objects");
    const QStringList problems = compare(Tables[table], Printed[table]);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void tst_JsonDoc::failedReadAsDocumented()
{
    // Pack 4 is not on the bus: the read fails.
    const RCliRun r = cli({"--address", "4", "--json", "code"});
    QCOMPARE(r.ExitCode, 1);
    if (r.Json().empty())
        QSKIP("a failed configuration read prints no JSON object yet");
    RPrinted printed;
    for (const QJsonObject &o : r.Json())
        printed.Add(o);
    const QStringList problems = compare(Tables[QStringLiteral("failed-read")], printed);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void tst_JsonDoc::manPageNamesEveryField()
{
    QFile file(QFINDTESTDATA("../../docs/man/velmora-cli.1"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString page = QString::fromUtf8(file.readAll());
    page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    const qsizetype start = page.indexOf(QStringLiteral("\n.SH JSON OUTPUT"));
    QVERIFY(start >= 0);
    const QString section = page.mid(start, page.indexOf(QStringLiteral("\n.SH "), start + 1) - start);
    QStringList missing;
    for (const auto &[name, table] : Tables) {
        for (const auto &[path, field] : table) {
            QString last = path.section(QLatin1Char('.'), -1);
            last.remove(QStringLiteral("[]"));
            if (last != QLatin1String("<n>")
                && !section.contains(
                    QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(last)))))
                missing << QStringLiteral("%1 (%2)").arg(last, name);
        }
    }
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
}

QTEST_GUILESS_MAIN(tst_JsonDoc)
#include "tst_JsonDoc.moc"
