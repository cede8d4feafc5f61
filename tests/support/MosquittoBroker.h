#pragma once
// A mosquitto broker of the test's own: its configuration in a temporary
// folder, listening on 127.0.0.1 on a free port, stopped (SIGTERM) when the
// object goes. Stop() and Start() again keep the port and the configuration,
// so a test can take the broker away and bring it back.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class MosquittoBroker
{
public:
    static QString ProgramPath(); // VELMORA_MOSQUITTO or /usr/sbin/mosquitto

    MosquittoBroker() = default;
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    // Extra lines for the configuration file (password_file, persistence ...);
    // set before the first Start(). "%DIR%" stands for the broker's folder.
    void SetExtraConfig(const QStringList &lines) { Extra = lines; }
    // Starts and waits (up to timeoutMs) until the port takes connections.
    bool Start(int timeoutMs = 30000);
    // SIGTERM and wait; returns false when it had to be killed.
    bool Stop(int timeoutMs = 30000);

    quint16 Port() const { return PortNo; }
    QString HostPort() const { return QStringLiteral("127.0.0.1:%1").arg(PortNo); }
    QString Folder() const { return Dir.path(); }
    QString Output() { return QString::fromUtf8(Proc.readAll()); }

    // A TCP port on 127.0.0.1 that nothing listens on right now.
    static quint16 FreePort();
    // Whether something accepts TCP connections on 127.0.0.1:port.
    static bool Listening(quint16 port);

private:
    QTemporaryDir Dir;
    QStringList Extra;
    QProcess Proc;
    quint16 PortNo = 0;
};
