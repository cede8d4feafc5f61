#pragma once
// TPwdModifyForm: the "修改密码" dialog behind the main window's "更改"
// button. It asks for the current password and twice for the new one, checks
// them, and hands the new password back; storing it is the window's job.
//
// The main window calls Execute() and stores the password it returns when
// that is not empty.

#include <QDialog>
#include <QString>

class TSession;
class QLineEdit;
class QPushButton;

class TPwdModifyForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxPasswordLength = 20;
    static constexpr int MinPasswordLength = 6;

    explicit TPwdModifyForm(const TSession &session, QWidget *parent = nullptr);

    const TSession &Session;

    // Shows the dialog modally; the validated new password (trimmed), or
    // empty when the dialog was closed any other way than by a successful OK.
    QString Execute();
    // Empty unless the dialog was closed by a successful OK.
    QString NewPassword() const { return NewPasswordText; }

    // OK: the checks in order (current password, new one given, at least 6
    // characters, repetition equal); the first that fails shows its message
    // and leaves the dialog open.
    void BtnOkClick();
    void BtnCancelClick();

private:
    void FormCreate();
    QLineEdit *MakeField(const QString &name);
    // The first failed check's message, or empty when all pass.
    QString Check();

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QString NewPasswordText;
};
