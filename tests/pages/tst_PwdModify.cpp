// The password change dialog driven like a user: typed keys, the OK and
// Cancel buttons, the checks in their order with their messages, and what it
// hands back.

#include "pages/PwdModify.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "TestSession.h"
#include "widgets/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class tst_PwdModify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void layoutAndTexts();
    void fieldsTakeTwentyHiddenCharacters();
    void checks_data();
    void checks();
    void executeHandsBackTheNewPassword();
    void cancelAfterAFailedAttemptHandsBackNothing();

private:
    // Looks the field up by object name; returns null if no field has that name.
    QLineEdit *edit(const char *name) const { return dialog->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(name); }
    // Types the text; characters no key makes (Chinese) are put in as an input method would.
    void type(const char *name, const QString &text) const
    {
        for (QChar c : text) {
            // Code points below 0x80 can be typed as key clicks; anything else, such as a Chinese
            // character, is inserted directly because no key produces it.
            if (c.unicode() < 0x80)
                QTest::keyClicks(edit(name), QString(c));
            else
                edit(name)->insert(QString(c));
        }
    }
    // The session whose password the dialog checks, in temporary folders.
    TTestSession test;
    // Made again in init for every test, so each test starts with empty fields; cleanup frees it
    // before the hook is removed.
    std::unique_ptr<TPwdModifyForm> dialog;
    // Filled only by the message box hook, so it holds exactly the refusals shown during one test.
    QStringList messages;
};

// Language 0 gives the Chinese texts the layout checks compare against.
void tst_PwdModify::initTestCase() { TTextOper().SetLanguage(0); }

void tst_PwdModify::init()
{
    // Reset in every init so a test that changes the password cannot affect the next.
    test.Session.Password = QStringLiteral("QT741852");
    messages.clear();
    // Stands in for every message box, so no modal box blocks the test: plain warnings are
    // recorded and every box is answered with Ok.
    SetMessageBoxHook([this](QMessageBox::Icon icon, const QString &text, bool question) {
        if (icon == QMessageBox::Warning && !question) // a refusal
            messages << text;
        return int(QMessageBox::Ok);
    });
    dialog = std::make_unique<TPwdModifyForm>(test.Session);
}

void tst_PwdModify::cleanup()
{
    dialog.reset();
    SetMessageBoxHook({});
}

void tst_PwdModify::cleanupTestCase() { test.Session.Finish(); }

void tst_PwdModify::layoutAndTexts()
{
    QCOMPARE(dialog->windowTitle(), QString("修改密码"));
    // The dialog has a fixed size of 298 by 160.
    QCOMPARE(dialog->size(), QSize(298, 160));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(button("BtnOk")->text(), QString("确定"));
    QCOMPARE(button("BtnCancel")->text(), QString("取消"));
    QStringList labels;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        labels << label->text();
    // The labels come back in findChildren order, which this expects to be old, new, repeat.
    QCOMPARE(labels, (QStringList{"旧密码", "新密码", "重复新密码"}));
    for (const char *name : {"Edit1", "Edit2", "Edit3"})
        QVERIFY(edit(name)->text().isEmpty());
    QVERIFY(dialog->NewPassword().isEmpty());
}

void tst_PwdModify::fieldsTakeTwentyHiddenCharacters()
{
    dialog->show();
    for (const char *name : {"Edit1", "Edit2", "Edit3"}) {
        type(name, "abcdefghijklmnopqrstuvwxyz");
        // 26 letters are typed, but each field takes at most 20, so "u" to "z" are dropped and the
        // display shows 20 asterisks.
        QCOMPARE(edit(name)->text(), QString("abcdefghijklmnopqrst"));
        QCOMPARE(edit(name)->displayText(), QString(20, '*'));
    }
}

