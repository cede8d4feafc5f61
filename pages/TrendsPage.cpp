/*
 * Runs the trends page: five charts and a cell overview for one pack, with the alarm event table
 * below, fed either live or from an opened real-time log. Live analog records go into Live and
 * into the latest value per pack. Alarm records go through Detector, whose events are appended to
 * EventFile and to the event table. Refresh takes ShownStore() and ShownPack(), sets the view's
 * data ends and span, and redraws each chart and the overview; zoom, pan, the window box and pause
 * each change View and then call Refresh. A log is read on a TBackgroundCall worker, and LogRead
 * switches the page to it until ShowLive.
 */
#include "pages/TrendsPage.h"

#include "platform/BackgroundCall.h"
#include "widgets/CellOverview.h"
#include "widgets/MessageBox.h"
#include "widgets/TrendChart.h"
#include "model/PackFigures.h"
#include "model/RealTimeLogReader.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One minute in milliseconds, the unit of the view's spans.
constexpr qint64 Minute = 60 * 1000;

// The charts, in their places on the page: quantity, unit, lines.
struct RChartSpec
{
    // A text id of 0 means the chart has no language title, so text() uses the default.
    quint16 TextId;
    const char16_t *Default;
    const char16_t *Unit;
};
// The order matches Charts and the lines in BuildCharts. Entry 3 also gets " / " and the
// lowest-voltage title in ApplyTexts.
constexpr std::array<RChartSpec, 5> ChartSpecs{{
    {TextId::PackVoltage, u"总电压", u" (V)"},
    {TextId::PackCurrent, u"总电流", u" (A)"},
    {0, u"SOC", u" (%)"},
    {TextId::HighestVoltage, u"最高电压", u" (mV)"}, // with the lowest cell
    {TextId::HottestSensor, u"最高温度", u" (℃)"},
}};

const QColor Blue(0x1F, 0x5F, 0xA8);
const QColor Red(0xD0, 0x20, 0x20);
const QColor Green(0x00, 0x80, 0x00);
const QColor Orange(0xE0, 0x70, 0x00);

// The default text is used when the id is 0 or when the language has no text for it.
QString text(quint16 id, const char16_t *fallback)
{
    const QString t = id != 0 ? TTextOper().GetText(id) : QString();
    return t.isEmpty() ? QString::fromUtf16(fallback) : t;
}

// No value gives "-". Equal minimum and maximum give one number, and different ones give a range.
// For example, Min 52.1 and Max 52.4 with one decimal and " V" give "52.1…52.4 V".
QString valueText(const std::optional<RTrendValue> &v, int decimals, const QString &unit)
{
    if (!v)
        return QStringLiteral("-");
    if (v->Min == v->Max)
        return QString::number(v->Min, 'f', decimals) + unit;
    return QString::number(v->Min, 'f', decimals) + QStringLiteral("…") + QString::number(v->Max, 'f', decimals) + unit;
}

} // namespace

TFrameTrends::TFrameTrends(const QString &dataFolder, QWidget *parent)
    : QWidget(parent), DataFolder(dataFolder), EventFile(dataFolder)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(BuildToolBar());
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(BuildCharts());
    splitter->addWidget(BuildEvents());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // Starting heights of the charts and of the event table; the stretch factors share any later
    // extra height 3 to 1.
    splitter->setSizes({440, 170});
    layout->addWidget(splitter, 1);
    // LogRead reports unreadable and wrong files through this member; by default it shows a
    // warning box.
    ShowMessage = [](QWidget *parent, const QString &message) { ShowWarning(parent, message); };
    // The pack box is filled before ApplyTexts and UpdateLogControls, which read the shown pack.
    FillPackBox();
    ApplyTexts();
    UpdateLogControls();
}

// A log being opened stops at its next progress call; the call (a child)
// waits for it and drops its end.
TFrameTrends::~TFrameTrends() { LogStop->store(true); }

