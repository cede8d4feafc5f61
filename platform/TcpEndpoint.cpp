#include "platform/TcpEndpoint.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

const QLatin1String Scheme("tcp://");

// A host name: labels of letters, digits and inner hyphens, joined by dots.
bool validHostName(const QString &host)
{
    static const QRegularExpression name(QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:"
                                                        "\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return name.match(host).hasMatch();
}

} // namespace

QString RTcpEndpoint::Name() const
{
    // An IPv6 host such as "::1" is written "[::1]" so its colons are not read as the port
    // separator.
    const QString host = Host.contains(':') ? QStringLiteral("[%1]").arg(Host) : Host;
    return QStringLiteral("tcp://%1:%2").arg(host).arg(Port);
}

namespace TcpEndpoint {

bool IsTcpName(const QString &text) { return text.trimmed().startsWith(Scheme, Qt::CaseInsensitive); }

std::optional<RTcpEndpoint> Parse(const QString &text)
{
    if (!IsTcpName(text))
        return std::nullopt;
    const QString rest = text.trimmed().mid(Scheme.size());
    // The last colon separates the port, so an IPv6 host keeps its own colons; a colon at 0 means
    // an empty host and is refused.
    const qsizetype colon = rest.lastIndexOf(':');
    if (colon <= 0)
        return std::nullopt;
    QString host = rest.left(colon);
    const QString portText = rest.mid(colon + 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // At most five digits keeps toInt from overflowing; "65536" passes here and is refused by the
    // range check, as "0" is.
    if (!digits.match(portText).hasMatch())
        return std::nullopt;
    const int port = portText.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    if (host.startsWith('[') && host.endsWith(']')) {
        host = host.mid(1, host.size() - 2);
        const QHostAddress address(host);
        if (address.protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
        return RTcpEndpoint{address.toString(), quint16(port)};
    }
    if (host.contains(':'))
        return std::nullopt; // an IPv6 address needs its brackets
    const QHostAddress address(host);
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return RTcpEndpoint{address.toString(), quint16(port)};
    static const QRegularExpression dotted(QStringLiteral("^[0-9.]+$"));
    if (!validHostName(host) || dotted.match(host).hasMatch())
        return std::nullopt; // a name, or an IPv4 address that did not read as one
    // Lowercased so the same host written in another case gives the same endpoint and name.
    return RTcpEndpoint{host.toLower(), quint16(port)};
}

} // namespace TcpEndpoint
