#include "cli/CliParameters.h"

#include "model/ParameterFile.h"
#include "core/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/ValueRange.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace CliParameters {

namespace {

using P = TParameterInfo;

bool listed(const RParameterKind &k) { return k.Defined && !k.Names[Language::English].trimmed().isEmpty(); }

QString valueText(const RParameterKind &k)
{
    if (k.DisplayKind == ParameterDisplay::Switch)
        return k.Value > Decimal4() ? QStringLiteral("ON") : QStringLiteral("OFF");
    return P::FormatValue(k.DisplayKind, k.Decimals, k.Value);
}

QString limitText(const RParameterKind &k, Decimal4 limit)
{
    return k.Limited ? P::FormatValue(k.DisplayKind, k.Decimals, limit) : QString();
}

void printText(const TCliOutput &out, const RParameter &set, int language)
{
    const TTextOper texts;
    out.Line(QStringLiteral("%1  %2 %3 %4 %5 %6")
                 .arg(texts.GetText(TextId::ParamColumnNumber), -4)
                 .arg(texts.GetText(TextId::ParamColumnName), -40)
                 .arg(texts.GetText(TextId::ParamColumnValue), 10)
                 .arg(texts.GetText(TextId::ParamColumnUnit), -6)
                 .arg(texts.GetText(TextId::ParamColumnMinimum), 8)
                 .arg(texts.GetText(TextId::ParamColumnMaximum), 8));
    for (const RParameterKind &k : set.Items) {
        if (!listed(k))
            continue;
        out.Line(QStringLiteral("%1  %2 %3 %4 %5 %6")
                     .arg(k.Number, 3, 10, QLatin1Char('0'))
                     .arg(k.Names[size_t(language)].trimmed(), -40)
                     .arg(valueText(k), 10)
                     .arg(texts.GetUnitText(k.UnitCode), -6)
                     .arg(limitText(k, k.Minimum), 8)
                     .arg(limitText(k, k.Maximum), 8));
    }
}

QJsonObject toJson(const RParameter &set, int language)
{
    const TTextOper texts;
    QJsonArray items;
    for (const RParameterKind &k : set.Items) {
        if (!listed(k))
            continue;
        QJsonObject item{
            {"number", k.Number},
            {"name", k.Names[size_t(language)].trimmed()},
            {"value", k.Value.ToDouble()},
            {"text", valueText(k)},
            {"unit", texts.GetUnitText(k.UnitCode)},
            {"switch", k.DisplayKind == ParameterDisplay::Switch},
        };
        if (k.Limited) {
            item.insert("minimum", k.Minimum.ToDouble());
            item.insert("maximum", k.Maximum.ToDouble());
        }
        items.append(item);
    }
    return {{"pack", set.PackNo}, {"parameters", items}};
}

// A fresh set of the pack, read from the controller.
quint8 readSet(TCliSession &session, RParameter &set)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    set = dev.FreshParameters(o.Pack);
    const quint8 code = dev.ReadParameter(o.Address, o.Pack, set);
    if (code == 0)
        dev.StoreParameters(set);
    return code;
}

int read(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    RParameter set;
    if (const quint8 code = readSet(session, set); code != 0)
        return out.Fail(code);
    if (o.Action == TCliAction::Read) {
        if (out.Json())
            out.Object(toJson(set, o.Language));
        else
            printText(out, set, o.Language);
        return 0;
    }
    if (const QString error = WriteParameterFile(set, o.File, o.Language); !error.isEmpty())
        return out.Fail(error);
    if (out.Json())
        out.Object({{"ok", true}, {"file", QFileInfo(o.File).absoluteFilePath()}});
    else
        out.Line(TTextOper().GetText(TextId::OperationSucceeded) + QStringLiteral("*****")
                 + QDir::toNativeSeparators(QFileInfo(o.File).absoluteFilePath()));
    return 0;
}

constexpr int ExitRefused = 2;

// One parameter the write changes.
struct RChange
{
    quint8 Number;
    QString Name;
    QString Old;
    QString New;
};

QList<RChange> changesOf(const RParameter &current, const RParameter &next, int language)
{
    QList<RChange> changes;
    for (size_t i = 0; i < next.Items.size(); ++i) {
        const RParameterKind &before = current.Items[i];
        const RParameterKind &after = next.Items[i];
        if (after.Defined && before.Value != after.Value)
            changes.append(
                {after.Number, after.Names[size_t(language)].trimmed(), valueText(before), valueText(after)});
    }
    return changes;
}