QWidget *TFrameTrends::BuildToolBar()
{
    // Two rows, so that nothing a log brings (its name and time, the slider,
    // the progress of opening it) widens the window: the controls and the
    // counts above, the values under the cursor and the log's place below.
    auto *bar = new QWidget;
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto *layout = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(layout);
    rows->addLayout(second);
    PackBox = new QComboBox;
    WindowBox = new QComboBox;
    // Three empty items, one for each Window value. ApplyTexts names them using those values as
    // indexes, so the order must match Window5Min, WindowHour and WindowSession.
    WindowBox->addItems({QString(), QString(), QString()});
    WindowBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    PauseButton = new QPushButton;
    PauseButton->setCheckable(true);
    OpenLogButton = new QPushButton;
    LiveButton = new QPushButton;
    LogProgress = new QLabel;
    StopLogButton = new QPushButton;
    // The progress line and Stop stay hidden until a log is being opened.
    LogProgress->hide();
    StopLogButton->hide();
    LogSlider = new QSlider(Qt::Horizontal);
    LogSlider->setMinimumWidth(160);
    LogLabel = new QLabel;
    // A long file name is shortened rather than widening the page.
    LogLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LogLabel->setMinimumWidth(120);
    CountsLabel = new QLabel;
    CountsLabel->setTextFormat(Qt::RichText);
    CursorLabel = new QLabel;
    CursorLabel->setWordWrap(true);
    for (QWidget *w : std::initializer_list<QWidget *>{PackBox, WindowBox, PauseButton, OpenLogButton, LiveButton,
                                                       LogProgress, StopLogButton})
        layout->addWidget(w);
    layout->addStretch(1);
    layout->addWidget(CountsLabel);
    second->addWidget(CursorLabel, 3);
    second->addWidget(LogLabel, 2);
    second->addWidget(LogSlider, 2);
    LogCall = new TBackgroundCall(this);
    LogProgressTimer = new QTimer(this);
    // The count of rows read is shown every 200 ms while a log is being opened.
    LogProgressTimer->setInterval(200);
    connect(LogProgressTimer, &QTimer::timeout, this, &TFrameTrends::ShowLogProgress);
    connect(StopLogButton, &QPushButton::clicked, this, &TFrameTrends::StopOpenLog);
    // On another pack the slider goes back to that pack's first record, because LogIndex counts
    // only the shown pack's rows.
    connect(PackBox, &QComboBox::currentIndexChanged, this, [this] {
        LogIndex = 0;
        UpdateLogControls();
        Refresh();
    });
    connect(WindowBox, &QComboBox::currentIndexChanged, this, [this](int i) { SetWindow(Window(i)); });
    connect(PauseButton, &QPushButton::toggled, this, &TFrameTrends::SetPaused);
    connect(OpenLogButton, &QPushButton::clicked, this, &TFrameTrends::OpenLogClick);
    connect(LiveButton, &QPushButton::clicked, this, &TFrameTrends::ShowLive);
    connect(LogSlider, &QSlider::valueChanged, this, &TFrameTrends::SetLogPosition);
    return bar;
}

QWidget *TFrameTrends::BuildCharts()
{
    auto *area = new QWidget;
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Chart 3 draws two lines, the highest cell in red and the lowest in green; every other chart
    // draws one.
    const std::array<std::vector<TTrendChart::RLine>, 5> lines{{
        {{TrendSeries::Voltage, Blue}},
        {{TrendSeries::Current, Blue}},
        {{TrendSeries::Soc, Blue}},
        {{TrendSeries::HighestCell, Red}, {TrendSeries::LowestCell, Green}},
        {{TrendSeries::HottestSensor, Orange}},
    }};
    for (size_t i = 0; i < Charts.size(); ++i) {
        Charts[i] = new TTrendChart(lines[i]);
        // The charts fill a grid two to a row: charts 0 and 1 in row 0, charts 2 and 3 in row 1,
        // and chart 4 in row 2, column 0. The overview takes row 2, column 1.
        grid->addWidget(Charts[i], int(i / 2), int(i % 2));
        connect(Charts[i], &TTrendChart::ZoomRequested, this, &TFrameTrends::Zoom);
        connect(Charts[i], &TTrendChart::PanRequested, this, &TFrameTrends::Pan);
        connect(Charts[i], &TTrendChart::CursorMoved, this, &TFrameTrends::ShowCursorAt);
        // A click only moves the slider while a log is shown; in live view it does nothing.
        connect(Charts[i], &TTrendChart::TimeClicked, this, [this](qint64 time) {
            if (!LogShown)
                return;
            // The record of the shown pack nearest to the time clicked.
            const QList<int> rows = LogRowsOfPack();
            // best counts within rows, which is the slider's scale. With no rows the loop does not
            // run, and the slider goes to 0.
            int best = 0;
            for (int i = 0; i < rows.size(); ++i)
                if (std::abs(LogRecords[rows[i]].UpdateTime.toMSecsSinceEpoch() - time)
                    < std::abs(LogRecords[rows[best]].UpdateTime.toMSecsSinceEpoch() - time))
                    best = i;
            // setValue reaches SetLogPosition through valueChanged, which moves the overview and
            // the markers.
            LogSlider->setValue(best);
        });
    }
    Overview = new TFrameCellOverview;
    Overview->ShowLimitControl(false);
    grid->addWidget(Overview, 2, 1);
    for (int r = 0; r < 3; ++r)
        grid->setRowStretch(r, 1);
    return area;
}

