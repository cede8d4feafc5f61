#include "app/MessageBox.h"

#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QAbstractButton>

namespace {

MessageBoxHook &hook()
{
    static MessageBoxHook installed;
    return installed;
}

int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text, bool question)
{
    if (hook())
        return hook()(icon, text, question);
    const QString caption = TTextOper().GetTextOr(TextId::MessageCaption, QStringLiteral("信息提示"));
    QMessageBox box(icon, caption, text,
                    question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
    const TTextOper texts;
    box.button(QMessageBox::Ok)->setText(texts.GetTextOr(TextId::ButtonOk, QStringLiteral("确定")));
    if (question)
        box.button(QMessageBox::Cancel)->setText(texts.GetTextOr(TextId::ButtonCancel, QStringLiteral("取消")));
    box.setDefaultButton(question ? QMessageBox::Cancel : QMessageBox::Ok);
    return box.exec();
}

} // namespace

void ShowInfo(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Information, text, false);
}

void ShowWarning(QWidget *parent, const QString &text)
{
    showBox(parent, QMessageBox::Warning, text, false);
}

bool AskOkCancel(QWidget *parent, const QString &text)
{
    return showBox(parent, QMessageBox::Information, text, true) == QMessageBox::Ok;
}

void SetMessageBoxHook(MessageBoxHook hook_)
{
    hook() = std::move(hook_);
}
