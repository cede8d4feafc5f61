/*
 * Builds a modal dialog with three masked fields: one for the current password and two for the new
 * one. Execute clears the result, runs the dialog and returns NewPasswordText, which only
 * BtnOkClick sets, after Check passes; Cancel leaves it empty. Check compares the trimmed input
 * with Session.Password, then tests the new password for presence, length, stored size and
 * agreement, and returns the first failure's text.
 */
#include "pages/PwdModify.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
#include "widgets/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Texts come from the language table; an id with no text there falls back to the given UTF-8
// string.
QString languageText(quint16 id, const char *fallback)
{
    const QString text = TTextOper().GetText(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

} // namespace

TPwdModifyForm::TPwdModifyForm(const TSession &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Session(session),
      Edit1(MakeField(QStringLiteral("Edit1"))), Edit2(MakeField(QStringLiteral("Edit2"))),
      Edit3(MakeField(QStringLiteral("Edit3"))), BtnOk(new QPushButton(this)), BtnCancel(new QPushButton(this))
{
    // Typed characters show as "*".
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // OK is the default button, so pressing Enter in any field runs BtnOkClick.
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &TPwdModifyForm::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TPwdModifyForm::BtnCancelClick);

    auto *fields = new QFormLayout;
    fields->addRow(languageText(TextId::LabelOldPassword, "旧密码"), Edit1);
    fields->addRow(languageText(TextId::LabelNewPassword, "新密码"), Edit2);
    fields->addRow(languageText(TextId::LabelRepeatPassword, "重复新密码"), Edit3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedSize(298, 160);
    // FormCreate runs last, because it sets texts on the buttons and clears the fields created
    // above.
    FormCreate();
}

QLineEdit *TPwdModifyForm::MakeField(const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    // This limits only the characters typed; Check tests the stored size separately through
    // PasswordFits.
    edit->setMaxLength(MaxPasswordLength);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void TPwdModifyForm::FormCreate()
{
    setWindowTitle(languageText(TextId::PasswordDialogCaption, "修改密码"));
    BtnOk->setText(languageText(TextId::ButtonOk, "确定"));
    BtnCancel->setText(languageText(TextId::ButtonCancel, "取消"));
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    NewPasswordText.clear();
}

QString TPwdModifyForm::Execute()
{
    NewPasswordText.clear();
    exec();
    return NewPasswordText;
}

QString TPwdModifyForm::Check()
{
    // A wrong current password clears only that field and stops the remaining checks.
    if (TTextOper::TrimText(Edit1->text()) != Session.Password) {
        Edit1->clear();
        return languageText(TextId::WrongPassword, "密码错误！");
    }
    const QString fresh = TTextOper::TrimText(Edit2->text());
    if (fresh.isEmpty())
        return languageText(TextId::EnterNewPassword, "请输入新密码！");
    // Length is counted in QString units after trimming, so five characters fail against the
    // minimum of 6.
    if (fresh.size() < MinPasswordLength)
        return languageText(TextId::NewPasswordTooShort, "新密码不能少于6位！");
    // The store keeps 20 bytes: a longer password would be cut and the one
    // typed would no longer unlock.
    if (!PasswordFits(fresh))
        return languageText(TextId::PasswordTooLong, "新密码不能超过20字节（一个汉字占3字节）！");
    // The repetition is trimmed too, so spaces at either end cannot make the two differ; on a
    // mismatch both new fields are cleared.
    if (fresh != TTextOper::TrimText(Edit3->text())) {
        Edit2->clear();
        Edit3->clear();
        return languageText(TextId::PasswordsDiffer, "两次密码不一致！");
    }
    return {};
}

void TPwdModifyForm::BtnOkClick()
{
    const QString message = Check();
    if (!message.isEmpty()) {
        ShowWarning(this, message);
        return;
    }
    // The result is set only here, from the trimmed new field, before accept closes the dialog.
    NewPasswordText = TTextOper::TrimText(Edit2->text());
    accept();
}

void TPwdModifyForm::BtnCancelClick()
{
    NewPasswordText.clear();
    reject();
}