QWidget *TFrameTrends::BuildEvents()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    EventsTitle = new QLabel;
    QFont bold = EventsTitle->font();
    bold.setBold(true);
    EventsTitle->setFont(bold);
    layout->addWidget(EventsTitle);
    EventModel = new TEventTableModel(this);
    EventView = new QTableView;
    EventView->setMinimumHeight(110);
    EventView->setModel(EventModel);
    EventView->verticalHeader()->hide();
    EventView->verticalHeader()->setDefaultSectionSize(20);
    EventView->setSelectionBehavior(QAbstractItemView::SelectRows);
    EventView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EventView->horizontalHeader()->setStretchLastSection(true);
    // Fixed widths for time, pack and item; the last column stretches over the rest.
    EventView->setColumnWidth(TEventTableModel::ColumnTime, 150);
    EventView->setColumnWidth(TEventTableModel::ColumnPack, 60);
    EventView->setColumnWidth(TEventTableModel::ColumnItem, 280);
    layout->addWidget(EventView, 1);
    return box;
}

void TFrameTrends::ApplyTexts()
{
    const TTextOper texts;
    {
        // The blocker keeps the renamed items from firing currentIndexChanged and thus SetWindow.
        const QSignalBlocker blocker(WindowBox);
        WindowBox->setItemText(Window5Min, texts.GetText(TextId::TrendWindow5Min));
        WindowBox->setItemText(WindowHour, texts.GetText(TextId::TrendWindowHour));
        WindowBox->setItemText(WindowSession, texts.GetText(TextId::TrendWindowSession));
    }
    PauseButton->setText(texts.GetText(Paused ? TextId::ButtonResume : TextId::ButtonPause));
    OpenLogButton->setText(texts.GetText(TextId::ButtonOpenLog));
    StopLogButton->setText(texts.GetTextOr(TextId::ButtonStop, QStringLiteral("停止")));
    // The progress line is made again in the new language only while a log is being opened.
    if (OpeningLog())
        ShowLogProgress();
    LiveButton->setText(texts.GetText(TextId::ButtonLive));
    EventsTitle->setText(texts.GetText(TextId::EventsTitle));
    for (size_t i = 0; i < Charts.size(); ++i) {
        QString title = text(ChartSpecs[i].TextId, ChartSpecs[i].Default);
        if (i == 3)
            title += QStringLiteral(" / ") + text(TextId::LowestVoltage, u"最低电压");
        Charts[i]->SetTitle(title + QString::fromUtf16(ChartSpecs[i].Unit));
    }
    Overview->ApplyTexts();
    EventModel->ApplyTexts();
    UpdateLogControls();
    ShowCounts();
    // The cursor line is made again in the new language from the stored cursor time.
    ShowCursorAt(CursorTime);
}

void TFrameTrends::SetPackCount(int count)
{
    // The count is clamped, so 0 gives 1 and anything above MaxPacks gives MaxPacks.
    PackCount = std::clamp(count, 1, MaxPacks);
    // While a log is shown, the box lists the log's packs and stays as it is; ShowLive refills it
    // from PackCount.
    if (!LogShown)
        FillPackBox();
}

