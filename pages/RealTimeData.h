#pragma once
// TFrameRealTimeData: one page of the real-time log (tab "实时数据", one page
// per pack, "PackNo.01", "PackNo.02"). A grid that gains one row for every
// analog read of its pack, whatever tab is shown. The log goes to a file in
// the Data folder when it reaches LogRowLimit records, when the log pages are
// rebuilt and when the program ends; the context menu "导出" exports it.
// Meanwhile every record is appended to that file as it arrives, so a crash
// loses at most the last few seconds; the file takes its final name (the
// time it was completed) when the log is complete.
//
// A file that cannot be written (a full disk, a missing folder) is said once
// (FileProblem) and tried again with every record: the rows not yet in the
// file stay in the grid and go to the file, in order, as soon as it takes
// them again. The grid never holds more than LogRowLimit records: at the
// limit, rows already in the file leave the grid first; only when none are
// does the oldest unwritten row go, and that loss is counted and said.
//
// The main window calls:
//   TFrameRealTimeData(pack)  when it builds the page of that pack; the new
//                             page is reset (ResetGrid).
//   ApplyTexts()              after a page rebuild and on activation of the tab.
//   AppendRecord(r)           after each analog read of the page's pack.
//   SaveLog()                 before it frees the page (rebuild, shutdown);
//                             a page freed with records still unsaved writes
//                             them itself.

#include "pages/RealTimeModel.h"
#include "model/CsvFile.h"
#include "core/UPSDef.h"

#include <QDateTime>
#include <QWidget>

class TSession;
class QAction;
class QTableView;

class TFrameRealTimeData : public QWidget
{
    Q_OBJECT

public:
    // pack: the pack whose records this page logs (1..MaxPacks); 0 takes any.
    explicit TFrameRealTimeData(const TSession &session, quint8 pack = 0, QWidget *parent = nullptr);
    ~TFrameRealTimeData() override;

    // Empty log, pack number 0, column titles and widths; then ApplyTexts.
    void ResetGrid();
    // Caption of the menu item and titles of columns 0 to 13 in the current language.
    void ApplyTexts();
    // Adds the record as the newest row. Records of another pack and cleared
    // records (voltage under 0.001 V and cell 1 at 0) are skipped. At
    // LogRowLimit records the log is written to its file and the grid
    // restarts with this record.
    void AppendRecord(const RPackAnalog &record);
    // Writes the log to DataPath/<pack>_<yyyyMMddhhmmss>.csv (with "_1",
    // "_2"... when that name is taken), and restarts the grid empty once the
    // file is written. An empty log writes nothing. False when the file could
    // not be written; the records are then kept.
    bool SaveLog();
    // The same with the given time in the file name.
    bool SaveLogAt(const QDateTime &now);
    // The context menu's "导出": exports the grid through a save dialog.
    void N1Click();

signals:
    // The file problem's text when it starts or changes, empty once every
    // held row is in the file again.
    void FileProblem(const QString &text);

public:
    quint8 PagePack() const { return Pack; }
    // Pack number of the last record added; 0 after a reset.
    quint8 LogPack() const { return LastPackNo; }
    QTableView *Grid() const { return StringGrid1; }
    const TRealTimeModel &Model() const { return *GridModel; }
    QAction *ExportAction() const { return N1; }
    // Why the log's file is not being written (with the system's reason);
    // empty while every record reaches it.
    QString FileProblemText() const { return ProblemText; }
    // Makes the problem's text again in the current language (after a
    // language switch); FileProblem tells when it changed.
    void ShowFileProblem();
    // Records that never reached a file because the disk stayed full past
    // LogRowLimit held records.
    qint64 LostRows() const { return Lost; }

    // The log file name of pack at time now in folder, not yet taken.
    static QString LogFileName(const QString &folder, quint8 pack, const QDateTime &now);
    // "<pack>_<yyyyMMddhhmmss>.csv".
    static QString BaseLogName(quint8 pack, const QDateTime &now);

private:
    bool FinishFile(const QDateTime &now);
    bool OpenFile();
    bool WriteHeldRows();
    void KeepWithinLimit();
    void SetProblem(const QString &error);
    void FollowNewestRow();
    void FitTitledColumns();

    const TSession &Session;
    quint8 Pack;
    quint8 LastPackNo = 0;
    TRealTimeModel *GridModel;
    QTableView *StringGrid1;
    QAction *N1;
    TCsvAppender Appender;
    int FileRows = 0; // records of the grid already in the file, from the first
    qint64 Lost = 0;
    QString ProblemError; // the file's error with the system's reason
    QString ProblemText;
};
