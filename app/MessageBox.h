#pragma once
// The program's message boxes: every box carries the caption text 13568
// ("信息提示"). Information boxes have an OK button; questions have OK and
// Cancel with Cancel as the default, and only an explicit OK proceeds.
//
// Tests replace the boxes with a hook that answers them without showing
// anything.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Information icon, OK button.
void ShowInfo(QWidget *parent, const QString &text);
// Exclamation icon, OK button.
void ShowWarning(QWidget *parent, const QString &text);
// Information icon, OK and Cancel, Cancel the default; true only for OK.
bool AskOkCancel(QWidget *parent, const QString &text);

// Answers every later box instead of showing it: called with the box's icon,
// its text and whether it is a question; returns QMessageBox::Ok or
// QMessageBox::Cancel. An empty function shows real boxes again.
using MessageBoxHook = std::function<int(QMessageBox::Icon icon, const QString &text, bool question)>;
void SetMessageBoxHook(MessageBoxHook hook);
