#pragma once
// TTcpLine: one raw TCP connection to a serial device server, exchanging the
// same request and reply texts as a serial port. It is driven the way the
// serial layer drives a QSerialPort, by the same receive unit
// (platform/SerialReceive.h): input waiting before a request is discarded,
// an echo is dropped, a reply is complete at a whole frame, and after an
// exchange without a complete reply the caller's TLineGuard has the next
// exchange wait for a quiet line first.
//
// The socket belongs to the thread that connects it (the serial I/O thread);
// every function but Up() must be called there.

#include "platform/TcpEndpoint.h"

#include <QByteArray>

#include <atomic>
#include <memory>

class QTcpSocket;
class TLineGuard;

class TTcpLine
{
public:
    // How long a connection may take before the host counts as unreachable.
    static constexpr int ConnectMs = 3000;

    TTcpLine();
    ~TTcpLine();
    TTcpLine(const TTcpLine &) = delete;
    TTcpLine &operator=(const TTcpLine &) = delete;

    // Connects; ComOpenFailure::None when connected, else why not.
    int Connect(const RTcpEndpoint &endpoint);
    void Close();
    // False once the server closed the connection or it broke. Any thread.
    bool Up() const { return Connected; }

    // One exchange, with the serial layer's meaning of every argument and of
    // the result (COM_ReadWriteSerialTraced).
    int Exchange(TLineGuard &guard, const QByteArray &request, char *rx, int capacity, int timeoutMs,
                 QByteArray *arrived, QByteArray *discarded, qint32 *settleUs);

private:
    void Settle(TLineGuard &guard, QByteArray *discarded);
    bool StillConnected();

    std::unique_ptr<QTcpSocket> Socket;
    std::atomic<bool> Connected{false};
};
