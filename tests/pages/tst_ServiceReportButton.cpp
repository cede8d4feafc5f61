// The window's Report button against the simulated controller over a
// pseudo-terminal: with the port closed it says so and reads nothing; with
// it open the reads run off the window thread (button disabled, progress
// shown), the save dialog follows, and the PDF holds the pack, the values the
// polling thread had, and the session's events of that pack only. Cancelling
// the dialog writes nothing.

#include "model/ServiceReport.h"
#include "pages/ServiceReportButton.h"
#include "PageTestSupport.h"
#include "PdfText.h"
#include "SimBus.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

quint16 flagIndex(QStringView name) { return quint16(FindStatusFlag(name) - StatusFlags.data()); }

// The event's item as the report names it.
QString flagText(QStringView name)
{
    return PackEvents::ItemText(RPackEvent{QDateTime(), 1, EventItem::Flag, flagIndex(name), 0, 1});
}

} // namespace

class tst_ServiceReportButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Globals = std::make_unique<PageSession>(Language::English); }
    void cleanupTestCase() { Globals.reset(); }
    void init();
    void cleanup();

    void captionsFollowLanguage();
    void portClosed();
    void reportOfPolledPack();
    void cancelledDialogWritesNothing();

private:
    std::unique_ptr<PageSession> Globals;
    std::unique_ptr<SimBus> Bus;
    std::unique_ptr<MessageLog> Log;
    std::unique_ptr<TServiceReportButton> Button;
    std::unique_ptr<QTemporaryDir> Folder;
};

void tst_ServiceReportButton::init()
{
    Log = std::make_unique<MessageLog>();
    Folder = std::make_unique<QTemporaryDir>();
    Button = std::make_unique<TServiceReportButton>(Globals->Session);
    Button->SetFolder(Folder->path());
    Button->ApplyTexts();
}

void tst_ServiceReportButton::cleanup()
{
    Button.reset();
    Log.reset();
    Bus.reset();
    Globals->SetLanguage(Language::English);
}

void tst_ServiceReportButton::captionsFollowLanguage()
{
    QCOMPARE(Button->Button->text(), QStringLiteral("Report"));
    Globals->SetLanguage(Language::Simplified);
    Button->ApplyTexts();
    QCOMPARE(Button->Button->text(), QStringLiteral("报告"));
    QCOMPARE(Button->WithRecords->text(), QStringLiteral("含报警记录"));
    Globals->SetLanguage(Language::Traditional);
    Button->ApplyTexts();
    QCOMPARE(Button->Button->text(), QStringLiteral("報告"));
}

void tst_ServiceReportButton::portClosed()
{
    Globals->Session.Port = 0;
    DialogDriver answerer;
    answerer.AnswerEveryDialog();
    Button->Button->click();
    QVERIFY(!Button->Busy());
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::PortNotOpen)});
    QCOMPARE(int(answerer.FileDialogs.size()), 0);
}

void tst_ServiceReportButton::reportOfPolledPack()
{
    QString error;
    Bus = OpenHeldBus(&error);
    QVERIFY2(Bus, qPrintable(error));
    Globals->Session.Port = Bus->PortNumber();
    // What the polling thread would have stored and the events it saw.
    QCOMPARE(Globals->Session.DevInfo->PollAnalog(1, 1), ResultCode::Success);
    QCOMPARE(Globals->Session.DevInfo->PollAlarm(1, 1), ResultCode::Success);
    const QDateTime t = QDateTime::currentDateTime();
    Button->SetEventSource([t] {
        return std::vector<RPackEvent>{{t, 2, EventItem::Flag, flagIndex(u"GprsEnabled"), 0, 1},
                                       {t, 1, EventItem::Flag, flagIndex(u"ShortCircuitProtect"), 0, 1}};
    });
    Bus->Engine().ResetCounts();

    DialogDriver answerer;
    const QString file = Folder->filePath(QStringLiteral("pack1.pdf"));
    answerer.AnswerEveryDialog(file);
    Button->Button->click();
    QVERIFY(Button->Busy());
    QVERIFY(!Button->Button->isEnabled());
    QVERIFY(!Button->ProgressLine->text().isEmpty());
    Button->WaitForCommand();
    QVERIFY(Button->Button->isEnabled());
    QCOMPARE(int(answerer.FileDialogs.size()), 1);
    QCOMPARE(Log->Texts().size(), 1);
    QVERIFY2(Log->Last().endsWith(QDir::toNativeSeparators(file)), qPrintable(Log->Last()));

    // The polled live values were taken, not read again: identity (2),
    // clock, parameters, capacity and discharge totals only.
    QCOMPARE(Bus->Engine().TotalRequests(), 6);
    const QString text = PdfText(file);
    QVERIFY(text.contains(QStringLiteral("Pack 1, address 1")));
    QVERIFY(text.contains(QStringLiteral("Pack voltage")));
    QVERIFY(text.contains(flagText(u"ShortCircuitProtect"))); // the event of pack 1
    QVERIFY(!text.contains(flagText(u"GprsEnabled")));        // pack 2's is left out
    QVERIFY(text.contains(QStringLiteral("Not downloaded")));
}

void tst_ServiceReportButton::cancelledDialogWritesNothing()
{
    QString error;
    Bus = OpenHeldBus(&error);
    QVERIFY2(Bus, qPrintable(error));
    Globals->Session.Port = Bus->PortNumber();
    DialogDriver answerer; // no file name: the dialog is cancelled
    answerer.AnswerEveryDialog();
    Button->Button->click();
    Button->WaitForCommand();
    QCOMPARE(int(answerer.FileDialogs.size()), 1);
    QVERIFY(Log->Texts().isEmpty());
    QVERIFY(QDir(Folder->path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(tst_ServiceReportButton)
#include "tst_ServiceReportButton.moc"
