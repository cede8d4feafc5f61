#include "platform/TcpPorts.h"

#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString settingsFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // A single file for every instance of the program, so addresses one instance saves show up in
    // another's Load.
    return dir + QStringLiteral("/velmora/ports.ini");
}

QString key(int port) { return QStringLiteral("Tcp/%1").arg(port); }

} // namespace

int TTcpPorts::Open(int port)
{
    Close(port);
    const std::optional<RTcpEndpoint> endpoint = TcpEndpoint::Parse(Name(port));
    int &failure = Failures[Index(port)];
    // A number without a valid address, such as an unassigned one whose name is empty, fails with
    // NoDevice before any socket is made.
    failure = endpoint ? Lines[Index(port)].Connect(*endpoint) : ComOpenFailure::NoDevice;
    if (failure != ComOpenFailure::None)
        return 2;
    // Saved only after a successful connect, so an address that never connected is not offered at
    // the next start.
    Remember(port);
    return 0;
}

void TTcpPorts::Close(int port) { Lines[Index(port)].Close(); }

void TTcpPorts::CloseAll()
{
    for (TTcpLine &line : Lines)
        line.Close();
}

bool TTcpPorts::IsOpen(int port) const { return Lines[Index(port)].Up(); }

int TTcpPorts::Exchange(int port, const QByteArray &request, char *rx, int capacity, int timeoutMs, QByteArray *arrived,
                        QByteArray *discarded, qint32 *settleUs)
{
    return Lines[Index(port)].Exchange(Guards[Index(port)], request, rx, capacity, timeoutMs, arrived, discarded,
                                       settleUs);
}

int TTcpPorts::Failure(int port) const { return Failures[Index(port)]; }

int TTcpPorts::Add(const QString &text)
{
    const std::optional<RTcpEndpoint> endpoint = TcpEndpoint::Parse(text);
    if (!endpoint)
        return 0;
    const QString name = endpoint->Name();
    QMutexLocker lock(&NamesMutex);
    Load();
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (Names[i] == name)
            return ComPortRange::FirstNetwork + int(i);
    // A free number; failing that, the lowest one whose address is not open.
    std::size_t free = Names.size();
    for (std::size_t i = 0; i < Names.size() && free == Names.size(); ++i)
        if (Names[i].isEmpty())
            free = i;
    // With no empty number left, take the lowest whose line is down and replace its address; if
    // every line is open, the result is 0.
    for (std::size_t i = 0; i < Names.size() && free == Names.size(); ++i)
        if (!Lines[i].Up())
            free = i;
    if (free == Names.size())
        return 0;
    Names[free] = name;
    Pending[free] = true;
    return ComPortRange::FirstNetwork + int(free);
}

QList<int> TTcpPorts::Known()
{
    QMutexLocker lock(&NamesMutex);
    Load();
    QList<int> known;
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (!Names[i].isEmpty())
            known.append(ComPortRange::FirstNetwork + int(i));
    return known;
}

QString TTcpPorts::Name(int port)
{
    QMutexLocker lock(&NamesMutex);
    return Names[Index(port)];
}

void TTcpPorts::Load()
{
    // Another instance may have added addresses since; ours that are waiting
    // to connect or open stay as they are.
    const QSettings store(settingsFile(), QSettings::IniFormat);
    for (int port = ComPortRange::FirstNetwork; port <= ComPortRange::Last; ++port) {
        const std::size_t i = Index(port);
        const QString saved = store.value(key(port)).toString();
        // Invalid or missing entries leave the current name as it is, and no entry ever clears
        // one.
        if (!Pending[i] && !Lines[i].Up() && TcpEndpoint::Parse(saved))
            Names[i] = TcpEndpoint::Parse(saved)->Name();
    }
}

void TTcpPorts::Remember(int port)
{
    QMutexLocker lock(&NamesMutex);
    const std::size_t i = Index(port);
    if (!Pending[i])
        return;
    Pending[i] = false;
    QSettings store(settingsFile(), QSettings::IniFormat);
    store.setValue(key(port), Names[i]);
}