void TFrameTrends::ShowPack(quint8 pack)
{
    const int index = PackBox->findData(int(pack));
    // A pack that is not in the list is ignored, and the box keeps its pack.
    if (index >= 0)
        PackBox->setCurrentIndex(index); // redraws through currentIndexChanged
}

void TFrameTrends::FillPackBox()
{
    // The current pack is kept across the refill when it is still listed; otherwise the first item
    // is chosen.
    const quint8 keep = ShownPack();
    QList<int> packs;
    // For a log the box lists each pack found in its records once, sorted; for live data it lists
    // 1 to PackCount.
    if (LogShown) {
        for (const RPackAnalog &r : LogRecords)
            if (!packs.contains(r.PackNo))
                packs << r.PackNo;
        std::sort(packs.begin(), packs.end());
    } else {
        for (int p = 1; p <= PackCount; ++p)
            packs << p;
    }
    // The blocker keeps the refill from redrawing through currentIndexChanged; each caller redraws
    // as it needs.
    const QSignalBlocker blocker(PackBox);
    PackBox->clear();
    for (int p : packs)
        PackBox->addItem(QStringLiteral("PackNo.%1").arg(p, 2, 10, QLatin1Char('0')), p);
    const int index = PackBox->findData(int(keep));
    PackBox->setCurrentIndex(index >= 0 ? index : 0);
}

quint8 TFrameTrends::ShownPack() const
{
    // With no box, or with an empty box, pack 1 is shown.
    return PackBox && PackBox->currentIndex() >= 0 ? quint8(PackBox->currentData().toInt()) : 1;
}

// ---- live data --------------------------------------------------------------------

void TFrameTrends::AddAnalog(const RPackAnalog &record)
{
    // A record that Live.Add refuses changes nothing on the page.
    if (!Live.Add(record))
        return;
    // The latest record is kept by pack, at index PackNo - 1, for the overview.
    LatestAnalog[record.PackNo - 1] = record;
    // Redraws happen only while the page is visible, live and not paused; PreparePage redraws a
    // page that was hidden.
    if (isVisible() && !LogShown && !Paused)
        Refresh();
}

void TFrameTrends::AddAlarm(const RPackAlarm &record, const QDateTime &time)
{
    // Pack numbers outside 1..MaxPacks are dropped before they are used as an index.
    if (record.PackNo < 1 || record.PackNo > MaxPacks)
        return;
    LatestAlarm[record.PackNo - 1] = record;
    // The events come from Detector for this record and its time; they go to the file first and
    // then to the table.
    const std::vector<RPackEvent> events = Detector.Take(record, time);
    for (const RPackEvent &e : events)
        EventFile.Append(e); // a file that cannot be written loses the line, not the table's
    EventModel->Add(events);
    ShowCounts();
}

int TFrameTrends::ActiveAlarmCount() const
{
    int n = 0;
    // Sums ActiveFlags over the last alarm record that Detector holds for each pack; packs without
    // a record add nothing.
    for (quint8 p = 1; p <= MaxPacks; ++p)
        if (const auto last = Detector.Last(p))
            n += ActiveFlags(*last, FlagStyle::Alarm);
    return n;
}

int TFrameTrends::ActiveProtectionCount() const
{
    int n = 0;
    for (quint8 p = 1; p <= MaxPacks; ++p)
        if (const auto last = Detector.Last(p))
            n += ActiveFlags(*last, FlagStyle::Protection);
    return n;
}

void TFrameTrends::ShowCounts()
{
    const TTextOper texts;
    const int alarms = ActiveAlarmCount();
    const int protections = ActiveProtectionCount();
    // Each count is bold and coloured when it is above zero, and black when it is zero.
    CountsLabel->setText(
        QStringLiteral("%1: <b><font color=\"%2\">%3</font></b>&nbsp;&nbsp;%4: <b><font color=\"%5\">%6</font></b>")
            .arg(texts.GetText(TextId::ActiveAlarms), alarms ? QStringLiteral("#008080") : QStringLiteral("#000000"))
            .arg(alarms)
            .arg(texts.GetText(TextId::ActiveProtections),
                 protections ? QStringLiteral("#FF0000") : QStringLiteral("#000000"))
            .arg(protections));
}

