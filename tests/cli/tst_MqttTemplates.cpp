// The Home Assistant templates of the discovery configs, rendered by Jinja
// (python3-jinja2, the engine Home Assistant uses) against real state
// samples: each sensor renders a number and each binary sensor ON or OFF,
// with the values the pack reported, and a read that failed renders nothing
// (Home Assistant then keeps the entity's last value) rather than zeros.

#include "AnalogSample.h"
#include "cli/MqttMessages.h"
#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/TextOper.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

// Timeout in milliseconds for starting and for finishing the Python process, two minutes each.
constexpr int Generous = 120000;

// Reads {"templates": {topic: template}, "states": {name: state}} and prints
// {topic: {name: rendered text}}.
constexpr char Renderer[] = R"(
import json, sys, jinja2
job = json.load(sys.stdin)
env = jinja2.Environment()
out = {}
for topic, text in job["templates"].items():
    t = env.from_string(text)
    out[topic] = {name: t.render(value_json=state).strip() for name, state in job["states"].items()}
json.dump(out, sys.stdout)
)";

// Prefers the interpreter at /usr/bin/python3 when that file exists, and otherwise leaves QProcess
// to find python3 on the search path.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// The discovery configs and the state messages are built from these same names, so the topics and
// the state payloads belong to one device.
const RMqttNames Names{QStringLiteral("velmora"), QStringLiteral("rack")};
// Used both for the sample pack and for the discovery call, so a cell_016 entity exists and the
// data rows can read the sixteenth cell.
constexpr int Cells = 16;

// Builds one sample poll of pack 1 at address 1. With flags it sets one balancing cell and one bit
// in each of four alarm status bytes. A nonzero result code marks that read as failed.
RLivePoll poll(quint8 analogResult, quint8 alarmResult, bool flags)
{
    RLivePoll p;
    p.Address = 1;
    p.Analog = AnalogSample::Pack(1, Cells, 4, 3);
    p.Analog.PackNo = 1;
    p.Alarm.PackNo = 1;
    // Cleared first so that with flags exactly cell 4 balances, which the balancing_cells row
    // expects as 1. Without flags no cell balances, and the balancing row expects OFF.
    p.Analog.CellBalance = {};
    if (flags) {
        p.Analog.CellBalance[4] = 1;
        p.Alarm.Status[0] = 0x01; // CellOverVoltageAlarm
        p.Alarm.Status[1] = 0x80; // ShortCircuitProtect
        p.Alarm.Status[4] = 0x40; // Charging
        p.Alarm.Status[5] = 0x02; // CfetOn
    }
    // everyTemplateRenders expects an empty rendering from every template that reads a part whose
    // result here is nonzero.
    p.AnalogResult = analogResult;
    p.AlarmResult = alarmResult;
    return p;
}

// Returns the fourth slash-separated part of a topic, counting from 0, so "a/b/c/d/e" gives "d".
// valuesAreThePacks matches entity names against it.
QString key(const QString &topic) { return topic.section(QLatin1Char('/'), 3, 3); }

} // namespace

class tst_MqttTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTemplateRenders();
    void valuesAreThePacks_data();
    void valuesAreThePacks();

private:
    // Filled once by initTestCase; both test functions only read it.
    QJsonObject Rendered; // topic -> state name -> text
    // Keyed by the state names the renderer receives; the map keeps them sorted.
    std::map<QString, RLivePoll> Polls;
    std::vector<RMqttMessage> Configs;
};

// Collects every config's value_template by topic and every sample's state payload by name. One
// python3 run then renders each template against each state, and the result is kept in Rendered
// for the tests that follow.
void tst_MqttTemplates::initTestCase()
{
    // The language is set before any discovery or state message is built.
    TTextOper().SetLanguage(1);
    Polls = {{"flags", poll(0, 0, true)},
             {"quiet", poll(0, 0, false)},
             {"analogFailed", poll(ResultCode::NoResponse, 0, true)},
             {"alarmFailed", poll(0, ResultCode::NoResponse, true)},
             {"bothFailed", poll(ResultCode::NoResponse, ResultCode::NoResponse, false)}};
    Configs = MqttMessages::Discovery(Names, RPackIdentity{1, QStringLiteral("P1"), {}, {}, 1}, Cells);
    QJsonObject templates, states;
    for (const RMqttMessage &m : Configs)
        templates.insert(QString::fromUtf8(m.Topic),
                         QJsonDocument::fromJson(m.Payload).object().value("value_template").toString());
    // Each state payload is passed as a JSON object, which the script hands to every template as
    // value_json.
    for (const auto &[name, p] : Polls)
        states.insert(name, QJsonDocument::fromJson(MqttMessages::State(Names, p, 1).Payload).object());

    QProcess py;
    // The script comes in through -c, so only the job has to go through standard input.
    py.start(python(), {"-c", QString::fromUtf8(Renderer)});
    QVERIFY2(py.waitForStarted(Generous), "python3 is not installed (scripts/install-deps.sh)");
    py.write(QJsonDocument(QJsonObject{{"templates", templates}, {"states", states}}).toJson(QJsonDocument::Compact));
    // Closing the channel ends standard input. json.load reads to that end, so without this step
    // the script would wait until the timeout.
    py.closeWriteChannel();
    QVERIFY(py.waitForFinished(Generous));
    const QByteArray err = py.readAllStandardError();
    // On a nonzero exit the failure message carries Python's standard error, such as the import
    // error when jinja2 is missing.
    QVERIFY2(py.exitCode() == 0, (err + "\n(python3-jinja2 comes with scripts/install-deps.sh)").constData());
    Rendered = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    // Expects one rendered entry per config. Two configs with the same topic would collapse into
    // one key here and fail this count.
    QCOMPARE(Rendered.size(), qsizetype(Configs.size()));
}

