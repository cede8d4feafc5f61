/*
 * Builds the page shared by the stored-record tabs: a grid over a THistoryTableModel, a progress
 * label, and the Read, Stop, Delete and Export buttons. Reading first fetches the device code. The
 * timer then sends one fetch per tick through TOnDemandCommand, whose completion hands each result
 * back on the window thread to TakeFetch, which feeds THistoryFetch and adds rows. Every
 * completion checks the shared flags IsReading and StopPending, so a Stop pressed mid-exchange
 * drops the late answer and sends the stop step afterwards. Column widths are fitted to the widest
 * possible values and headers whenever the language changes.
 */
#include "pages/HistoryFrame.h"

#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
#include "widgets/FileDialogs.h"
#include "widgets/FrozenColumnView.h"
#include "widgets/MessageBox.h"
#include "widgets/OnDemand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int HeaderHeight = 25;
constexpr int FirstRowHeight = 25;
constexpr int RowHeight = 20;

// The captions given here stay only until ApplyTexts puts in the language texts.
QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(90);
    return button;
}

} // namespace

TFrameHistory::TFrameHistory(TSession &session, THistoryKind kind, EMainTab tab, TFetchCommand fetch, QWidget *parent)
    : QWidget(parent), Session(session), PageTab(tab), Model(new THistoryTableModel(kind, this)),
      StringGrid1(new TFrozenColumnView(this)), BtnRead(makeButton("BtnRead", QStringLiteral("读数"), this)),
      BtnStop(makeButton("BtnStop", QStringLiteral("停止"), this)),
      BtnDelete(makeButton("BtnDelete", QStringLiteral("删除"), this)),
      BtnExp(makeButton("BtnExp", QStringLiteral("导出"), this)), Timer1(new QTimer(this)),
      LabelProgress(new QLabel(this)), Command(new TOnDemandCommand(nullptr, this)), FetchCommand(fetch)
{
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    // Rows have a fixed height; row 0 gets its own height in LayOutGrid.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setFixedHeight(HeaderHeight);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setModel(Model);

    auto *bar = new QHBoxLayout;
    bar->addWidget(LabelProgress);
    bar->addStretch(1);
    for (QPushButton *button : {BtnRead, BtnStop, BtnDelete, BtnExp})
        bar->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(bar);

    connect(BtnRead, &QPushButton::clicked, this, &TFrameHistory::BtnReadClick);
    connect(BtnStop, &QPushButton::clicked, this, &TFrameHistory::BtnStopClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TFrameHistory::BtnDeleteClick);
    connect(BtnExp, &QPushButton::clicked, this, &TFrameHistory::BtnExpClick);
    connect(Timer1, &QTimer::timeout, this, &TFrameHistory::Timer1Timer);
}

// The widest text a column can show: the values a record can carry. The
// alarm text is measured over every alarm number in the current language.
QString TFrameHistory::WidestText(THistoryField field) const
{
    switch (field) {
    // Each text is the longest its field can show: five digits for the record number, a full
    // date-time pattern, and 255 for a byte value.
    case THistoryField::Number: return QStringLiteral("99999");
    case THistoryField::PackNo:
    case THistoryField::Soc:
    case THistoryField::AlarmNumber: return QStringLiteral("255");
    case THistoryField::Time: return QStringLiteral("0000-00-00 00:00:00");
    case THistoryField::Mode: return QStringLiteral("DisCharge");
    case THistoryField::Voltage: return QStringLiteral("6553.500");
    case THistoryField::Current: return QStringLiteral("-327.680");
    case THistoryField::Lowest:
    // Pairs the highest cell number with the highest voltage.
    case THistoryField::Highest: return THistoryTableModel::CellPairText(255, 65535);
    case THistoryField::Ambient:
    case THistoryField::Fet:
    case THistoryField::Temperature: return QStringLiteral("-40.0");
    case THistoryField::Cell: return QStringLiteral("65535");
    case THistoryField::DeviceCode: return Model->DeviceCode();
    case THistoryField::AlarmText: {
        const QFontMetrics metrics(StringGrid1->font());
        QString widest;
        // Measured in pixels, not characters, because alarm texts differ in letter widths; the
        // strict > keeps the first of equally wide texts.
        for (int alarm = 0; alarm <= 255; ++alarm) {
            const QString text = TTextOper().GetAlarmText(quint8(alarm));
            if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
                widest = text;
        }
        return widest;
    }
    }
    return {};
}

void TFrameHistory::LayOutGrid()
{
    const THistoryKind kind = Model->Kind();
    const QFontMetrics metrics(StringGrid1->font());
    for (int column = 0; column < Model->columnCount(); ++column) {
        const THistoryField field = THistoryTableModel::ColumnOf(kind, column).Field;
        // No value is ever cut short, whatever the font and the language.
        const int width =
            std::max(THistoryTableModel::ColumnWidth(kind, column), metrics.horizontalAdvance(WidestText(field)) + 12);
        StringGrid1->setColumnWidth(column, width);
    }
    StringGrid1->setRowHeight(0, FirstRowHeight);
}

