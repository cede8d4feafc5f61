/*
 * Runs pdftotext -layout with output to standard output; over 60 seconds or a nonzero exit yields
 * empty text.
 */
#include "PdfText.h"

#include <QProcess>

QString PdfText(const QString &fileName)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
