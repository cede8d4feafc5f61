#include "pages/HistoryFrame.h"

#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSPublic.h"
#include "widgets/FileDialogs.h"
#include "widgets/FrozenColumnView.h"
#include "widgets/MessageBox.h"
#include "widgets/OnDemand.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int HeaderHeight = 25;
constexpr int FirstRowHeight = 25;
constexpr int RowHeight = 20;

QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(90);
    return button;
}

} // namespace

TFrameHistory::TFrameHistory(THistoryKind kind, int tabIndex, QWidget *parent)
    : QWidget(parent),
      PageTab(tabIndex),
      Model(new THistoryTableModel(kind, this)),
      StringGrid1(new TFrozenColumnView(this)),
      BtnRead(makeButton("BtnRead", QStringLiteral("读数"), this)),
      BtnStop(makeButton("BtnStop", QStringLiteral("停止"), this)),
      BtnDelete(makeButton("BtnDelete", QStringLiteral("删除"), this)),
      BtnExp(makeButton("BtnExp", QStringLiteral("导出"), this)),
      Timer1(new QTimer(this))
{
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setFixedHeight(HeaderHeight);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setModel(Model);

    auto *bar = new QHBoxLayout;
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

void TFrameHistory::LayOutGrid()
{
    const THistoryKind kind = Model->Kind();
    const QFontMetrics metrics(StringGrid1->font());
    for (int column = 0; column < Model->columnCount(); ++column) {
        int width = THistoryTableModel::ColumnWidth(kind, column);
        // The time and the work state are never cut short, whatever the font.
        const THistoryField field = THistoryTableModel::ColumnOf(kind, column).Field;
        if (field == THistoryField::Time)
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 10);
        else if (field == THistoryField::Mode)
            width = std::max(width, metrics.horizontalAdvance(QStringLiteral("DisCharge")) + 10);
        StringGrid1->setColumnWidth(column, width);
    }
    StringGrid1->setRowHeight(0, FirstRowHeight);
}

void TFrameHistory::ResetPage()
{
    Model->Clear();
    Model->SetDesignHeaders();
    LayOutGrid();
    ApplyTexts();
    Timer1->stop();
    Timer1->setInterval(Interval);
    IsReading = false;
    SetIdle();
}

void TFrameHistory::ApplyTexts()
{
    BtnRead->setText(TextOper->GetTextOr(TextId::ButtonReadRecords, QStringLiteral("读数")));
    BtnStop->setText(TextOper->GetTextOr(TextId::ButtonStop, QStringLiteral("停止")));
    BtnDelete->setText(TextOper->GetTextOr(TextId::ButtonDelete, QStringLiteral("删除")));
    BtnExp->setText(TextOper->GetTextOr(TextId::ButtonExport, QStringLiteral("导出")));
    Model->ApplyTexts();
    FitHeaders();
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

void TFrameHistory::BtnReadClick()
{
    if (!OnDemand::PortReady(this))
        return;
    if (!OnDemand::Confirm(this, TextId::AskReadRecords, QStringLiteral("你确定要读取数据吗?")))
        return;
    QString code;
    const bool codeRead = DevInfo->ReadBarCode(SelectedAddress, SelectedPack, code) == ResultCode::Success;
    ResetPage();
    Model->SetDeviceCode(codeRead ? code.trimmed() : QString());
    IsReading = true;
    Fetcher = THistoryFetch();
    Timer1->start();
    BtnRead->setEnabled(false);
    BtnStop->setEnabled(true);
}

void TFrameHistory::FinishReading()
{
    IsReading = false;
    Timer1->stop();
    SetIdle();
    const THistoryFetch ended = Fetcher;
    Fetcher = THistoryFetch();
    Fetcher.Step = ended.Step;
    if (ended.Failed()) {
        // The rows read so far stay in the table for export.
        ShowInfo(this, TextOper->GetErrorText(ended.LastResult()) + QLatin1Char('\n')
                           + TextOper->GetTextOr(TextId::RecordsRead, QStringLiteral("已读取记录数："))
                           + QLatin1Char(' ') + QString::number(Model->RecordCount()));
        return;
    }
    ShowInfo(this, TextOper->GetTextOr(TextId::ReadingFinished, QStringLiteral("读取完成！")));
}

void TFrameHistory::Timer1Timer()
{
    // Leaving the tab pauses the fetch; the same step goes out on return.
    if (!IsReading || Fetching || ActivePage != PageTab)
        return;
    if (Fetcher.Done()) {
        FinishReading();
        return;
    }
    Fetching = true;
    RHistoryRecord record = EmptyRecord();
    const quint8 code = Fetch(Fetcher.Step, Fetcher.EndFlag, Fetcher.Status, record);
    Fetching = false;
    // A record that arrives together with the end flag is not shown.
    if (Fetcher.Take(code))
        AddRecordRow(record);
}

void TFrameHistory::BtnStopClick()
{
    if (!AskOkCancel(this, TextOper->GetTextOr(TextId::AskStopReading, QStringLiteral("你确定要停止读取数据吗?"))))
        return;
    IsReading = false;
    Timer1->stop();
    Fetcher.Step = StepStop;
    SetIdle();
    // Tells the controller to end the transfer; the answer does not matter.
    quint8 endFlag = 0;
    quint8 status = 0;
    RHistoryRecord scratch = EmptyRecord();
    Fetch(StepStop, endFlag, status, scratch);
}

void TFrameHistory::BtnDeleteClick()
{
    Model->Clear();
}

void TFrameHistory::BtnExpClick()
{
    ExportGrid(this, *Model, AppPath);
}
