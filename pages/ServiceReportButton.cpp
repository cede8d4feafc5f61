/*
 * Builds the report button row and runs one service report per click. On the window thread,
 * ReportClick fills a shared RServiceReport from the session's selection, its events and what the
 * polling thread already holds. It then hands the report to the command runner. The runner's
 * worker reads what is still missing and reports each step through a queued call to the progress
 * line. The finishing call runs Save, which asks for a PDF name and writes the file. The report is
 * held by both calls through a shared pointer, so it lives until the later of the two is done.
 */
#include "pages/ServiceReportButton.h"

#include "model/DevInfo.h"
#include "model/ServiceReport.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
#include "report/ServiceReportPdf.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"
#include "widgets/OnDemand.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

QString stepText(ServiceReport::Step step, int records)
{
    const TTextOper texts;
    // The id starts with a value so that the final lookup has one for every step; the Records step
    // returns its own text instead.
    quint16 id = TextId::ReportIdentity;
    switch (step) {
    case ServiceReport::Step::Identity: id = TextId::ReportIdentity; break;
    case ServiceReport::Step::Clock: id = TextId::ReportPackClock; break;
    case ServiceReport::Step::Live: id = TextId::ReportLiveValues; break;
    case ServiceReport::Step::Parameters: id = TextId::ReportParameters; break;
    case ServiceReport::Step::Configuration: id = TextId::ReportConfiguration; break;
    case ServiceReport::Step::Records:
        // The Records step puts the alarm-records label and the count into the reading text. For
        // example, 12 records add " 12" after the label.
        return texts.GetText(TextId::ReportReading)
            .arg(texts.GetText(TextId::ReportAlarmRecords) + QStringLiteral(" %1").arg(records));
    }
    return texts.GetText(TextId::ReportReading).arg(texts.GetText(id));
}

// The report as far as the polling thread has it: the live values and alarm
// state of the pack when its last reads were answered.
void takePolled(TDevInfo &dev, RServiceReport &report)
{
    // Nothing is taken for a pack the polling thread has not polled; the report then reads
    // everything itself.
    const RPackLink link = dev.GetLink(report.Pack);
    if (!link.Polled)
        return;
    if (link.AnalogResult == ResultCode::Success) {
        report.Analog = dev.GetAnalog(report.Pack);
        report.AnalogRead.Take(ResultCode::Success, report.Analog.UpdateTime);
    }
    // The alarm state is taken only together with a successful analog read and is stamped with
    // that read's time, so both parts describe the same poll.
    if (link.AlarmResult == ResultCode::Success && report.AnalogRead.Ok()) {
        report.Alarm = dev.GetAlarm(report.Pack);
        report.AlarmRead.Take(ResultCode::Success, report.Analog.UpdateTime);
    }
}

} // namespace

TServiceReportButton::TServiceReportButton(TSession &session, QWidget *parent) : QWidget(parent), Session(session)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Button = new QPushButton(QStringLiteral("报告"));
    Button->setObjectName(QStringLiteral("BtnReport"));
    WithRecords = new QCheckBox(QStringLiteral("含报警记录"));
    ProgressLine = new QLabel;
    layout->addWidget(Button);
    layout->addWidget(WithRecords);
    layout->addWidget(ProgressLine);
    Command = new TOnDemandCommand(ProgressLine, this);
    Command->SetControls({Button, WithRecords});
    connect(Button, &QPushButton::clicked, this, &TServiceReportButton::ReportClick);
    Folder = Session.AppPath;
}

void TServiceReportButton::ApplyTexts()
{
    const TTextOper texts;
    Button->setText(texts.GetTextOr(TextId::ButtonReport, QStringLiteral("报告")));
    WithRecords->setText(texts.GetTextOr(TextId::ReportWithRecords, QStringLiteral("含报警记录")));
}

bool TServiceReportButton::Busy() const { return Command->Busy(); }

void TServiceReportButton::WaitForCommand() { Command->WaitForEnd(); }

void TServiceReportButton::ReportClick()
{
    // A click while reads are running, or while the port is not ready, does nothing.
    if (Command->Busy() || !OnDemand::PortReady(Session, this))
        return;
    auto report = std::make_shared<RServiceReport>();
    // The selected pack is clamped into 1..MaxPacks, so a selection of 0 makes the report for pack
    // 1.
    report->Pack = quint8(std::clamp<int>(Session.SelectedPack, 1, MaxPacks));
    // AutoAddress or 0 means the address is derived from the pack; any other selected address is
    // used as it is.
    report->Address = Session.SelectedAddress == AutoAddress || Session.SelectedAddress == 0
        ? TDevInfo::AddressOfPack(report->Pack)
        : quint8(Session.SelectedAddress);
    report->WithRecords = WithRecords->isChecked();
    report->EventsKept = true;
    // Without an event source the report carries no events.
    if (Events)
        report->Events = ServiceReport::EventsOfPack(Events(), report->Pack);
    // The polled values are taken before the run starts, on the window thread.
    takePolled(*Session.DevInfo, *report);

    TDevInfo *dev = Session.DevInfo.get();
    // The progress callback runs off the window thread. The QPointer lets it skip a label that is
    // already destroyed. The check is repeated inside the queued call because the label can go
    // between posting the call and running it.
    const QPointer<QLabel> line = ProgressLine;
    const auto progress = [line](ServiceReport::Step step, int records) {
        const QString text = stepText(step, records);
        if (line)
            QMetaObject::invokeMethod(
                line,
                [line, text] {
                    if (line)
                        line->setText(text);
                },
                Qt::QueuedConnection);
    };
    // The first argument is the progress line's opening text. The worker always reports Success,
    // and the finishing call saves the report whatever code it gets.
    Command->Run(
        stepText(ServiceReport::Step::Identity, 0),
        [dev, report, progress] {
            ServiceReport::ReadMissing(*dev, *report, progress);
            return quint8(ResultCode::Success);
        },
        [this, report](quint8) { Save(*report); });
}

void TServiceReportButton::Save(const RServiceReport &readReport)
{
    // A copy is made so the creation time can be set. The time is taken after the reads and also
    // goes into the suggested name; pack 3 gives a name starting with "report_pack03_" followed by
    // the time.
    RServiceReport report = readReport;
    report.Created = QDateTime::currentDateTime();
    const QString suggested = QStringLiteral("report_pack%1_%2.pdf")
                                  .arg(report.Pack, 2, 10, QLatin1Char('0'))
                                  .arg(report.Created.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const QString fileName = ChooseReportFile(this, Folder, suggested);
    // When the dialog is cancelled, nothing is written and no message is shown.
    if (fileName.isEmpty())
        return;
    // An empty string means the PDF was written; any other text is the error, and it is shown in
    // place of the success message.
    const QString error = ServiceReportPdf::Write(report, fileName);
    ShowInfo(this,
             error.isEmpty() ? OnDemand::Succeeded() + QStringLiteral("*****") + QDir::toNativeSeparators(fileName)
                             : error);
}
