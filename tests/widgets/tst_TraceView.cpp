// The trace view: the table over the link trace (newest at the bottom,
// filters by command, pack and failures, pause, the bound) and the window
// around it (filter lists, copy, save as text, statistics and their reset,
// texts in each language).

#include "pages/TraceWindow.h"
#include "link/DevOper.h"
#include "link/LinkTrace.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "widgets/TraceStatsModel.h"
#include "widgets/TraceTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One exchange: `code` 0 is a success.
RTraceEntry entry(quint8 address, quint8 cid2, quint8 code)
{
    RTraceEntry e;
    e.TimeMs = 1'700'000'000'000;
    e.RoundTripUs = 40'000;
    e.Address = address;
    e.Cid2 = cid2;
    e.Code = code;
    e.Source = TraceSource::Polling;
    e.Request = "~210" + QByteArray::number(address) + "46" + QByteArray::number(cid2, 16).toUpper() + "E00201FD34\r";
    e.Received = code == ResultCode::NoResponse ? QByteArray() : QByteArray("\x01~2101460000000000\r", 19);
    return e;
}

// Eight exchanges: (address, CID2, code) in order, sequences 1..8.
void fill(TLinkTrace &trace)
{
    const std::array<std::tuple<quint8, quint8, quint8>, 8> rows{{
        {1, 0x42, 0},
        {1, 0x44, 0},
        {2, 0x42, 0xAF},
        {2, 0x44, 0xAF},
        {3, 0x42, 0},
        {3, 0x44, 0x02},
        {1, 0x42, 0},
        {1, 0x44, 0},
    }};
    for (const auto &[address, cid2, code] : rows)
        trace.Record(entry(address, cid2, code));
}

QList<quint64> shown(const TTraceTableModel &model)
{
    QList<quint64> out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.Entry(r).Sequence;
    return out;
}

} // namespace

class tst_TraceView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filtersChooseTheRows_data();
    void filtersChooseTheRows();
    void newRowsFollowTheFilters();
    void tableStaysBounded();
    void pauseTakesNothing();
    void cellsShowTheWire();
    void windowCopiesSavesAndResets();
    void textsFollowTheLanguage();
};

void tst_TraceView::initTestCase() { TTextOper().SetLanguage(Language::English); }

void tst_TraceView::filtersChooseTheRows_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("pack");
    QTest::addColumn<bool>("failures");
    QTest::addColumn<QList<quint64>>("rows");
    constexpr int Any = TTraceTableModel::AnyValue;
    QTest::newRow("everything") << Any << Any << false << QList<quint64>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("command 44H") << 0x44 << Any << false << QList<quint64>{2, 4, 6, 8};
    QTest::newRow("pack 1") << Any << 1 << false << QList<quint64>{1, 2, 7, 8};
    QTest::newRow("failures only") << Any << Any << true << QList<quint64>{3, 4, 6};
    QTest::newRow("failures of 42H") << 0x42 << Any << true << QList<quint64>{3};
    QTest::newRow("failures of pack 3") << Any << 3 << true << QList<quint64>{6};
    QTest::newRow("nothing left") << 0x44 << 1 << true << QList<quint64>{};
}

void tst_TraceView::filtersChooseTheRows()
{
    QFETCH(int, command);
    QFETCH(int, pack);
    QFETCH(bool, failures);
    QFETCH(QList<quint64>, rows);
    TLinkTrace trace;
    fill(trace);
    TTraceTableModel model(trace);
    QCOMPARE(model.Refresh(), 8);
    model.SetCommandFilter(command);
    model.SetPackFilter(pack);
    model.SetFailuresOnly(failures);
    QCOMPARE(shown(model), rows);
    QCOMPARE(model.HeldCount(), 8);
    // Lifting the filters shows everything again.
    model.SetCommandFilter(TTraceTableModel::AnyValue);
    model.SetPackFilter(TTraceTableModel::AnyValue);
    model.SetFailuresOnly(false);
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(model.Commands(), (std::set<quint8>{0x42, 0x44}));
    QCOMPARE(model.Packs(), (std::set<quint8>{1, 2, 3}));
}

void tst_TraceView::newRowsFollowTheFilters()
{
    TLinkTrace trace;
    TTraceTableModel model(trace);
    model.SetFailuresOnly(true);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    fill(trace);
    QCOMPARE(model.Refresh(), 3);
    QCOMPARE(inserted.size(), 1);
    // Appended at the bottom.
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    trace.Record(entry(4, 0x42, 0xAF));
    trace.Record(entry(4, 0x44, 0));
    QCOMPARE(model.Refresh(), 1);
    QCOMPARE(shown(model), (QList<quint64>{3, 4, 6, 9}));
    QCOMPARE(model.Refresh(), 0);
}

void tst_TraceView::tableStaysBounded()
{
    TLinkTrace trace(8);
    TTraceTableModel model(trace);
    fill(trace);
    model.Refresh();
    model.SetFailuresOnly(true);
    QCOMPARE(shown(model), (QList<quint64>{3, 4, 6}));
    // Five more: the table holds the newest eight (6..13), the filtered rows follow.
    for (int i = 0; i < 5; ++i)
        trace.Record(entry(5, 0x42, i == 4 ? 0x02 : 0));
    model.Refresh();
    QCOMPARE(model.HeldCount(), 8);
    QCOMPARE(shown(model), (QList<quint64>{6, 13}));
    // Far more than the trace holds between two refreshes.
    for (int i = 0; i < 50; ++i)
        trace.Record(entry(6, 0x42, 0xAF));
    model.Refresh();
    QCOMPARE(model.HeldCount(), 8);
    QCOMPARE(shown(model), (QList<quint64>{56, 57, 58, 59, 60, 61, 62, 63}));
    model.SetFailuresOnly(false);
    QCOMPARE(model.rowCount(), 8);
}

void tst_TraceView::pauseTakesNothing()
{
    TLinkTrace trace;
    TTraceTableModel model(trace);
    model.SetPaused(true);
    fill(trace);
    QCOMPARE(model.Refresh(), 0);
    QCOMPARE(model.rowCount(), 0);
    model.SetPaused(false);
    QCOMPARE(model.Refresh(), 8);
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    trace.Record(entry(1, 0x42, 0));
    QCOMPARE(model.Refresh(), 1);
    QCOMPARE(model.Entry(0).Sequence, quint64(9));
}

void tst_TraceView::cellsShowTheWire()
{
    TLinkTrace trace;
    RTraceEntry late = entry(2, 0x42, 0);
    late.Discarded = "~21024600\r";
    trace.Record(std::move(late));
    trace.Record(entry(2, 0x44, ResultCode::NoResponse));
    TTraceTableModel model(trace);
    model.Refresh();
    const auto cell = [&model](int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role);
    };
    QCOMPARE(cell(0, TTraceTableModel::ColumnReceived).toString(), QStringLiteral("<01>~2101460000000000<CR>"));
    QCOMPARE(cell(0, TTraceTableModel::ColumnHeader).toString(), QStringLiteral("ADR 01 RTN 00 LEN 0"));
    QCOMPARE(cell(0, TTraceTableModel::ColumnAddress).toString(), QStringLiteral("02"));
    QCOMPARE(cell(0, TTraceTableModel::ColumnCommand).toString(), QStringLiteral("42H"));
    QCOMPARE(cell(0, TTraceTableModel::ColumnRoundTrip).toString(), QStringLiteral("40.0"));
    QCOMPARE(cell(0, TTraceTableModel::ColumnSource).toString(), QStringLiteral("Polling"));
    QVERIFY(cell(0, TTraceTableModel::ColumnReceived, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("~21024600<CR>")));
    QVERIFY(!cell(0, TTraceTableModel::ColumnResult, Qt::ForegroundRole).isValid());
    QVERIFY(cell(1, TTraceTableModel::ColumnResult).toString().startsWith(QStringLiteral("175--")));
    QVERIFY(cell(1, TTraceTableModel::ColumnResult, Qt::ForegroundRole).isValid());
    QVERIFY(cell(1, TTraceTableModel::ColumnReceived).toString().isEmpty());
    QVERIFY(cell(1, TTraceTableModel::ColumnHeader).toString().isEmpty());
}

