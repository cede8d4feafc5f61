/*
 * Routes every message box through run(). Run either hands the box to an installed hook or shows a
 * modal QMessageBox whose button captions come from the language texts. The public functions
 * differ only in icon, caption and whether Cancel is offered.
 */
#include "widgets/MessageBox.h"

#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QAbstractButton>

namespace {

// A function-local static: it is built on first use and is empty until SetMessageBoxHook sets it.
MessageBoxHook &hook()
{
    static MessageBoxHook current;
    return current;
}

QString defaultCaption()
{
    // TTextOper keeps no state, so a local one answers in the current language
    // even before the session has started or after it has finished.
    return TTextOper().GetText(TextId::MessageCaption);
}

int run(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text, bool question)
{
    // With a hook set, no box is built, and the hook's return value stands for the button pressed.
    if (hook())
        return hook()(icon, text, question);
    QMessageBox box(icon, caption, text, question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
    const TTextOper texts;
    // A built-in text is used when the language text for the button is missing.
    box.button(QMessageBox::Ok)->setText(texts.GetTextOr(TextId::ButtonOk, QStringLiteral("确定")));
    if (question)
        box.button(QMessageBox::Cancel)->setText(texts.GetTextOr(TextId::ButtonCancel, QStringLiteral("取消")));
    // For a question, Cancel is the default, so Enter alone never confirms it.
    box.setDefaultButton(question ? QMessageBox::Cancel : QMessageBox::Ok);
    return box.exec();
}

} // namespace

void ShowInfo(QWidget *parent, const QString &text)
{
    run(parent, QMessageBox::Information, defaultCaption(), text, false);
}

void ShowInfo(QWidget *parent, const QString &caption, const QString &text)
{
    run(parent, QMessageBox::Information, caption, text, false);
}

void ShowWarning(QWidget *parent, const QString &text)
{
    run(parent, QMessageBox::Warning, defaultCaption(), text, false);
}

void ShowError(QWidget *parent, const QString &text)
{
    run(parent, QMessageBox::Critical, defaultCaption(), text, false);
}

bool AskOkCancel(QWidget *parent, const QString &text)
{
    // Any answer other than Ok, including closing the box, counts as refusal.
    return run(parent, QMessageBox::Information, defaultCaption(), text, true) == QMessageBox::Ok;
}

// Assigning an empty function makes run() show real boxes again.
void SetMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }
