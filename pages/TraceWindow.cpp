/*
 * Builds the trace window and keeps it in step with the link trace. The timer is started when the
 * window is shown and stopped when it is hidden. On each tick it calls RefreshNow, which pulls new
 * records into TTraceTableModel and copies the statistics into TTraceStatsModel. RefreshNow also
 * rebuilds the filter lists when the model has seen a new command or pack, and it scrolls to the
 * bottom while following is on. The filters, the pause button and the failures box act on the
 * table model and then update the count label. Copy and save both turn model rows into text lines
 * through RowTexts.
 */
#include "pages/TraceWindow.h"

#include "link/LinkTrace.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/TraceFormat.h"
#include "platform/RegularFile.h"
#include "widgets/MessageBox.h"
#include "widgets/TraceStatsModel.h"
#include "widgets/TraceTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each call builds a TTextOper, so the text follows the language in effect at the time of the
// call.
QString text(quint16 id) { return TTextOper().GetText(id); }

QTableView *makeTable(QAbstractItemModel *model, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    // With word wrap off, the rows stay one line high: the font's height plus 4 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

// Keeps the current item when the list is refilled with `values` (AnyValue first).
void refill(QComboBox &combo, const QString &anyText, const std::set<quint8> &values,
            const std::function<QString(quint8)> &name)
{
    // The selection is remembered by its data, not by its index, because new values can be
    // inserted ahead of it in the sorted set.
    const QVariant current = combo.currentData();
    // Blocking the signals keeps clear() and addItem from firing currentIndexChanged, which would
    // reset the model's filter to whatever item is briefly current.
    const QSignalBlocker block(&combo);
    combo.clear();
    combo.addItem(anyText, TTraceTableModel::AnyValue);
    for (quint8 v : values)
        combo.addItem(name(v), int(v));
    // A remembered value that is no longer in the set falls back to the AnyValue item at index 0.
    // For example, a pack filter on address 5 returns to all packs once 5 has left the list.
    const int at = combo.findData(current.isValid() ? current : QVariant(TTraceTableModel::AnyValue));
    combo.setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace

TTraceWindow::TTraceWindow(TLinkTrace &trace, QWidget *parent) : QWidget(parent, Qt::Window), Trace(trace)
{
    Model = new TTraceTableModel(trace, this);
    Stats = new TTraceStatsModel(this);
    Timer = new QTimer(this);
    // The timer is only set up here; showEvent starts it and hideEvent stops it.
    Timer->setInterval(RefreshMs);
    BuildLayout();
    ConnectHandlers();
    ApplyTexts();
    resize(1100, 640);
}

QWidget *TTraceWindow::BuildBar()
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    BtnPause = new QPushButton;
    BtnPause->setCheckable(true);
    CheckFollow = new QCheckBox;
    // Following is on when the window opens, so new rows scroll into view.
    CheckFollow->setChecked(true);
    ComboCommand = new QComboBox;
    ComboCommand->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboPack = new QComboBox;
    ComboPack->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CheckFailures = new QCheckBox;
    BtnCopy = new QPushButton;
    BtnSave = new QPushButton;
    LabelCount = new QLabel;
    for (QWidget *w : std::initializer_list<QWidget *>{BtnPause, CheckFollow, ComboCommand, ComboPack, CheckFailures,
                                                       BtnCopy, BtnSave})
        layout->addWidget(w);
    layout->addStretch(1);
    layout->addWidget(LabelCount);
    return bar;
}

void TTraceWindow::BuildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildBar());
    auto *split = new QSplitter(Qt::Vertical);
    Table = makeTable(Model, split);
    // The last column takes the remaining width, so there is no empty gap to the right of the
    // columns.
    Table->horizontalHeader()->setStretchLastSection(true);
    split->addWidget(Table);

    auto *group = new QGroupBox;
    group->setObjectName(QStringLiteral("StatsGroup"));
    auto *statsLayout = new QVBoxLayout(group);
    StatsTable = makeTable(Stats, group);
    // Statistics columns fit their contents; the last column stretches over what is left.
    StatsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    StatsTable->horizontalHeader()->setStretchLastSection(true);
    statsLayout->addWidget(StatsTable);
    BtnResetStats = new QPushButton;
    auto *resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetRow->addWidget(BtnResetStats);
    statsLayout->addLayout(resetRow);
    split->addWidget(group);
    // Equal stretch factors split the extra height evenly between the exchanges and the
    // statistics.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
}

void TTraceWindow::ConnectHandlers()
{
    connect(Timer, &QTimer::timeout, this, &TTraceWindow::RefreshNow);
    connect(BtnPause, &QPushButton::clicked, this, &TTraceWindow::PauseClick);
    // Each filter change updates the model first and then recounts the shown rows for the label.
    connect(CheckFailures, &QCheckBox::toggled, this, [this](bool on) {
        Model->SetFailuresOnly(on);
        ShowCount();
    });
    connect(ComboCommand, &QComboBox::currentIndexChanged, this, [this] {
        Model->SetCommandFilter(ComboCommand->currentData().toInt());
        ShowCount();
    });
    connect(ComboPack, &QComboBox::currentIndexChanged, this, [this] {
        Model->SetPackFilter(ComboPack->currentData().toInt());
        ShowCount();
    });
    connect(BtnCopy, &QPushButton::clicked, this, &TTraceWindow::CopyRows);
    connect(BtnSave, &QPushButton::clicked, this, &TTraceWindow::SaveClick);
    connect(BtnResetStats, &QPushButton::clicked, this, &TTraceWindow::ResetStatsClick);
    // With the widget context, Ctrl+C copies rows only while the table has the focus, not while
    // other controls of the window have it.
    auto *copy = new QShortcut(QKeySequence::Copy, Table);
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &TTraceWindow::CopyRows);
    // Scrolling away from the bottom stops following; back at the bottom it follows again.
    connect(Table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Only a scroll that the user drives (a mouse button held down, or the slider dragged)
        // changes following. Dragging to the bottom turns following on, and stopping anywhere else
        // turns it off. Scrolls made by scrollToBottom or by arriving rows leave the box as it is.
        if (QApplication::mouseButtons() != Qt::NoButton || Table->verticalScrollBar()->isSliderDown())
            CheckFollow->setChecked(value == Table->verticalScrollBar()->maximum());
    });
}

void TTraceWindow::ApplyTexts()
{
    setWindowTitle(text(TextId::TraceTitle));
    // The caption depends on the pause state, so a language switch while paused shows "resume".
    BtnPause->setText(text(BtnPause->isChecked() ? TextId::ButtonResume : TextId::ButtonPause));
    CheckFollow->setText(text(TextId::TraceFollow));
    CheckFailures->setText(text(TextId::TraceFailuresOnly));
    BtnCopy->setText(text(TextId::TraceCopy));
    BtnSave->setText(text(TextId::TraceSave));
    BtnResetStats->setText(text(TextId::TraceResetStats));
    if (auto *group = findChild<QGroupBox *>(QStringLiteral("StatsGroup")))
        group->setTitle(text(TextId::TraceStatsTitle));
    // The filter lists are rebuilt because their "all" entries and the command and pack names are
    // language texts.
    FillFilterLists();
    Model->ApplyTexts();
    Stats->ApplyTexts();
    // Columns are sized after the model's ApplyTexts, so the widths fit the captions in the new
    // language.
    SizeColumns();
    ShowCount();
}

void TTraceWindow::SizeColumns()
{
    // Wide enough for the usual contents and for the caption in this language.
    static constexpr std::array<int, TTraceTableModel::ColumnCount> Chars{13, 8, 3, 4, 6, 20, 20, 24, 60};
    const QFontMetrics cells = Table->fontMetrics();
    const QFontMetrics captions = Table->horizontalHeader()->fontMetrics();
    for (int c = 0; c < TTraceTableModel::ColumnCount; ++c) {
        const QString caption = Model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        Table->setColumnWidth(c,
                              std::max(cells.horizontalAdvance(QLatin1Char('0')) * Chars[size_t(c)] + 12,
                                       captions.horizontalAdvance(caption) + 20));
    }
}

void TTraceWindow::RefreshNow()
{
    // The number of rows added decides only whether to scroll.
    const int added = Model->Refresh();
    Stats->SetStats(Trace.Stats());
    // Each list holds one item per value plus the "all" item. The counts therefore differ only
    // when the model has seen a new command or pack, and the lists are not rebuilt on every tick.
    if (ComboCommand->count() != int(Model->Commands().size()) + 1
        || ComboPack->count() != int(Model->Packs().size()) + 1)
        FillFilterLists();
    // The table scrolls only when rows arrived and following is on, so a user reading older rows
    // is not moved.
    if (added > 0 && CheckFollow->isChecked())
        Table->scrollToBottom();
    ShowCount();
}

void TTraceWindow::FillFilterLists()
{
    refill(*ComboCommand, text(TextId::TraceAllCommands), Model->Commands(),
           [](quint8 cid2) { return TraceFormat::CommandText(cid2); });
    refill(*ComboPack, text(TextId::TraceAllPacks), Model->Packs(),
           [](quint8 address) { return text(TextId::TracePackN).arg(address, 2, 10, QLatin1Char('0')); });
}

void TTraceWindow::ShowCount()
{
    // The label shows the number of rows that pass the filters next to the number the model holds.
    LabelCount->setText(text(TextId::TraceShown).arg(Model->rowCount()).arg(Model->HeldCount()));
}

void TTraceWindow::PauseClick()
{
    Model->SetPaused(BtnPause->isChecked());
    BtnPause->setText(text(BtnPause->isChecked() ? TextId::ButtonResume : TextId::ButtonPause));
    // On resume the table is refreshed at once, so it catches up without waiting for the next
    // tick.
    if (!Model->IsPaused())
        RefreshNow();
}

void TTraceWindow::CopyRows()
{
    QList<int> rows;
    for (const QModelIndex &i : Table->selectionModel()->selectedRows())
        rows << i.row();
    // selectedRows comes in selection order; sorting puts the copied lines back in table order.
    std::sort(rows.begin(), rows.end());
    // With nothing selected, every shown row is copied.
    if (rows.isEmpty())
        for (int r = 0; r < Model->rowCount(); ++r)
            rows << r;
    QApplication::clipboard()->setText(Model->RowTexts(rows).join(QLatin1Char('\n')));
}

bool TTraceWindow::SaveTo(const QString &fileName) const
{
    // A FIFO or device chosen in the dialog is refused, not waited on.
    QFile file(fileName);
    // Open returns an error text that is empty on success; any text makes the save fail before the
    // file is truncated by the stream.
    if (!RegularFile::Open(file, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text).isEmpty())
        return false;
    QTextStream out(&file);
    // The file is written as UTF-8 whatever the system locale.
    out.setEncoding(QStringConverter::Utf8);
    QList<int> rows;
    for (int r = 0; r < Model->rowCount(); ++r)
        rows << r;
    for (const QString &line : Model->RowTexts(rows))
        out << line << '\n';
    out.flush();
    // Both flushes must succeed: the stream's into the QFile, and the QFile's to the system. A
    // full disk therefore shows as false rather than as a short file.
    return file.flush() && out.status() == QTextStream::Ok;
}

void TTraceWindow::SaveClick()
{
    QFileDialog dialog(this, text(TextId::TraceSave), QString(), text(TextId::TraceFileFilter));
    // This uses Qt's own dialog rather than the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets ".txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (!SaveTo(dialog.selectedFiles().first()))
        ShowWarning(this, text(TextId::TraceSaveFailed));
}

void TTraceWindow::ResetStatsClick()
{
    // The reset statistics are shown at once instead of at the next tick.
    Trace.ResetStats();
    Stats->SetStats(Trace.Stats());
}

void TTraceWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is filled at once before the first tick. The timer runs only while the window is
    // shown, so a hidden window formats nothing.
    RefreshNow();
    Timer->start();
}

void TTraceWindow::hideEvent(QHideEvent *event)
{
    Timer->stop();
    QWidget::hideEvent(event);
}
