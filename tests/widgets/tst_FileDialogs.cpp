// The dialog wrappers with real widgets: what each box and file dialog shows,
// that Cancel stops at every step, and that the chosen file is written or read.
// A driver answers each modal dialog as it opens, in the order the test expects.

#include "widgets/FileDialogs.h"

#include "DialogDriver.h"
#include "TestFiles.h"
#include "model/CsvFile.h"
#include "model/ParameterFile.h"
#include "core/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace { } // namespace

class tst_FileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportParameters();
    void exportParametersCancelled();
    void importParameters();
    void importParametersFails();
    void importParametersCancelled();
    void exportGrid();
    void exportGridStops_data();
    void exportGridStops();

private:
    RParameter freshSet();
    void checkInformation(const ShownBox &box, const QString &text,
                          QMessageBox::Icon icon = QMessageBox::Information) const;

    QTemporaryDir dir;
    TParameterInfo info;
    TTextOper texts;
    QWidget window;
};

void tst_FileDialogs::initTestCase()
{
    QVERIFY(dir.isValid());
    texts.SetLanguage(1);
    window.show();
}

RParameter tst_FileDialogs::freshSet()
{
    RParameter set;
    info.InitParameter(1, set);
    return set;
}

// A message box (information unless said) with the caption text, OK alone
// and the given message.
void tst_FileDialogs::checkInformation(const ShownBox &box, const QString &text, QMessageBox::Icon icon) const
{
    QCOMPARE(box.Caption, texts.GetText(TextId::MessageCaption));
    QCOMPARE(box.Icon, icon);
    QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.Text, text);
}

void tst_FileDialogs::exportParameters()
{
    RParameter set = freshSet();
    TParameterInfo::SetValue(11, set, Decimal4::FromInt(16));
    DialogDriver driver;
    driver.ChooseFile(dir.filePath(QStringLiteral("pack1"))); // the suffix is added
    driver.PressButton(QMessageBox::Ok);

    ExportParameters(&window, set, dir.path(), 1);

    QVERIFY2(driver.AllAnswered(), qPrintable(driver.UnexpectedDialogs.join(u';')));
    const QString file = dir.filePath(QStringLiteral("pack1.prt"));
    const ShownFileDialog &dialog = driver.FileDialogs.at(0);
    QCOMPARE(dialog.Mode, QFileDialog::AcceptSave);
    QCOMPARE(dialog.Directory, QDir(dir.path()).absolutePath());
    QCOMPARE(dialog.Suffix, QStringLiteral("prt"));
    QCOMPARE(dialog.Filters, QStringList{texts.GetText(TextId::ParameterFileFilter)});
    checkInformation(driver.Boxes.at(0),
                     texts.GetText(TextId::OperationSucceeded) + QStringLiteral("*****")
                         + QDir::toNativeSeparators(file));

    const QString expected = dir.filePath(QStringLiteral("expected.prt"));
    QCOMPARE(WriteParameterFile(set, expected, 1), QString());
    QCOMPARE(TestFiles::ReadBytes(file), TestFiles::ReadBytes(expected));
}

void tst_FileDialogs::exportParametersCancelled()
{
    DialogDriver driver;
    driver.ChooseFile(QString());
    ExportParameters(&window, freshSet(), dir.path(), 0);
    QVERIFY2(driver.AllAnswered(), qPrintable(driver.UnexpectedDialogs.join(u';')));
    QVERIFY(driver.Boxes.empty());
}

void tst_FileDialogs::importParameters()
{
    const QString file = dir.filePath(QStringLiteral("in.prt"));
    TestFiles::WriteBytes(file, "No.,Value\r\n011,16.000,,1.000,256.000,name\r\n");
    RParameter set = freshSet();
    DialogDriver driver;
    driver.ChooseFile(file);
    driver.PressButton(QMessageBox::Ok);

    QVERIFY(ImportParameters(&window, set, dir.path()));

    QVERIFY2(driver.AllAnswered(), qPrintable(driver.UnexpectedDialogs.join(u';')));
    QCOMPARE(driver.FileDialogs.at(0).Mode, QFileDialog::AcceptOpen);
    QCOMPARE(driver.FileDialogs.at(0).Suffix, QStringLiteral("prt"));
    checkInformation(driver.Boxes.at(0), texts.GetText(TextId::OperationSucceeded));
    QCOMPARE(TParameterInfo::GetValue(11, set), Decimal4::FromInt(16));
}