// Checks only the kind of each rendered text, for every config against every sample state; the
// actual values are checked in valuesAreThePacks.
void tst_MqttTemplates::everyTemplateRenders()
{
    for (const RMqttMessage &m : Configs) {
        const QString topic = QString::fromUtf8(m.Topic);
        const QString tmpl = QJsonDocument::fromJson(m.Payload).object().value("value_template").toString();
        // A template that names value_json.alarm is judged by the alarm read, and any other by the
        // analog read. So with analogFailed, an alarm template must still give ON or OFF.
        const bool readsAlarm = tmpl.contains(QLatin1String("value_json.alarm"));
        const bool binary = topic.contains(QLatin1String("/binary_sensor/"));
        for (const auto &[name, p] : Polls) {
            const QString text = Rendered.value(topic).toObject().value(name).toString();
            const QString where = topic + QLatin1Char(' ') + name + QStringLiteral(": '") + text + QLatin1Char('\'');
            // A failed read must render nothing.
            if ((readsAlarm ? p.AlarmResult : p.AnalogResult) != 0) {
                QVERIFY2(text.isEmpty(), qPrintable(where));
            } else if (binary) {
                QVERIFY2(text == QLatin1String("ON") || text == QLatin1String("OFF"), qPrintable(where));
            } else {
                bool number = false;
                text.toDouble(&number);
                QVERIFY2(number, qPrintable(where));
            }
        }
    }
}

// Expected values are computed from the same flags sample that the state payload is built from, so
// the rows follow whatever AnalogSample produces.
void tst_MqttTemplates::valuesAreThePacks_data()
{
    const RPackAnalog a = poll(0, 0, true).Analog;
    int high = 1, low = 1;
    // The cell spread row expects the highest cell voltage minus the lowest nonzero one.
    const quint16 highest = TDevInfo::MaxValue(a.CellVoltage, high);
    const quint16 lowest = TDevInfo::MinNonZeroValue(a.CellVoltage, low);
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expected");
    QTest::newRow("voltage") << "voltage"
                             << "flags" << QString::number(a.Voltage.ToDouble());
    // Power is expected as voltage times current rounded to one place. For example, 52.1 V and
    // -3.2 A give -166.72; times 10 that is -1667.2, rounded to -1667, so the result is -166.7.
    QTest::newRow("power") << "power"
                           << "flags"
                           << QString::number(std::round(a.Voltage.ToDouble() * a.Current.ToDouble() * 10) / 10);
    QTest::newRow("cycles") << "cycle_count"
                            << "flags" << QString::number(a.CycleCount);
    QTest::newRow("cell delta") << "cell_spread"
                                << "flags" << QString::number(highest - lowest);
    // cell_016 is the sixteenth cell, index 15.
    QTest::newRow("cell 16") << "cell_016"
                             << "flags" << QString::number(a.CellVoltage[15]);
    QTest::newRow("balancing count") << "balancing_cells"
                                     << "flags"
                                     << "1";
    QTest::newRow("balancing") << "balancing"
                               << "flags"
                               << "ON";
    QTest::newRow("not balancing") << "balancing"
                                   << "quiet"
                                   << "OFF";
    QTest::newRow("any alarm") << "any_alarm"
                               << "flags"
                               << "ON";
    QTest::newRow("no alarm") << "any_alarm"
                              << "quiet"
                              << "OFF";
    QTest::newRow("any protection") << "any_protection"
                                    << "flags"
                                    << "ON";
    QTest::newRow("no protection") << "any_protection"
                                   << "quiet"
                                   << "OFF";
    // Only bit 0x01 is set in status byte 0, so cell_over_voltage_alarm is ON while
    // pack_over_voltage_alarm stays OFF. The pair checks that a flag template picks out its own
    // bit.
    QTest::newRow("the alarm flag") << "cell_over_voltage_alarm"
                                    << "flags"
                                    << "ON";
    QTest::newRow("another alarm flag") << "pack_over_voltage_alarm"
                                        << "flags"
                                        << "OFF";
    QTest::newRow("CFET") << "cfet_on"
                          << "flags"
                          << "ON";
    // In status byte 5 only the CFET bit is set, so DFET must read OFF.
    QTest::newRow("DFET") << "dfet_on"
                          << "flags"
                          << "OFF";
    QTest::newRow("charging") << "charging"
                              << "flags"
                              << "ON";
    // With the analog read failed and the alarm read good, alarm entities still render their
    // state.
    QTest::newRow("alarm state kept through a failed analog read") << "any_alarm"
                                                                   << "analogFailed"
                                                                   << "ON";
    QTest::newRow("values kept through a failed alarm read") << "voltage"
                                                             << "alarmFailed" << QString::number(a.Voltage.ToDouble());
}

// Finds the single rendered topic whose entity part equals the row's entity and compares its text
// for the row's state. Numeric text is compared as a double, so "36.50" matches "36.5"; any other
// text must match exactly.
void tst_MqttTemplates::valuesAreThePacks()
{
    QFETCH(QString, entity);
    QFETCH(QString, state);
    QFETCH(QString, expected);
    int found = 0;
    for (auto it = Rendered.begin(); it != Rendered.end(); ++it) {
        if (key(it.key()) != entity)
            continue;
        ++found;
        const QString text = it.value().toObject().value(state).toString();
        bool number = false;
        const double value = text.toDouble(&number);
        if (number)
            QCOMPARE(value, expected.toDouble());
        else
            QCOMPARE(text, expected);
    }
    // A count of zero means no config has that entity; two means the name appears under two
    // topics.
    QCOMPARE(found, 1);
}

QTEST_GUILESS_MAIN(tst_MqttTemplates)
#include "tst_MqttTemplates.moc"