void TFrameHistory::ResetPage()
{
    // The table is cleared and given its design headers before ApplyTexts measures and fits them;
    // Interval restores any tick set by SetTickInterval.
    Model->Clear();
    Model->SetDesignHeaders();
    ApplyTexts();
    Timer1->stop();
    Timer1->setInterval(Interval);
    IsReading = false;
    SetIdle();
    CodeNote.clear();
    LabelProgress->clear();
}

void TFrameHistory::ApplyTexts()
{
    BtnRead->setText(TTextOper().GetTextOr(TextId::ButtonReadRecords, QStringLiteral("读数")));
    BtnStop->setText(TTextOper().GetTextOr(TextId::ButtonStop, QStringLiteral("停止")));
    BtnDelete->setText(TTextOper().GetTextOr(TextId::ButtonDelete, QStringLiteral("删除")));
    BtnExp->setText(TTextOper().GetTextOr(TextId::ButtonExport, QStringLiteral("导出")));
    Model->ApplyTexts();
    // Widths depend on the language (the alarm texts); laid out again only
    // when it changed, so starting a download costs the window no time.
    if (LaidOutLanguage != Session.TextKind) {
        // LaidOutLanguage starts at -1, so the first call always lays out.
        LayOutGrid();
        LaidOutLanguage = Session.TextKind;
    }
    // Runs after any layout, so a header longer than its widest value still widens its column.
    FitHeaders();
    // The count of the last download follows the language too.
    if (!LabelProgress->text().isEmpty())
        ShowProgress();
}

void TFrameHistory::FitHeaders()
{
    // A column is widened (never narrowed) until its header text fits.
    const QFontMetrics metrics(StringGrid1->horizontalHeader()->font());
    for (int column = 0; column < Model->columnCount(); ++column) {
        const int needed = metrics.horizontalAdvance(Model->headerData(column, Qt::Horizontal).toString()) + 12;
        if (StringGrid1->columnWidth(column) < needed)
            StringGrid1->setColumnWidth(column, needed);
    }
}

void TFrameHistory::SetTickInterval(int ms)
{
    Interval = ms;
    Timer1->setInterval(ms);
}

void TFrameHistory::SetIdle()
{
    BtnRead->setEnabled(true);
    BtnStop->setEnabled(false);
}

void TFrameHistory::AddRecordRow(const RHistoryRecord &record)
{
    Model->AddRecord(record);
    const int last = Model->rowCount() - 1;
    StringGrid1->selectRow(last);
    StringGrid1->scrollTo(Model->index(last, 0));
}

QString TFrameHistory::ProgressText() const
{
    // A single row with an empty first cell counts as no records, so the progress reads 0 rather
    // than 1.
    const int records =
        Model->rowCount() == 1 && Model->index(0, 0).data().toString().isEmpty() ? 0 : Model->rowCount();
    const QString count = TTextOper().GetCountText(TextId::RecordsProgressOne, TextId::RecordsProgress, records);
    return CodeNote.isEmpty() ? count : count + QStringLiteral("   ") + CodeNote;
}

void TFrameHistory::ShowProgress() { LabelProgress->setText(ProgressText()); }

void TFrameHistory::WaitForCommand() { Command->WaitForEnd(); }

void TFrameHistory::StartFetch(quint8 step, std::function<void(const RFetch &)> taken)
{
    // Held by a shared pointer because the worker lambda writes it and the completion lambda reads
    // it after this function has returned.
    auto fetch = std::make_shared<RFetch>();
    fetch->Address = Session.SelectedAddress;
    fetch->Pack = Session.SelectedPack;
    fetch->Step = step;
    fetch->End = Fetcher.EndFlag;
    fetch->Status = Fetcher.Status;
    fetch->Record = EmptyRecord();
    // The worker captures the model and the member-function pointer by value instead of this, so
    // it reads no page member on the worker thread.
    TDevInfo *model = Session.DevInfo.get();
    const TFetchCommand command = FetchCommand;
    Command->Run(
        QString(),
        [fetch, model, command] {
            RFetch &f = *fetch;
            // End, Status and Record come back through references into the shared RFetch.
            f.Result = (model->*command)(f.Address, f.Pack, f.Step, f.End, f.Status, f.Record);
            return f.Result;
        },
        [fetch, taken = std::move(taken)](quint8) { taken(*fetch); });
}

