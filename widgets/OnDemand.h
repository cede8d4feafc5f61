#pragma once
// The steps every on-demand button of the pages shares: the port must be
// open (else "串口没有打开！"), a write or delete is confirmed first (OK and
// Cancel, Cancel the default), one command runs, and its result is shown:
// the error text of the result code, or "操作成功！".
//
// TOnDemandCommand runs that one command off the window thread: a command
// can take seconds on a slow line, and the window keeps answering meanwhile.

#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <functional>

class TBackgroundCall;
class TSession;

namespace OnDemand {

// True when the session's port is open; otherwise tells the user so.
bool PortReady(const TSession &session, QWidget *parent);
// Why a command cannot go out now: the port is not open, or (while the
// user has it open) its connection was lost and the polling thread is
// opening it again, with the system's reason when the last open failed.
QString PortClosedMessage(const TSession &session);
// Asks the language text `textId` (the simplified-Chinese `design` when the
// text is missing), with the lines of `sending` (what a write will send)
// below the question; true only on OK.
bool Confirm(QWidget *parent, quint16 textId, const QString &design, const QStringList &sending = {});
// Shows the outcome of one command.
void ShowResult(QWidget *parent, quint8 code);
// The success message ("操作成功！").
QString Succeeded();

} // namespace OnDemand

// One command of a page at a time, on a worker thread (the link's command
// lock keeps it from overlapping a poll). While it runs, the progress line
// says what is under way and the page's command controls are disabled; a
// second command is refused. Its end runs on the window thread: the controls
// come back, the progress line empties, then `done` shows the result.
//
// The record pages use it without a progress line or controls: they count
// the records read themselves and keep their Stop button live.
//
// Owned by its page (Qt parent): when the page goes with a command under way
// the exchange is waited for and its `done` dropped, so nothing of the page
// is touched after it is gone. `work` must therefore reach nothing of the
// page: it gets copies in and hands its outputs back through shared captures.
class TOnDemandCommand : public QObject
{
    Q_OBJECT

public:
    TOnDemandCommand(QLabel *progressLine, QWidget *page);
    ~TOnDemandCommand() override;

    // Disabled while a command runs and enabled again after it (a container
    // disables every control in it and keeps their own states).
    void SetControls(const QList<QWidget *> &controls);
    // Starts `work` with `progress` on the progress line; `done` gets its
    // result code on the window thread. False, and nothing started, while a
    // command runs.
    bool Run(const QString &progress, std::function<quint8()> work, std::function<void(quint8)> done);
    bool Busy() const;
    // Waits until the command under way has ended and its result is shown,
    // processing events meanwhile (before the port closes or the model goes).
    void WaitForEnd();

private:
    void SetRunning(bool running);

    TBackgroundCall *Call;
    QPointer<QLabel> ProgressLine;
    QList<QPointer<QWidget>> Controls;
};