// ---- view -------------------------------------------------------------------------

qint64 TFrameTrends::SpanOf(Window window) const
{
    switch (window) {
    case Window5Min: return 5 * Minute;
    case WindowHour: return 60 * Minute;
    // The session window has no fixed length; a span of 0 is passed on to View.
    case WindowSession: return 0;
    }
    // This is reached only by a value outside the three windows, which then gets the 5-minute
    // span.
    return 5 * Minute;
}

void TFrameTrends::SetWindow(Window window)
{
    // A direct call first moves the box, whose signal calls SetWindow again with the box already
    // at that window. That second call does the work.
    if (WindowBox->currentIndex() != window) {
        WindowBox->setCurrentIndex(window); // comes back here
        return;
    }
    View.SetSpan(SpanOf(window));
    // A log always follows its end; live data follows unless it is paused.
    View.SetFollowing(!Paused || LogShown);
    if (LogShown) {
        // A log opens at its end: the view takes the pack's first and last times and moves to the
        // last one.
        TakeDataEnds();
        View.ShowDataEnd();
    }
    Refresh();
}

void TFrameTrends::SetPaused(bool paused)
{
    Paused = paused;
    {
        // The blocker keeps setChecked from calling SetPaused again through toggled.
        const QSignalBlocker blocker(PauseButton);
        PauseButton->setChecked(paused);
    }
    PauseButton->setText(TTextOper().GetText(paused ? TextId::ButtonResume : TextId::ButtonPause));
    View.SetFollowing(!paused);
    Refresh();
}

void TFrameTrends::TakeDataEnds()
{
    const TTrendStore &store = ShownStore();
    const quint8 pack = ShownPack();
    // The view is limited to the first and last times of the shown pack in the shown store.
    View.SetData(store.FirstTime(pack), store.LastTime(pack));
}

void TFrameTrends::Zoom(double factor, qint64 around)
{
    // Zoom and Pan first take the current data ends, so View works on the shown pack's present
    // first and last times.
    TakeDataEnds();
    View.Zoom(factor, around);
    Refresh();
}

void TFrameTrends::Pan(qint64 byMs)
{
    TakeDataEnds();
    View.Pan(byMs);
    Refresh();
}

void TFrameTrends::Refresh()
{
    const TTrendStore &store = ShownStore();
    const quint8 pack = ShownPack();
    TakeDataEnds();
    // The span is read from the box on each redraw, so a change of pack or of store keeps the
    // chosen window.
    View.SetSpan(SpanOf(Window(WindowBox->currentIndex())));
    View.Update(QDateTime::currentMSecsSinceEpoch());
    for (TTrendChart *chart : Charts)
        chart->ShowRange(store, pack, View);
    ShowOverview();
}

void TFrameTrends::SetSettingsFile(const QString &file) { Overview->SetSettingsFile(file); }

void TFrameTrends::PreparePage()
{
    // The overview's limit is loaded before the page is drawn.
    Overview->LoadSpreadLimit();
    Refresh();
}

void TFrameTrends::ShowOverview()
{
    const quint8 pack = ShownPack();
    // For a log, the overview shows the record at the slider with an empty alarm, and every chart
    // marks that record's time.
    if (LogShown) {
        const QList<int> rows = LogRowsOfPack();
        if (rows.isEmpty()) {
            Overview->ResetView();
            return;
        }
        // The clamp keeps the index inside the pack's rows; for example, LogIndex 40 with 10 rows
        // shows row 9.
        const RPackAnalog &r = LogRecords[rows[std::clamp(LogIndex, 0, int(rows.size()) - 1)]];
        Overview->ShowValues(r, RPackAlarm{});
        for (TTrendChart *chart : Charts)
            chart->SetMarker(r.UpdateTime.toMSecsSinceEpoch());
        return;
    }
    // In live view the charts get 0 as the marker time.
    for (TTrendChart *chart : Charts)
        chart->SetMarker(0);
    // Only an entry whose PackNo matches the shown pack is shown; otherwise the overview is reset.
    if (pack >= 1 && pack <= MaxPacks && LatestAnalog[pack - 1].PackNo == pack)
        Overview->ShowValues(LatestAnalog[pack - 1], LatestAlarm[pack - 1]);
    else
        Overview->ResetView();
}

void TFrameTrends::ShowCursorAt(qint64 time)
{
    CursorTime = time;
    CursorLabel->setText(CursorText());
}

QString TFrameTrends::CursorText() const
{
    const TTrendStore &store = ShownStore();
    const quint8 pack = ShownPack();
    // A cursor time of 0, an empty store or no voltage value at that time gives an empty line.
    if (CursorTime == 0 || store.IsEmpty(pack))
        return {};
    const auto at = [&](TrendSeries s) { return store.ValueAt(pack, s, CursorTime); };
    const std::optional<RTrendValue> voltage = at(TrendSeries::Voltage);
    if (!voltage)
        return {};
    // The time is that of the voltage value found. The highest and lowest cells share the single "
    // mV" after the lowest.
    return QStringLiteral("%1  %2  %3  SOC %4  %5 / %6  %7")
        .arg(QDateTime::fromMSecsSinceEpoch(voltage->Time).toString(QStringLiteral("hh:mm:ss")),
             valueText(voltage, 1, QStringLiteral(" V")), valueText(at(TrendSeries::Current), 1, QStringLiteral(" A")),
             valueText(at(TrendSeries::Soc), 0, QStringLiteral(" %")),
             valueText(at(TrendSeries::HighestCell), 0, QString()),
             valueText(at(TrendSeries::LowestCell), 0, QStringLiteral(" mV")),
             valueText(at(TrendSeries::HottestSensor), 1, QStringLiteral(" ℃")));
}

// ---- logs -------------------------------------------------------------------------

void TFrameTrends::OpenLogClick()
{
    const QString filter = TTextOper().GetText(TextId::LogFileFilter) + QStringLiteral(" (*.csv)");
    // The dialog starts in the data folder.
    const QString name = QFileDialog::getOpenFileName(this, OpenLogButton->text(), DataFolder, filter);
    if (!name.isEmpty())
        StartOpenLog(name);
}

bool TFrameTrends::OpeningLog() const { return LogCall->Busy(); }

bool TFrameTrends::StartOpenLog(const QString &fileName)
{
    // Only one log is opened at a time; a second start returns false and changes nothing.
    if (OpeningLog())
        return false;
    // The worker reads the file and builds the charts' store; the window
    // thread only counts its rows and, at the end, takes what it built.
    auto contents = std::make_shared<RLogContents>();
    auto store = std::make_shared<TTrendStore>();
    // The worker holds its own shared pointers to the counter and the stop flag, so they stay
    // alive for it even when the page goes first.
    auto rows = LogRowsRead;
    auto stop = LogStop;
    rows->store(0);
    // The flags are reset for each open, so an earlier Stop does not stop this read.
    stop->store(false);
    const bool started = LogCall->Start(
        [fileName, contents, store, rows, stop, reader = LogReader] {
            *contents = reader(fileName, [rows, stop](int read) {
                rows->store(read);
                return !stop->load();
            });
            // The store is built on the worker, and only from a file that was read completely.
            if (contents->Result == RLogContents::Read)
                for (const RPackAnalog &r : contents->Records)
                    store->Add(r);
        },
        [this, fileName, contents, store] {
            LogProgressTimer->stop();
            LogProgress->hide();
            StopLogButton->hide();
            OpenLogButton->setEnabled(true);
            LogRead(fileName, *contents, *store);
        });
    // When the call cannot start, the page shows nothing of an opening.
    if (!started)
        return false;
    OpenLogButton->setEnabled(false);
    // The progress line shows 0 rows at once instead of waiting 200 ms.
    ShowLogProgress();
    LogProgress->show();
    StopLogButton->show();
    LogProgressTimer->start();
    return true;
}

void TFrameTrends::StopOpenLog() { LogStop->store(true); }

void TFrameTrends::WaitForLog() { LogCall->WaitForEnd(); }

