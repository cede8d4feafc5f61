#pragma once
// Where velmora-cli writes: results on standard output (text lines or one
// JSON object per line), errors and the progress line on standard error.
// Everything goes out as UTF-8.

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

class TCliOutput
{
public:
    explicit TCliOutput(bool json) : AsJson(json) { }

    bool Json() const { return AsJson; }

    void Line(const QString &text) const;
    // "label: value" with the labels of one block aligned; control
    // characters in the value are shown escaped ("\x1b").
    void Field(const QString &label, const QString &value) const;
    static QString Printable(const QString &text);
    void Object(const QJsonObject &object) const;
    void ErrorLine(const QString &text) const;

    // The text of a result code ("175--No response") on standard error; returns exit status 1.
    int Fail(quint8 code) const;
    // A failure that has no result code; returns exit status 1.
    int Fail(const QString &text) const;
    // A poll or download ended by Ctrl+C or SIGTERM: "Interrupted" on standard
    // error; returns exit status 130, the shell's status of a run ended by Ctrl+C.
    int Interrupted() const;
    static constexpr int ExitInterrupted = 130;
    // A write or delete that succeeded: the success text, or {"ok": true}; returns 0.
    int Done() const;

    // A progress line that rewrites itself; only when standard error is a terminal.
    void Progress(const QString &text);
    void EndProgress();

    static bool ErrorIsTerminal();

private:
    bool AsJson;
    bool ProgressShown = false;
};