void tst_TraceView::windowCopiesSavesAndResets()
{
    TLinkTrace trace;
    fill(trace);
    TTraceWindow window(trace);
    window.RefreshNow();
    QCOMPARE(window.Model->rowCount(), 8);
    // The filter lists offer what was seen.
    QCOMPARE(window.ComboCommand->count(), 3);
    QCOMPARE(window.ComboPack->count(), 4);
    window.ComboPack->setCurrentIndex(window.ComboPack->findData(2));
    QCOMPARE(shown(*window.Model), (QList<quint64>{3, 4}));
    window.ComboPack->setCurrentIndex(0);
    window.CheckFailures->setChecked(true);
    QCOMPARE(shown(*window.Model), (QList<quint64>{3, 4, 6}));

    // Copy of the selected rows, in table order.
    window.Table->selectRow(2);
    window.Table->selectionModel()->select(window.Model->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.CopyRows();
    const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(copied.size(), 2);
    QVERIFY(copied[0].contains(QStringLiteral("ADR 02  42H")));
    QVERIFY(copied[1].contains(QStringLiteral("ADR 03  44H")));

    // Save as text: the rows shown, one line each.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("trace.txt"));
    QVERIFY(window.SaveTo(file));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].contains("> ~2102"));
    QVERIFY(lines[2].contains("< <01>~2101460000000000<CR>"));
    QVERIFY(!window.SaveTo(dir.filePath(QStringLiteral("no/such/folder/t.txt"))));

    // Statistics: per command, per pack, total; the button resets them.
    QCOMPARE(window.Stats->rowCount(), 2 + 3 + 1);
    const QModelIndex total = window.Stats->index(5, TTraceStatsModel::ColumnRequests);
    QCOMPARE(total.data().toInt(), 8);
    QCOMPARE(window.Stats->index(5, TTraceStatsModel::ColumnFailures).data().toString(), QStringLiteral("2:1 175:2"));
    window.BtnResetStats->click();
    QCOMPARE(trace.Stats().Total.Requests, 0u);
    QCOMPARE(window.Stats->rowCount(), 1);
    QCOMPARE(window.Stats->index(0, TTraceStatsModel::ColumnRequests).data().toInt(), 0);

    // Pause keeps the table as it is; resume catches up.
    window.CheckFailures->setChecked(false);
    window.BtnPause->click();
    trace.Record(entry(1, 0x42, 0));
    window.RefreshNow();
    QCOMPARE(window.Model->rowCount(), 8);
    window.BtnPause->click();
    QCOMPARE(window.Model->rowCount(), 9);
}

void tst_TraceView::textsFollowTheLanguage()
{
    TLinkTrace trace;
    TTraceWindow window(trace);
    for (int kind : {Language::Simplified, Language::English, Language::Traditional}) {
        TTextOper().SetLanguage(kind);
        window.ApplyTexts();
        QCOMPARE(window.windowTitle(), TTextOper().GetText(TextId::TraceTitle));
        QVERIFY(!window.windowTitle().isEmpty());
        QCOMPARE(window.Model->headerData(TTraceTableModel::ColumnReceived, Qt::Horizontal, Qt::DisplayRole).toString(),
                 TTextOper().GetText(TextId::TraceColumnReceived));
        QCOMPARE(window.ComboPack->itemText(0), TTextOper().GetText(TextId::TraceAllPacks));
        QCOMPARE(window.CheckFailures->text(), TTextOper().GetText(TextId::TraceFailuresOnly));
    }
    TTextOper().SetLanguage(Language::English);
}

QTEST_MAIN(tst_TraceView)
#include "tst_TraceView.moc"