void TFrameHistory::BtnReadClick()
{
    if (!OnDemand::PortReady(Session, this))
        return;
    if (!OnDemand::Confirm(this, TextId::AskReadRecords, QStringLiteral("你确定要读取数据吗?")))
        return;
    // Checked after the confirmation, so a command already under way turns a confirmed click into
    // nothing.
    if (Command->Busy())
        return;
    // The device code is read off the window thread too; the fetch starts
    // when it is in, unless Stop came first.
    IsReading = true;
    StopPending = false;
    // Stop is enabled at once, so it can cancel during the device-code read.
    BtnRead->setEnabled(false);
    BtnStop->setEnabled(true);
    struct RCode
    {
        QString Text;
        quint8 Result = 0;
    };
    auto code = std::make_shared<RCode>();
    TDevInfo *model = Session.DevInfo.get();
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    Command->Run(
        QString(),
        [code, model, address, pack] { return code->Result = model->ReadBarCode(address, pack, code->Text); },
        [this, code](quint8 result) {
            // Stop came during the code read: no fetch starts, and the stop step goes out only if
            // Stop found this command busy.
            if (!IsReading) {
                if (StopPending)
                    SendStop();
                return;
            }
            // A failed code read still starts reading, with an empty code and the result kept for
            // the note.
            StartReading(result == ResultCode::Success ? code->Text.trimmed() : QString(), result);
        });
}

void TFrameHistory::StartReading(const QString &deviceCode, quint8 codeResult)
{
    // ResetPage clears CodeNote and stops the timer, so the note is set and the timer started only
    // after it.
    ResetPage();
    if (codeResult != ResultCode::Success)
        CodeNote = TTextOper()
                       .GetTextOr(TextId::DeviceCodeNotRead, QStringLiteral("无法读取设备编码（%1）：设备编码列为空。"))
                       .arg(TTextOper().GetErrorText(codeResult));
    Model->SetDeviceCode(deviceCode);
    IsReading = true;
    StopPending = false;
    Fetcher = THistoryFetch();
    Timer1->start();
    BtnRead->setEnabled(false);
    BtnStop->setEnabled(true);
    ShowProgress();
}

void TFrameHistory::FinishReading()
{
    IsReading = false;
    Timer1->stop();
    SetIdle();
    // The ended state is copied before the reset so that Failed and LastResult can still be read;
    // only Step carries over, so Step() reports where the fetch stopped.
    const THistoryFetch ended = Fetcher;
    Fetcher = THistoryFetch();
    Fetcher.Step = ended.Step;
    if (ended.Failed()) {
        // The rows read so far stay in the table for export.
        ShowError(this,
                  TTextOper().GetErrorText(ended.LastResult()) + QLatin1Char('\n')
                      + TTextOper().GetTextOr(TextId::RecordsRead, QStringLiteral("已读取记录数：")) + QLatin1Char(' ')
                      + QString::number(Model->RecordCount()));
        return;
    }
    ShowInfo(this, TTextOper().GetTextOr(TextId::ReadingFinished, QStringLiteral("读取完成！")));
}

void TFrameHistory::Timer1Timer()
{
    // Leaving the tab pauses the fetch; the same step goes out on return.
    // One record per tick: no tick sends while the last fetch is under way.
    if (!IsReading || Command->Busy() || Session.ActivePage != PageTab)
        return;
    // Done is checked before sending, so the tick after the last answer ends the fetch.
    if (Fetcher.Done()) {
        FinishReading();
        return;
    }
    StartFetch(Fetcher.Step, [this](const RFetch &fetch) { TakeFetch(fetch); });
}

void TFrameHistory::TakeFetch(const RFetch &fetch)
{
    // Stopped while this fetch was under way: its answer is dropped and the
    // controller is told to end the transfer.
    if (!IsReading) {
        if (StopPending)
            SendStop();
        return;
    }
    // The end flag and status of this answer go out with the next request.
    Fetcher.EndFlag = fetch.End;
    Fetcher.Status = fetch.Status;
    // A record that arrives together with the end flag is not shown.
    if (Fetcher.Take(fetch.Result)) {
        AddRecordRow(fetch.Record);
        ShowProgress();
    }
}

void TFrameHistory::BtnStopClick()
{
    if (!AskOkCancel(this, TTextOper().GetTextOr(TextId::AskStopReading, QStringLiteral("你确定要停止读取数据吗?"))))
        return;
    // Checked after the question, because the fetch can end while it is open, and then there is
    // nothing to stop.
    if (!IsReading)
        return;
    IsReading = false;
    Timer1->stop();
    Fetcher.Step = StepStop;
    // The stop request goes out as soon as the exchange under way has ended.
    BtnStop->setEnabled(false);
    // The completion under way then sees IsReading false and StopPending true, and sends the stop.
    if (Command->Busy())
        StopPending = true;
    else
        SendStop();
}

void TFrameHistory::SendStop()
{
    // Cleared first, so no later completion sends the stop a second time.
    StopPending = false;
    // Tells the controller to end the transfer; the answer does not matter.
    StartFetch(StepStop, [this](const RFetch &) { SetIdle(); });
}

// Clears rows only; a fetch under way keeps adding to the emptied table.
void TFrameHistory::BtnDeleteClick() { Model->Clear(); }

// Exports the model as it stands, so rows kept after a failed fetch can be saved.
void TFrameHistory::BtnExpClick() { ExportGrid(this, *Model, Session.AppPath); }