// The error's message is shown; the lines before the bad one stay stored.
void tst_FileDialogs::importParametersFails()
{
    const QString file = dir.filePath(QStringLiteral("bad.prt"));
    TestFiles::WriteBytes(file, "No.,Value\r\n011,16\r\n013,x\r\n001,2\r\n");
    RParameter set = freshSet();
    DialogDriver driver;
    driver.ChooseFile(file);
    driver.PressButton(QMessageBox::Ok);

    QVERIFY(!ImportParameters(&window, set, dir.path()));

    QVERIFY2(driver.AllAnswered(), qPrintable(driver.UnexpectedDialogs.join(u';')));
    RParameter partial = freshSet();
    const QString error = ReadParameterFile(partial, file);
    QVERIFY(error.startsWith(QStringLiteral("Line 3")));
    checkInformation(driver.Boxes.at(0), error, QMessageBox::Critical);
    QCOMPARE(set, partial);
    QCOMPARE(TParameterInfo::GetValue(11, set), Decimal4::FromInt(16));
    QCOMPARE(TParameterInfo::GetValue(1, set), Decimal4());
}

void tst_FileDialogs::importParametersCancelled()
{
    RParameter set = freshSet();
    const RParameter before = set;
    DialogDriver driver;
    driver.ChooseFile(QString());
    QVERIFY(!ImportParameters(&window, set, dir.path()));
    QVERIFY2(driver.AllAnswered(), qPrintable(driver.UnexpectedDialogs.join(u';')));
    QVERIFY(driver.Boxes.empty());
    QCOMPARE(set, before);
}

void tst_FileDialogs::exportGrid()
{
    QStandardItemModel grid(1, 2);
    grid.setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Text")});
    grid.setItem(0, 0, new QStandardItem(QStringLiteral("1")));
    grid.setItem(0, 1, new QStandardItem(QStringLiteral("a,b")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Excel")));
    const QString file = dir.filePath(QStringLiteral("Excel/records.csv"));
    DialogDriver driver;
    driver.PressButton(QMessageBox::Ok);
    driver.ChooseFile(dir.filePath(QStringLiteral("Excel/records")));
    driver.PressButton(QMessageBox::Ok);

    ExportGrid(&window, grid, dir.path());

    QVERIFY2(driver.AllAnswered(), qPrintable(driver.UnexpectedDialogs.join(u';')));
    const ShownBox &question = driver.Boxes.at(0);
    QCOMPARE(question.Caption, texts.GetText(TextId::MessageCaption));
    QCOMPARE(question.Text, texts.GetText(TextId::AskExport));
    QCOMPARE(question.Icon, QMessageBox::Information);
    QCOMPARE(question.Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(question.Default, QMessageBox::Cancel);
    const ShownFileDialog &dialog = driver.FileDialogs.at(0);
    QCOMPARE(dialog.Mode, QFileDialog::AcceptSave);
    QCOMPARE(dialog.Directory, QDir(dir.filePath(QStringLiteral("Excel"))).absolutePath());
    QCOMPARE(dialog.Suffix, QStringLiteral("csv"));
    QCOMPARE(dialog.Filters, QStringList{texts.GetText(TextId::GridFileFilter)});
    checkInformation(driver.Boxes.at(1),
                     texts.GetText(TextId::OperationSucceeded) + QStringLiteral("*****")
                         + QDir::toNativeSeparators(file));
    QCOMPARE(TestFiles::ReadBytes(file), QByteArray("\xEF\xBB\xBFNo.,Text\r\n1,\"a,b\"\r\n"));
}

void tst_FileDialogs::exportGridStops_data()
{
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("noDataShown");

    QTest::newRow("question cancelled") << true << false << false;
    QTest::newRow("question cancelled, no data") << false << false << false;
    QTest::newRow("no data") << false << true << true;
    QTest::newRow("file dialog cancelled") << true << true << false;
}

// Each way to stop: nothing is written, and only the boxes that belong there show.
void tst_FileDialogs::exportGridStops()
{
    QFETCH(bool, hasData);
    QFETCH(bool, confirm);
    QFETCH(bool, noDataShown);

    QStandardItemModel grid(hasData ? 1 : 0, 1);
    grid.setHorizontalHeaderLabels({QStringLiteral("No.")});
    if (hasData)
        grid.setItem(0, 0, new QStandardItem(QStringLiteral("1")));
    QTemporaryDir folder;
    DialogDriver driver;
    driver.PressButton(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    if (noDataShown)
        driver.PressButton(QMessageBox::Ok);
    else if (confirm)
        driver.ChooseFile(QString());

    ExportGrid(&window, grid, folder.path());

    QVERIFY2(driver.AllAnswered(), qPrintable(driver.UnexpectedDialogs.join(u';')));
    QCOMPARE(driver.Boxes.size(), size_t(noDataShown ? 2 : 1));
    if (noDataShown)
        checkInformation(driver.Boxes.at(1), texts.GetText(TextId::NoDataToExport), QMessageBox::Warning);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"
