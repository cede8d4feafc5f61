/*
 * Holds the checks and messages shared by on-demand commands, plus TOnDemandCommand, which runs
 * one command at a time through a TBackgroundCall. Run refuses while a call is busy. Otherwise it
 * starts `work` on the worker, with a shared cell for its result code, then disables the page's
 * controls and shows the progress text. The finishing step re-enables the controls, clears the
 * progress line and then passes the code to `done`.
 */
#include "widgets/OnDemand.h"

#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/PortFailureText.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/SerialPorts.h"
#include "model/Session.h"
#include "platform/BackgroundCall.h"
#include "widgets/MessageBox.h"

#include <QLabel>

#include <memory>

namespace OnDemand {

bool PortReady(const TSession &session, QWidget *parent)
{
    // Both a device object and an open serial port are required; otherwise the user is warned and
    // false is returned.
    if (session.DevInfo && session.DevInfo->IsSerialOpen(session.Port))
        return true;
    ShowWarning(parent, PortClosedMessage(session));
    return false;
}

QString PortClosedMessage(const TSession &session)
{
    const TTextOper texts;
    // When the port is not being kept open, the plain "not open" text is returned. Otherwise the
    // port name is built from its number plus any device name, so port 3 with a device name reads
    // "COM3 (name)". The system's reason is added on a new line only when it is not empty.
    if (!session.PortKeptOpen)
        return texts.GetTextOr(TextId::PortNotOpen, QStringLiteral("串口没有打开！"));
    // The link was lost and the polling thread is opening the port again.
    const quint8 port = session.Port;
    QString name = QStringLiteral("COM%1").arg(port);
    if (const QString device = COM_DeviceName(port); !device.isEmpty())
        name += QStringLiteral(" (%1)").arg(device);
    QString message = texts.GetText(TextId::PortLostReopening).arg(name);
    if (const QString reason = PortFailureText(COM_OpenFailure(port)); !reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    return message;
}

bool Confirm(QWidget *parent, quint16 textId, const QString &design, const QStringList &sending)
{
    const QString question = TTextOper().GetTextOr(textId, design);
    // With no lines to send, only the question is asked. Otherwise a blank line separates it from
    // one line per item sent.
    return AskOkCancel(parent, sending.isEmpty() ? question : question + QStringLiteral("\n\n") + sending.join('\n'));
}

void ShowResult(QWidget *parent, quint8 code)
{
    // Only ResultCode::Success shows the success message; any other code shows its error text with
    // the error icon.
    if (code == ResultCode::Success)
        ShowInfo(parent, Succeeded());
    else
        ShowError(parent, TTextOper().GetErrorText(code));
}

QString Succeeded() { return TTextOper().GetTextOr(TextId::OperationSucceeded, QStringLiteral("操作成功！")); }

} // namespace OnDemand

TOnDemandCommand::TOnDemandCommand(QLabel *progressLine, QWidget *page)
    : QObject(page), Call(new TBackgroundCall(this)), ProgressLine(progressLine)
{ }

// The call (a child) is deleted after this body: it waits for the worker and
// never runs the end of a command whose page is going.
TOnDemandCommand::~TOnDemandCommand() = default;

void TOnDemandCommand::SetControls(const QList<QWidget *> &controls)
{
    // Controls are held as QPointers, so a control deleted while listed is skipped rather than
    // touched.
    Controls.clear();
    for (QWidget *control : controls)
        Controls.append(control);
}

bool TOnDemandCommand::Busy() const { return Call->Busy(); }

void TOnDemandCommand::SetRunning(bool running)
{
    for (const QPointer<QWidget> &control : Controls)
        if (control)
            control->setEnabled(!running);
}

bool TOnDemandCommand::Run(const QString &progress, std::function<quint8()> work, std::function<void(quint8)> done)
{
    if (Call->Busy())
        return false;
    // The result code is shared: the worker writes it and the finishing step reads it. Both
    // lambdas hold a copy, so it outlives this call. It starts as Success.
    auto code = std::make_shared<quint8>(ResultCode::Success);
    const bool started = Call->Start([code, work = std::move(work)] { *code = work(); },
                                     [this, code, done = std::move(done)] {
                                         SetRunning(false);
                                         if (ProgressLine)
                                             ProgressLine->clear();
                                         if (done)
                                             done(*code);
                                     });
    // When Start refuses, neither the controls nor the progress line change, and false is
    // returned.
    if (started) {
        SetRunning(true);
        if (ProgressLine)
            ProgressLine->setText(progress);
    }
    return started;
}

void TOnDemandCommand::WaitForEnd() { Call->WaitForEnd(); }
