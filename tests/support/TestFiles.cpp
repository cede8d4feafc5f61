/*
 * File helpers for tests: raw reads and writes, and reading a CRLF text file into lines.
 */
#include "TestFiles.h"

#include <QFile>
#include <QtTest>

QByteArray TestFiles::ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestFiles::WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY2 and QCOMPARE return from this function on failure and mark the current test failed;
    // the caller goes on running.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

TestFiles::RTextLines TestFiles::ReadLines(const QString &path)
{
    QByteArray bytes = ReadBytes(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    RTextLines text;
    if (bytes.isEmpty())
        return text;
    text.EndsWithLineEnd = bytes.endsWith("\r\n");
    // Only CRLF separates lines: "a\r\nb\r\n" gives a and b with EndsWithLineEnd true, and a lone
    // LF stays inside a line.
    text.Lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (text.Lines.last().isEmpty())
        text.Lines.removeLast();
    return text;
}
