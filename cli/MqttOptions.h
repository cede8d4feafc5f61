#pragma once
// Options of `velmora-cli ... mqtt`: where the broker is, how topics are
// named, which entities Home Assistant gets, when a pack counts as gone, and
// the credentials. Passwords never come from the command line: only from a
// file (--password-file), a systemd credential (CredentialName in
// $CREDENTIALS_DIRECTORY) or the environment (PasswordVariable).

#include <QString>

class QCommandLineParser;

struct RMqttOptions
{
    static constexpr int DefaultPort = 1883;
    static constexpr int DefaultTlsPort = 8883;
    static constexpr int DefaultQueueLimit = 5000;
    static constexpr int DefaultOfflineAfter = 3;

    QString Host;
    int Port = 0; // 0: DefaultPort, or DefaultTlsPort with a CA file
    QString TopicPrefix = QStringLiteral("velmora");
    QString Name; // empty: the name kept for this port, or derived once
    int Qos = 1;
    QString Username;
    QString PasswordFile;
    QString CaFile;
    int QueueLimit = DefaultQueueLimit;     // samples kept while the broker is away
    bool CellSensors = false;               // one Home Assistant sensor per cell voltage
    int OfflineAfter = DefaultOfflineAfter; // failed sweeps in a row before a pack is unavailable

    int EffectivePort() const { return Port != 0 ? Port : (CaFile.isEmpty() ? DefaultPort : DefaultTlsPort); }
};

namespace MqttOptions {

// The environment variable that may hold the password.
inline constexpr char PasswordVariable[] = "VELMORA_MQTT_PASSWORD";
// The systemd credential (LoadCredential=) that may hold the password.
inline constexpr char CredentialName[] = "mqtt-password";

// Names of the options below, for the check that they are used with mqtt only.
inline constexpr const char *OptionNames[] = {"broker",        "topic-prefix", "name",  "qos",   "username",
                                              "password-file", "cafile",       "queue", "cells", "offline-after"};

void Declare(QCommandLineParser &parser);
// Reads the options into `o`; false with a reason in `error` when one is wrong.
bool Parse(const QCommandLineParser &parser, RMqttOptions &o, QString &error);
// HOST, HOST:PORT, [IPv6] or [IPv6]:PORT.
bool ParseBroker(const QString &text, RMqttOptions &o, QString &error);

// Letters, digits, '-' and '_' stay; any other character becomes '_';
// underscores at either end are dropped. Topic levels and Home Assistant
// object ids then hold no wildcard, separator or space.
QString CleanName(const QString &text);

// The password: the first line of --password-file, else of the credential
// file $CREDENTIALS_DIRECTORY/CredentialName when systemd passed one, else
// the environment variable, else empty. Only with a user name. False with a
// reason when the file cannot be read.
bool ReadPassword(const RMqttOptions &o, QString &password, QString &error);
// The password credential systemd passed to the service; empty when none.
QString CredentialFile();

} // namespace MqttOptions
