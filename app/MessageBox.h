#pragma once
// The program's message boxes: caption "信息提示" (text 13568), information
// icon. Everything that talks to the user in a modal box goes through these
// two functions, so tests can answer the boxes through the hook instead of a
// person.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Shows text with an OK button.
void ShowInfo(QWidget *parent, const QString &text);

// Asks with OK and Cancel, Cancel being the default button; true only for OK.
bool AskOkCancel(QWidget *parent, const QString &text);

// While a hook is set, no box is shown: the hook gets the icon, the text and
// whether it is a question, and returns the button pressed
// (QMessageBox::Ok or QMessageBox::Cancel). An empty hook restores the boxes.
using MessageBoxHook = std::function<int(QMessageBox::Icon, const QString &text, bool question)>;
void SetMessageBoxHook(MessageBoxHook hook);