// Says (in text mode) that a value was rounded; its JSON form for the changes object.
QJsonObject roundedNote(const TCliOutput &out, const RParameterKind &kind, Decimal4 given, Decimal4 sent, int language)
{
    const QString name = kind.Names[size_t(language)].trimmed();
    if (!out.Json())
        out.Line(QStringLiteral("%1  %2 %3 is between the steps the pack takes: rounded to %4")
                     .arg(kind.Number, 3, 10, QLatin1Char('0'))
                     .arg(name, given.Format(3), sent.Format(3)));
    return {{"number", kind.Number}, {"name", name}, {"given", given.Format(3)}, {"sent", sent.Format(3)}};
}

void printChanges(const TCliOutput &out, const QList<RChange> &changes, bool writing, const QJsonArray &rounded)
{
    if (out.Json()) {
        QJsonArray items;
        for (const RChange &c : changes)
            items.append(QJsonObject{{"number", c.Number}, {"name", c.Name}, {"old", c.Old}, {"new", c.New}});
        QJsonObject object{{"changes", items}, {"writing", writing}};
        if (!rounded.isEmpty())
            object.insert(QStringLiteral("rounded"), rounded);
        out.Object(object);
        return;
    }
    for (const RChange &c : changes)
        out.Line(QStringLiteral("%1  %2 %3 -> %4")
                     .arg(c.Number, 3, 10, QLatin1Char('0'))
                     .arg(c.Name, -40)
                     .arg(c.Old, 10)
                     .arg(c.New));
    if (changes.isEmpty())
        out.Line(QStringLiteral("No parameter changes."));
}

// The file is loaded on top of the pack's own set, so parameters the file
// does not hold keep the values the pack has; a file with two lines changes
// two parameters, never the rest.
int write(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    RParameter fromFile = dev.FreshParameters(o.Pack);
    RParameterLines lines;
    if (const QString error = ReadParameterFile(fromFile, o.File, &lines); !error.isEmpty()) {
        out.ErrorLine(error);
        // A line that is no number or a value out of range is bad input; a
        // file that cannot be read at all failed.
        return lines.OutOfRange || lines.Malformed ? ExitRefused : 1;
    }
    RParameter current;
    if (const quint8 code = readSet(session, current); code != 0)
        return out.Fail(code);
    RParameter next = current;
    QJsonArray rounded;
    for (quint8 number : lines.Numbers) {
        // A value between the steps its field carries is rounded to the
        // nearest step, and said, instead of being cut down on the way.
        const Decimal4 given = fromFile.Items[number].Value;
        const Decimal4 sent = ValueRange::RoundToStep(number, given);
        if (sent != given && next.Items[number].Defined)
            rounded.append(roundedNote(out, next.Items[number], given, sent, o.Language));
        P::SetValue(number, next, sent);
    }
    // Every value must reach the pack as it is; the catalogue's limits apply
    // unless the pack is asked to restore its defaults.
    if (const auto fault = ValueRange::FirstFault(next, !o.Restore)) {
        out.ErrorLine(ValueRange::FaultMessage(next.Items[fault->Number], fault->Range, o.Language));
        return ExitRefused;
    }
    const QList<RChange> changes = changesOf(current, next, o.Language);
    const bool writing = o.Yes && (!changes.isEmpty() || o.Restore);
    printChanges(out, changes, writing, rounded);
    if (!o.Yes) {
        if (!out.Json())
            out.Line(QStringLiteral("Nothing written: add --yes to write."));
        return 0;
    }
    if (!writing)
        return 0;
    if (const quint8 code = dev.WriteParameter(o.Address, next, o.Restore); code != 0)
        return out.Fail(code);
    // The set as the pack now holds it goes into the model; a failed read-back
    // does not undo the write that succeeded.
    RParameter readBack;
    readSet(session, readBack);
    return out.Done();
}

} // namespace

int Run(TCliSession &session, const TCliOutput &out)
{
    return session.Options().Action == TCliAction::Write ? write(session, out) : read(session, out);
}

} // namespace CliParameters
