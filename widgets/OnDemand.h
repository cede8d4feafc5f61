#pragma once
// The steps every on-demand button of the pages shares: the port must be
// open (else "串口没有打开！"), a write or delete is confirmed first (OK and
// Cancel, Cancel the default), one command runs, and its result is shown:
// the error text of the result code, or "操作成功！".

#include <QString>
#include <QtGlobal>

class QWidget;

namespace OnDemand {

// True when the port is open; otherwise tells the user so.
bool PortReady(QWidget *parent);
// Asks the language text `textId` (the simplified-Chinese `design` when the
// text is missing); true only on OK.
bool Confirm(QWidget *parent, quint16 textId, const QString &design);
// Shows the outcome of one command.
void ShowResult(QWidget *parent, quint8 code);
// The success message ("操作成功！").
QString Succeeded();

} // namespace OnDemand
