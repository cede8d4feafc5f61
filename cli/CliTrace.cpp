/*
 * Writes each link exchange as one compact JSON line to a file. Open opens the file for appending
 * and installs a LinkTrace listener that captures this object. The destructor removes that
 * listener again.
 */
#include "cli/CliTrace.h"

#include "link/LinkTrace.h"
#include "model/TraceFormat.h"
#include "platform/RegularFile.h"

#include <QJsonDocument>

TCliTraceFile::~TCliTraceFile()
{
    // Only an opened file has a listener installed. Clearing it stops further calls into this
    // object once it is gone.
    if (File.isOpen())
        LinkTrace().SetListener({});
}

QString TCliTraceFile::Open(const QString &path)
{
    File.setFileName(path);
    // A FIFO or device is refused at once, never waited on.
    if (const QString reason = RegularFile::Open(File, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        !reason.isEmpty())
        return QStringLiteral("--trace: cannot write %1 (%2)").arg(path, reason);
    LinkTrace().SetListener([this, path](const RTraceEntry &entry) {
        const QByteArray line = QJsonDocument(TraceFormat::Json(entry)).toJson(QJsonDocument::Compact) + '\n';
        // A short write or a failed flush records only the first error text. Later entries are
        // still written.
        if ((File.write(line) != line.size() || !File.flush()) && WriteError.isEmpty())
            WriteError = QStringLiteral("--trace: writing %1 failed (%2)").arg(path, File.errorString());
    });
    return {};
}
