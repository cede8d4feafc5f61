#pragma once
// TServiceReportButton: the window's "Report" button with its "with alarm
// records" box and progress line. A click makes the service report of the
// pack shown: what the polling thread already holds (live values and alarm
// state, when its last read of the pack was answered) and the session's
// events are taken as they are; what is missing (identity, clock,
// parameters, configuration, and the stored alarm records when asked) is
// read through the same command runner as the pages, off the window thread,
// with each step on the progress line. Then it asks where to save the PDF
// and writes it.

#include "model/PackEvents.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TSession;
class QCheckBox;
class QLabel;
class QPushButton;
class TOnDemandCommand;
struct RServiceReport;

class TServiceReportButton : public QWidget
{
    Q_OBJECT
public:
    explicit TServiceReportButton(TSession &session, QWidget *parent = nullptr);

    // The run's session: selection, unlock state, folders, device model.
    TSession &Session;

    void ApplyTexts();
    // Where the session's alarm events come from (any order, every pack).
    void SetEventSource(std::function<std::vector<RPackEvent>()> source) { Events = std::move(source); }
    // The folder the save dialog starts in.
    void SetFolder(const QString &folder) { Folder = folder; }

    void ReportClick();
    // Waits for the reads under way (before the port closes).
    void WaitForCommand();
    bool Busy() const;

    QPushButton *Button = nullptr;
    QCheckBox *WithRecords = nullptr;
    QLabel *ProgressLine = nullptr;

private:
    void Save(const RServiceReport &report);

    TOnDemandCommand *Command = nullptr;
    std::function<std::vector<RPackEvent>()> Events;
    QString Folder;
};
