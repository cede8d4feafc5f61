/*
 * Keeps a gateway's name and retained topics for one port in a JSON file. Load replaces the
 * in-memory state with the file's contents. SetDerivedName, Add and Remove mark the record changed
 * only when the state really differs. Save writes the whole file through QSaveFile only when it is
 * marked, then clears the mark.
 */
#include "cli/MqttGatewayRecord.h"

#include "cli/MqttOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

QString TMqttGatewayRecord::FileFor(const QString &port)
{
    // FileFor only builds the path under velmora/mqtt in the generic data location; Save creates
    // the folder.
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmora/mqtt");
    // The port is cleaned like a name: "/dev/ttyUSB0" becomes "_dev_ttyUSB0", and then
    // "dev_ttyUSB0" once the leading underscore is stripped. A port with no character kept becomes
    // "port".
    QString key = MqttOptions::CleanName(port);
    if (key.isEmpty())
        key = QStringLiteral("port");
    return folder + QLatin1Char('/') + key + QStringLiteral(".json");
}

QString TMqttGatewayRecord::Load()
{
    // The state is cleared first, so every return, including the failures below, leaves an
    // unchanged record: empty when the file is missing or bad.
    Name.clear();
    Topics.clear();
    Changed = false;
    QFile f(File);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(File, f.errorString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    // A parse error or a document that is not an object leaves the record empty. The caller gets
    // the text and can still go on with the empty record.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return QStringLiteral("%1 is not a gateway record; starting a new one").arg(File);
    const QJsonObject o = doc.object();
    // The name is cleaned again, so a name edited in the file keeps only the characters CleanName
    // keeps. Retained entries that are not strings, or are empty, are skipped.
    Name = MqttOptions::CleanName(o.value("name").toString());
    for (const QJsonValue &t : o.value("retained").toArray())
        if (t.isString() && !t.toString().isEmpty())
            Topics.insert(t.toString().toUtf8());
    return {};
}

QString TMqttGatewayRecord::Save()
{
    // Nothing is written while unchanged, so a Load followed by a Save leaves the file alone.
    if (!Changed)
        return {};
    // A folder that cannot be made shows up as the open error below.
    QDir().mkpath(QFileInfo(File).absolutePath());
    QJsonArray topics;
    for (const QByteArray &t : Topics)
        topics.append(QString::fromUtf8(t));
    QSaveFile f(File);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(File, f.errorString());
    f.write(QJsonDocument(QJsonObject{{"name", Name}, {"retained", topics}}).toJson());
    // On a failed commit Changed stays true, so a later Save tries again.
    if (!f.commit())
        return QStringLiteral("cannot write %1: %2").arg(File, f.errorString());
    Changed = false;
    return {};
}

void TMqttGatewayRecord::SetDerivedName(const QString &name)
{
    // Once Changed is set it stays set until a save. Setting the same name again does not set it.
    Changed = Changed || name != Name;
    Name = name;
}

// insert reports true only for a new topic, and erase counts only a topic that is present. A
// duplicate add or a missing remove therefore leaves Changed as it was.
void TMqttGatewayRecord::Add(const QByteArray &topic) { Changed = Topics.insert(topic).second || Changed; }

void TMqttGatewayRecord::Remove(const QByteArray &topic) { Changed = Topics.erase(topic) > 0 || Changed; }
