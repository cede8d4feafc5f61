#include "cli/CliOutput.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/Terminal.h"

#include <QJsonDocument>

#include <cstdio>

namespace {

constexpr int FieldLabelWidth = 28;

void write(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

} // namespace

void TCliOutput::Line(const QString &text) const { write(stdout, text + QLatin1Char('\n')); }

namespace {

// C0 controls, DEL and the C1 controls (0x80-0x9F, e.g. 0x9B, which some
// terminals take as the start of a control sequence).
bool isControl(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }

QString escaped(const QString &text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (isControl(c) && !(keepLineBreaks && c == u'\n'))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QString TCliOutput::Printable(const QString &text)
{
    // A controller's texts may carry escape or bell characters; on a
    // terminal they would act instead of showing.
    return escaped(text, false);
}

void TCliOutput::Field(const QString &label, const QString &value) const
{
    // Continuation lines of a block leave the label empty, without a colon.
    const QString head = label.isEmpty() ? QString() : label + QLatin1Char(':');
    Line(QStringLiteral("%1 %2").arg(head, -FieldLabelWidth).arg(Printable(value)));
}

void TCliOutput::Object(const QJsonObject &object) const
{
    write(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n'));
}

void TCliOutput::ErrorLine(const QString &text) const
{
    // Error texts quote what was read (a line of a .prt file, a device
    // name): its control characters are shown, not acted on.
    write(stderr, escaped(text, true) + QLatin1Char('\n'));
}

int TCliOutput::Fail(quint8 code) const
{
    ErrorLine(TTextOper().GetErrorText(code));
    return 1;
}

int TCliOutput::Fail(const QString &text) const
{
    ErrorLine(text);
    return 1;
}

int TCliOutput::Interrupted() const
{
    ErrorLine(QStringLiteral("Interrupted"));
    return ExitInterrupted;
}

int TCliOutput::Done() const
{
    if (AsJson)
        Object({{QStringLiteral("ok"), true}});
    else
        Line(TTextOper().GetText(TextId::OperationSucceeded));
    return 0;
}

bool TCliOutput::ErrorIsTerminal() { return Terminal::StandardErrorIsTerminal(); }

void TCliOutput::Progress(const QString &text)
{
    if (!ErrorIsTerminal())
        return;
    // Carriage return and erase to the end of the line: the line is rewritten in place.
    write(stderr, QStringLiteral("\r%1\x1b[K").arg(text));
    ProgressShown = true;
}

void TCliOutput::EndProgress()
{
    if (ProgressShown)
        write(stderr, QStringLiteral("\n"));
    ProgressShown = false;
}
