#pragma once
// The program's message boxes: information messages, warnings (a refusal,
// a value typed wrong), errors (a failure) and OK/Cancel questions,
// captioned with text 13568. Every box of the windows and pages
// goes through these functions, so a test can answer them with a hook
// instead of a modal box.

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Answers a box instead of showing it: gets the icon, the text and whether it
// is a question, returns QMessageBox::Ok or QMessageBox::Cancel.
using MessageBoxHook = std::function<int(QMessageBox::Icon icon, const QString &text, bool question)>;

// Shows text with the information icon and an OK button under the caption of
// text 13568.
void ShowInfo(QWidget *parent, const QString &text);
// The same under a caption of the caller's (for a message shown before the
// language texts are in use).
void ShowInfo(QWidget *parent, const QString &caption, const QString &text);
// Shows text with the exclamation icon and an OK button (a value typed wrong).
void ShowWarning(QWidget *parent, const QString &text);
// Shows text with the critical icon and an OK button (a command or a file
// operation failed).
void ShowError(QWidget *parent, const QString &text);
// Asks text with the information icon, OK and Cancel, Cancel being the
// default button. True only when the user chose OK.
bool AskOkCancel(QWidget *parent, const QString &text);

// Replaces every box by the hook; an empty function shows real boxes again.
void SetMessageBoxHook(MessageBoxHook hook);
