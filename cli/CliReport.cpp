/*
 * Chooses the application object for a command line and runs the report command. MakeApplication
 * parses the arguments on its own, before any application exists, so that only report gets a GUI
 * application. Run checks the target folder first, then reads every missing section from the pack
 * with a progress line per step, then writes the PDF. It then prints the page count and path, and
 * any sections that could not be read, as JSON or as text. Only a folder or write failure goes
 * through out.Fail; unread sections still end with 0.
 */
#include "cli/CliReport.h"

#include "model/ServiceReport.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "report/ServiceReportPdf.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>

namespace CliReport {

namespace {

// This runs the full option parser over the raw argv, because it must decide before the
// application object exists. Any outcome other than a runnable report command, including a parse
// error, gives false.
bool asksForReport(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const RCliParse parsed = CliOptions::Parse(arguments);
    return parsed.Result == RCliParse::Run && parsed.Options.Command == TCliCommand::Report;
}

// Gives the progress caption of one read step. `records` is used only for Step::Records, where it
// is appended, e.g. ": 12". The final empty return covers a value outside the switch.
QString stepText(ServiceReport::Step step, int records)
{
    const TTextOper texts;
    switch (step) {
    case ServiceReport::Step::Identity: return texts.GetText(TextId::ReportIdentity);
    case ServiceReport::Step::Clock: return texts.GetText(TextId::ReportPackClock);
    case ServiceReport::Step::Live: return texts.GetText(TextId::ReportLiveValues);
    case ServiceReport::Step::Parameters: return texts.GetText(TextId::ReportParameters);
    case ServiceReport::Step::Configuration: return texts.GetText(TextId::ReportConfiguration);
    case ServiceReport::Step::Records:
        return texts.GetText(TextId::ReportAlarmRecords) + QStringLiteral(": %1").arg(records);
    }
    return {};
}

// The sections that could not be read: their name and why.
QList<std::pair<QString, QString>> unreadSections(const RServiceReport &r)
{
    const TTextOper texts;
    // Pairs each read outcome of the report with the text id of its section's caption, so every
    // section is checked in one loop in this order.
    const std::array<std::pair<quint16, const RReportRead *>, 9> reads{{
        {TextId::LabelDeviceName, &r.DeviceRead},
        {TextId::DeviceCode, &r.CodeRead},
        {TextId::ReportPackClock, &r.ClockRead},
        {TextId::ReportLiveValues, &r.AnalogRead},
        {TextId::ReportFlags, &r.AlarmRead},
        {TextId::ReportParameters, &r.ParametersRead},
        {TextId::GroupCapacity, &r.CapacityRead},
        {TextId::GroupDischarge, &r.DischargeRead},
        {TextId::ReportAlarmRecords, &r.RecordsRead},
    }};
    QList<std::pair<QString, QString>> unread;
    // Only reads that were tried and failed are listed. A read that was never tried is not counted
    // as unread.
    for (const auto &[id, read] : reads)
        if (read->Tried && !read->Ok())
            unread.append({texts.GetText(id), texts.GetErrorText(read->Result)});
    return unread;
}

} // namespace

std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char **argv)
{
    if (!asksForReport(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // No display is needed for a PDF, and none may be there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication derives from QCoreApplication, so both choices are returned through the same
    // pointer type.
    return std::make_unique<QGuiApplication>(argc, argv);
}

int Run(TCliSession &session, TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    const QFileInfo target(o.File);
    // The target's folder is checked before anything is read from the pack, so a bad path fails at
    // once rather than after every section has been read.
    if (!QFileInfo(target.absolutePath()).isDir())
        return out.Fail(
            TTextOper().GetText(TextId::ReportWriteFailed).arg(QDir::toNativeSeparators(target.absoluteFilePath())));

    RServiceReport report;
    report.Address = o.Address;
    report.Pack = o.Pack;
    report.WithRecords = o.WithRecords;
    // ReadMissing fills the report from the device and calls back once per step. Each call becomes
    // a progress line, with the record count for the records step.
    ServiceReport::ReadMissing(session.Dev(), report, [&out](ServiceReport::Step step, int records) {
        out.Progress(TTextOper().GetText(TextId::ReportReading).arg(stepText(step, records)));
    });
    // The progress display is closed before any result line, error line or JSON is printed.
    out.EndProgress();
    // The creation time is taken after the reads, so it is the time the reading ended.
    report.Created = QDateTime::currentDateTime();

    int pages = 0;
    // Write returns an empty text on success and sets `pages`. Any text is the failure, and
    // out.Fail turns it into the failed exit.
    if (const QString error = ServiceReportPdf::Write(report, o.File, &pages); !error.isEmpty())
        return out.Fail(error);
    const QString path = QDir::toNativeSeparators(target.absoluteFilePath());
    const auto unread = unreadSections(report);
    if (out.Json()) {
        QJsonArray failed;
        for (const auto &[section, why] : unread)
            failed.append(QJsonObject{{"section", section}, {"error", why}});
        // In JSON mode the unread sections go into the "unread" list of the result object, and the
        // exit is still 0 when that list is not empty.
        out.Object({{"file", path}, {"pages", pages}, {"unread", failed}});
        return 0;
    }
    // In text mode each unread section goes to standard error as its reason followed by the
    // section in brackets. Then "pages: path", e.g. "3: /tmp/r.pdf", goes to standard output.
    for (const auto &[section, why] : unread)
        out.ErrorLine(TTextOper().GetText(TextId::ReportNotRead).arg(why) + QStringLiteral(" (") + section
                      + QStringLiteral(")"));
    out.Line(QStringLiteral("%1: %2").arg(pages).arg(path));
    return 0;
}

} // namespace CliReport
