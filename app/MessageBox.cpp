#include "app/MessageBox.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSPublic.h"

namespace {

MessageBoxHook &hook()
{
    static MessageBoxHook current;
    return current;
}

QString caption()
{
    const QString text = TextOper ? TextOper->GetText(TextId::MessageCaption) : QString();
    return text.isEmpty() ? QStringLiteral("信息提示") : text;
}

int run(QWidget *parent, const QString &text, bool question)
{
    if (hook())
        return hook()(QMessageBox::Information, text, question);
    QMessageBox box(QMessageBox::Information, caption(), text,
                    question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
    box.setDefaultButton(question ? QMessageBox::Cancel : QMessageBox::Ok);
    return box.exec();
}

} // namespace

void ShowInfo(QWidget *parent, const QString &text)
{
    run(parent, text, false);
}

bool AskOkCancel(QWidget *parent, const QString &text)
{
    return run(parent, text, true) == QMessageBox::Ok;
}

void SetMessageBoxHook(MessageBoxHook newHook)
{
    hook() = std::move(newHook);
}
