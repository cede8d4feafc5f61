#pragma once
// The address of a serial device server: "tcp://HOST:PORT", where HOST is a
// name, an IPv4 address or an IPv6 address in brackets ("tcp://[::1]:4001")
// and PORT is 1..65535. Plain text handling, no network: the port layer,
// the window and the command-line tool check an address with it before any
// connection is tried.

#include <QString>
#include <QtGlobal>

#include <optional>

struct RTcpEndpoint
{
    QString Host; // without brackets
    quint16 Port = 0;

    // The address in its one written form: "tcp://host:port", a name in
    // lower case, an IPv6 address in brackets.
    QString Name() const;
    bool operator==(const RTcpEndpoint &) const = default;
};

namespace TcpEndpoint {

// True for text that names a network port (begins with "tcp://", in any case),
// whether or not the rest is a valid address.
bool IsTcpName(const QString &text);
// The endpoint the text names; nothing when it is no valid "tcp://HOST:PORT".
std::optional<RTcpEndpoint> Parse(const QString &text);

} // namespace TcpEndpoint