void tst_PwdModify::checks_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("message"); // text number, 0 for none
    QTest::addColumn<QString>("handedBack");
    QTest::addColumn<QStringList>("fieldsAfter"); // Edit1..3 after a failed check

    // The fields as typed in the five-character row, where a too-short password leaves all three
    // as they were.
    const QStringList kept{"QT741852", "abcde", "abcde"};
    // The old password is checked first; a wrong one clears only the old field, as the next row
    // shows with its new fields kept.
    QTest::newRow("wrong old, new fields empty") << "QT741853"
                                                 << ""
                                                 << "" << int(TextId::WrongPassword) << "" << QStringList{"", "", ""};
    QTest::newRow("old is case-sensitive")
        << "qt741852"
        << "abcdef"
        << "abcdef" << int(TextId::WrongPassword) << "" << QStringList{"", "abcdef", "abcdef"};
    QTest::newRow("no new password") << "QT741852"
                                     << ""
                                     << "" << int(TextId::EnterNewPassword) << "" << QStringList{"QT741852", "", ""};
    // Blanks alone count as no new password, so the new password is trimmed before it is checked.
    QTest::newRow("blanks only") << "QT741852"
                                 << "     "
                                 << "     " << int(TextId::EnterNewPassword) << ""
                                 << QStringList{"QT741852", "     ", "     "};
    QTest::newRow("five characters") << "QT741852"
                                     << "abcde"
                                     << "abcde" << int(TextId::NewPasswordTooShort) << "" << kept;
    // Trimmed, this is five characters and too short, yet the fields keep their blanks.
    QTest::newRow("five characters between blanks")
        << "QT741852"
        << "  abcde  "
        << "  abcde  " << int(TextId::NewPasswordTooShort) << "" << QStringList{"QT741852", "  abcde  ", "  abcde  "};
    // A differing repetition clears both new fields but keeps the old one.
    QTest::newRow("repetition differs") << "QT741852"
                                        << "abcdef"
                                        << "abcdeg" << int(TextId::PasswordsDiffer) << ""
                                        << QStringList{"QT741852", "", ""};
    // Six characters is the shortest accepted length.
    QTest::newRow("exactly six") << "QT741852"
                                 << "abcdef"
                                 << "abcdef" << 0 << "abcdef" << QStringList{};
    // The old, new and repeated fields are all trimmed before they are compared, so "  new pw1  "
    // matches "new pw1"; the blank inside is kept.
    QTest::newRow("blanks dropped") << " QT741852 "
                                    << "  new pw1  "
                                    << "new pw1" << 0 << "new pw1" << QStringList{};
    QTest::newRow("twenty characters") << "QT741852"
                                       << "A1b2C3d4E5f6G7h8I9j0"
                                       << "A1b2C3d4E5f6G7h8I9j0" << 0 << "A1b2C3d4E5f6G7h8I9j0" << QStringList{};
    // The store keeps 20 bytes; a Chinese character takes 3.
    QTest::newRow("seven Chinese characters, 21 bytes") << "QT741852"
                                                        << "密码密码密码密"
                                                        << "密码密码密码密" << int(TextId::PasswordTooLong) << ""
                                                        << QStringList{"QT741852", "密码密码密码密", "密码密码密码密"};
    // 6 × 3 + 2 = 20 bytes, exactly the limit, so it is accepted.
    QTest::newRow("six Chinese characters and two letters, 20 bytes")
        << "QT741852"
        << "密码密码密码ab"
        << "密码密码密码ab" << 0 << "密码密码密码ab" << QStringList{};
}

void tst_PwdModify::checks()
{
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, repeat);
    QFETCH(int, message);
    QFETCH(QString, handedBack);
    QFETCH(QStringList, fieldsAfter);

    dialog->show();
    type("Edit1", old);
    type("Edit2", fresh);
    type("Edit3", repeat);
    QTest::mouseClick(button("BtnOk"), Qt::LeftButton);

    // A refusal shows exactly one message, and the dialog stays open with its initial Rejected
    // result.
    if (message != 0) {
        QCOMPARE(messages, QStringList{TTextOper().GetText(quint16(message))});
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        const QStringList fields{edit("Edit1")->text(), edit("Edit2")->text(), edit("Edit3")->text()};
        QCOMPARE(fields, fieldsAfter);
    } else {
        QVERIFY(messages.isEmpty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    // A refusal hands back nothing, even when the fields hold a valid new password.
    QCOMPARE(dialog->NewPassword(), handedBack);
}

void tst_PwdModify::executeHandsBackTheNewPassword()
{
    // Execute runs a modal loop, so the typing is queued with a zero-delay timer to run inside
    // that loop.
    QTimer::singleShot(0, this, [this] {
        type("Edit1", "QT741852");
        type("Edit2", "secret9");
        type("Edit3", "secret9");
        QTest::keyClick(edit("Edit3"), Qt::Key_Return); // OK is the default button
    });
    // Execute returns the trimmed new password once the dialog is accepted.
    QCOMPARE(dialog->Execute(), QString("secret9"));
    QVERIFY(messages.isEmpty());
}

void tst_PwdModify::cancelAfterAFailedAttemptHandsBackNothing()
{
    QTimer::singleShot(0, this, [this] {
        type("Edit1", "QT741852");
        type("Edit2", "abcdef");
        type("Edit3", "abcdeX");
        // The mismatch is refused and clears both new fields, so typing into them again gives
        // "abcdef" and not "abcdefabcdef".
        QTest::mouseClick(button("BtnOk"), Qt::LeftButton);
        // Typed again correctly, then cancelled.
        type("Edit2", "abcdef");
        type("Edit3", "abcdef");
        // Cancel hands back nothing, even though the fields now match.
        QTest::mouseClick(button("BtnCancel"), Qt::LeftButton);
    });
    QCOMPARE(dialog->Execute(), QString());
    // Only the single mismatch refusal was shown; cancelling adds no message.
    QCOMPARE(messages, QStringList{TTextOper().GetText(TextId::PasswordsDiffer)});
    QCOMPARE(dialog->NewPassword(), QString());

    // Escape closes it the same way.
    QTimer::singleShot(0, this, [this] {
        type("Edit1", "QT741852");
        // Escape rejects the dialog as Cancel does.
        QTest::keyClick(edit("Edit1"), Qt::Key_Escape);
    });
    QCOMPARE(dialog->Execute(), QString());
}

QTEST_MAIN(tst_PwdModify)
#include "tst_PwdModify.moc"
