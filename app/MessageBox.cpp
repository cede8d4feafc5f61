#include "app/MessageBox.h"

#include "model/TextIds.h"
#include "model/TextOper.h"

namespace {

MessageBoxHook &hook()
{
    static MessageBoxHook current;
    return current;
}

QString defaultCaption()
{
    // TTextOper keeps no state, so a local one answers in the current language
    // even before the process-wide objects exist or after they are freed.
    return TTextOper().GetText(TextId::MessageCaption);
}

int run(QWidget *parent, const QString &caption, const QString &text, bool question)
{
    if (hook())
        return hook()(QMessageBox::Information, text, question);
    QMessageBox box(QMessageBox::Information, caption, text,
                    question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
    box.setDefaultButton(question ? QMessageBox::Cancel : QMessageBox::Ok);
    return box.exec();
}

} // namespace

void ShowInfo(QWidget *parent, const QString &text)
{
    run(parent, defaultCaption(), text, false);
}

void ShowInfo(QWidget *parent, const QString &caption, const QString &text)
{
    run(parent, caption, text, false);
}

bool AskOkCancel(QWidget *parent, const QString &text)
{
    return run(parent, defaultCaption(), text, true) == QMessageBox::Ok;
}

void SetMessageBoxHook(MessageBoxHook h)
{
    hook() = std::move(h);
}
