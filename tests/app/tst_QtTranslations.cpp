// One language per screen: Qt's own texts (file dialogs) follow the program's
// language, and the export confirmation, which goes through the program's
// message-box helper, shows its buttons in that language too.

#include "app/QtTranslations.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "widgets/FileDialogs.h"
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

// Checks that switching the program's language also switches Qt's own texts and the message-box
// helper's buttons. Each data row sets the language in a TTextOper and through
// QtTranslations::Apply, then checks a label of Qt's own file dialog and the export confirmation's
// caption and buttons. Kinds 0 and 2 expect Han characters and kind 1 expects none. The last case
// checks that Apply(1) after Apply(0) brings a file dialog string back to its untranslated English
// text.
class tst_QtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void screenSpeaksOneLanguage_data();
    void screenSpeaksOneLanguage();
    void switchingBackRestoresEnglish();

private:
    TTextOper texts;
};

void tst_QtTranslations::screenSpeaksOneLanguage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("simplified Chinese") << 0 << true;
    QTest::newRow("English") << 1 << false;
    QTest::newRow("traditional Chinese") << 2 << true;
}

namespace {

bool hasHan(const QString &text)
{
    // One character in the CJK Unified Ideographs block (U+4E00 to U+9FFF) is enough to count a
    // text as Chinese; an empty string gives false.
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

} // namespace

void tst_QtTranslations::screenSpeaksOneLanguage()
{
    QFETCH(int, kind);
    QFETCH(bool, chinese);
    // Both are switched because the expected caption and button texts come from texts, while the
    // file dialog's label comes from Qt's translators.
    texts.SetLanguage(kind);
    QVERIFY(QtTranslations::Apply(kind));

    // The file dialog's own labels.
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    // lookInLabel is a child of Qt's widget-based dialog, so the native platform dialog is turned
    // off to get it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *lookIn = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QCOMPARE(hasHan(lookIn->text()), chinese);

    // The export confirmation as the user sees it: a real box, answered Cancel.
    DialogDriver driver;
    // The Cancel answer is queued before ExportGrid so that the modal box ExportGrid opens is
    // answered and the call returns.
    driver.PressButton(QMessageBox::Cancel);
    QStandardItemModel grid(2, 2);
    grid.setItem(0, 0, new QStandardItem(QStringLiteral("1")));
    ExportGrid(nullptr, grid, QDir::tempPath());
    QVERIFY2(driver.AllAnswered(), qPrintable(driver.UnexpectedDialogs.join(u';')));

    QCOMPARE(driver.Boxes.at(0).Caption, texts.GetText(TextId::MessageCaption));
    QStringList buttons = driver.Boxes.at(0).ButtonTexts;
    // Both lists are sorted because the order of buttons in the box is set by the platform layout,
    // not by the order the buttons were added.
    buttons.sort();
    QStringList expected{texts.GetText(TextId::ButtonOk), texts.GetText(TextId::ButtonCancel)};
    expected.sort();
    QCOMPARE(buttons, expected);
    for (const QString &b : buttons)
        QCOMPARE(hasHan(b), chinese);
}

void tst_QtTranslations::switchingBackRestoresEnglish()
{
    QtTranslations::Apply(0);
    QVERIFY(hasHan(QCoreApplication::translate("QFileDialog", "Look in:")));
    QtTranslations::Apply(1);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

QTEST_MAIN(tst_QtTranslations)
#include "tst_QtTranslations.moc"