bool TFrameTrends::OpenLog(const QString &fileName)
{
    if (!StartOpenLog(fileName))
        return false;
    // This blocks until the worker ends. The result is true only when the page now shows a log of
    // that file name.
    WaitForLog();
    return LogShown && LogName == QFileInfo(fileName).fileName();
}

void TFrameTrends::ShowLogProgress()
{
    LogProgress->setText(TTextOper().GetText(TextId::LogOpening).arg(LogRowsRead->load()));
}

void TFrameTrends::LogRead(const QString &fileName, RLogContents &contents, TTrendStore &store)
{
    const TTextOper texts;
    // After a Stop the page keeps showing what it showed before.
    if (contents.Result == RLogContents::Stopped) {
        // Said on the progress line, where the user pressed Stop.
        LogProgress->setText(texts.GetText(TextId::LogOpenStopped));
        LogProgress->show();
        return;
    }
    if (contents.Result == RLogContents::Unreadable) {
        // The message gives the file and the reader's error text.
        ShowMessage(this,
                    texts.GetText(TextId::LogUnreadable) + QLatin1Char(' ') + QDir::toNativeSeparators(fileName)
                        + QStringLiteral("\n") + contents.Error);
        return;
    }
    // Any other result, or a read that found no records, is reported as not being a real-time log.
    if (contents.Result != RLogContents::Read || contents.Records.isEmpty()) {
        ShowMessage(this,
                    texts.GetText(TextId::NotARealTimeLog) + QStringLiteral("\n") + QDir::toNativeSeparators(fileName));
        return;
    }
    // The records and the store replace any log shown before.
    LogStore = std::move(store);
    LogRecords = std::move(contents.Records);
    LogName = QFileInfo(fileName).fileName();
    LogShown = true;
    LogIndex = 0;
    // The pack box switches to the log's packs before the controls and the window read rows of the
    // shown pack.
    FillPackBox();
    UpdateLogControls();
    SetWindow(WindowSession);
    SetWindow(WindowSession); // the range of the log, also when the window was already "session"
}

void TFrameTrends::ShowLive()
{
    // Back to live data: the log's records and store are dropped, the box returns to packs 1 to
    // PackCount, and following resumes unless paused.
    LogShown = false;
    LogRecords.clear();
    LogStore.Clear();
    FillPackBox();
    UpdateLogControls();
    View.SetFollowing(!Paused);
    Refresh();
}

// Indexes into LogRecords of the shown pack, in file order; slider positions count along this
// list.
QList<int> TFrameTrends::LogRowsOfPack() const
{
    QList<int> rows;
    const quint8 pack = ShownPack();
    for (int i = 0; i < LogRecords.size(); ++i)
        if (LogRecords[i].PackNo == pack)
            rows << i;
    return rows;
}

void TFrameTrends::SetLogPosition(int index)
{
    LogIndex = index;
    // Moving the slider calls this again through valueChanged with matching values, and that call
    // does the update.
    if (LogSlider->value() != index) {
        LogSlider->setValue(index);
        return;
    }
    UpdateLogControls();
    ShowOverview();
}

void TFrameTrends::UpdateLogControls()
{
    LiveButton->setVisible(LogShown);
    LogSlider->setVisible(LogShown);
    LogLabel->setVisible(LogShown);
    // Pause acts only on live data, so it is disabled while a log is shown.
    PauseButton->setEnabled(!LogShown);
    if (!LogShown)
        return;
    const QList<int> rows = LogRowsOfPack();
    {
        const QSignalBlocker blocker(LogSlider);
        // The range is 0 to the number of rows minus 1, or 0 when there are none. The blocker
        // keeps these calls from reaching SetLogPosition.
        LogSlider->setRange(0, std::max(0, int(rows.size()) - 1));
        LogSlider->setValue(LogIndex);
    }
    // The time is that of the record at the slider; a pack with no rows shows the file name alone.
    const QString at = rows.isEmpty()
        ? QString()
        : LogRecords[rows[std::clamp(LogIndex, 0, int(rows.size()) - 1)]].UpdateTime.toString(
            QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    LogLabel->setText(LogName + QStringLiteral("  ") + at);
    // The tooltip keeps the full text, because the label may cut it off.
    LogLabel->setToolTip(LogLabel->text());
}
