// Every value the protocol can carry and every caption, in all three
// languages, shows whole at the default window size: the window is filled
// with the widest values (6553.5 V, -3276.8 A, 655.35 Ah, 65535 mV, cell
// V255, sensor T48, -2147483.6 kOhm, every parameter at the longest value its
// field carries, ...) on every tab, and no text of a grid cell, header,
// label, button, check box, group title or list entry (any entry, not only
// the one shown) is cut short; the parameter grid shows every column without
// scrolling sideways.
// With VELMORA_SCREENSHOTS=<folder> each tab is saved there as a picture.

#include "LiveBus.h"
#include "app/Main.h"
#include "widgets/MessageBox.h"
#include "pages/PackCellVoltage.h"
#include "pages/PackDataMonitor.h"
#include "pages/PackHead.h"
#include "pages/PackInfo.h"
#include "pages/PackTemperature.h"
#include "pages/RealTimeData.h"
#include "model/DevInfo.h"
#include "core/ParameterInfo.h"
#include "model/ValueRange.h"
#include "model/WidestValues.h"
#include "pages/PackParameter.h"
#include "model/Session.h"
#include "pages/PackAlarmDataInfo.h"
#include "pages/PackWorkDataInfo.h"
#include "pages/TrendsPage.h"
#include "widgets/CellOverview.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <cmath>

namespace {

// The widest live record the panels size their columns by, with a time of
// day of the widest digits.
RPackAnalog widestAnalog(quint8 pack)
{
    RPackAnalog r = WidestValues::Analog(pack);
    r.UpdateTime = QDateTime(QDate(2024, 12, 28), QTime(23, 58, 58));
    return r;
}

RHistoryRecord widestHistory(quint8 pack, quint8 alarm)
{
    RHistoryRecord r;
    r.PackNo = pack;
    r.WorkState = 2;
    r.Voltage = Decimal4::FromScaled(65535, 100, 1000);
    r.Current = Decimal4::FromScaled(-32768, 10, 1000);
    r.SOC = 255;
    r.AlarmCode = alarm;
    for (auto &t : r.Temperature)
        t = Decimal4::FromInt(-40);
    for (auto &v : r.CellVoltage)
        v = 60000;
    r.CellVoltage[200] = 65535;
    r.CellVoltage[254] = 10000;
    r.AmbientTemperature = Decimal4::FromInt(-40);
    r.FetTemperature = Decimal4::FromInt(-40);
    r.Time = RDeviceTime{2099, 12, 28, 23, 58, 58};
    return r;
}

// A parameter set whose every value has the longest text its field can carry.
RParameter widestParameters(const TParameterInfo &catalogue)
{
    RParameter set;
    catalogue.InitParameter(2, set);
    for (RParameterKind &kind : set.Items) {
        const std::optional<RValueRange> range = ValueRange::FieldRange(kind.Number);
        if (!kind.Defined || !range)
            continue;
        const auto text = [&kind](Decimal4 value) {
            return TParameterInfo::FormatValue(kind.DisplayKind, kind.Decimals, value);
        };
        kind.Value = text(range->Minimum).size() > text(range->Maximum).size() ? range->Minimum : range->Maximum;
    }
    return set;
}

// Width of a label's text as drawn: a rich text (coloured counts) measured
// as its laid-out document, not as its markup.
int textWidth(const QLabel &label)
{
    const bool rich =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.fontMetrics().horizontalAdvance(label.text());
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setHtml(label.text());
    return int(std::ceil(document.idealWidth()));
}

// Texts that do not show whole, described for the failure message.
class ElisionCheck
{
public:
    QStringList Cut;

    void Widget(QWidget *root)
    {
        const auto visible = [root](QWidget *w) { return w->isVisibleTo(root) && w->isVisible(); };
        for (auto *label : root->findChildren<QLabel *>()) {
            if (!visible(label) || label->text().isEmpty() || label->wordWrap())
                continue;
            const int needed = textWidth(*label) + 2 * label->margin();
            if (needed > label->contentsRect().width())
                Note(label, label->text(), needed, label->contentsRect().width());
        }
        for (auto *button : root->findChildren<QAbstractButton *>()) {
            if (!visible(button) || button->text().isEmpty() || button->parentWidget()->inherits("QTabBar"))
                continue;
            if (button->sizeHint().width() > button->width())
                Note(button, button->text(), button->sizeHint().width(), button->width());
        }
        for (auto *group : root->findChildren<QGroupBox *>()) {
            if (!visible(group) || group->title().isEmpty())
                continue;
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect label =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            if (label.right() > group->width())
                Note(group, group->title(), label.right(), group->width());
        }
        for (auto *combo : root->findChildren<QComboBox *>()) {
            if (!visible(combo))
                continue;
            // Every choice fits, not only the one shown: a list as wide as
            // its widest entry (the size Qt gives such a list).
            QComboBox widest;
            widest.setFont(combo->font());
            widest.setSizeAdjustPolicy(QComboBox::AdjustToContents);
            QString longest;
            for (int i = 0; i < combo->count(); ++i) {
                widest.addItem(combo->itemText(i));
                if (combo->fontMetrics().horizontalAdvance(combo->itemText(i))
                    > combo->fontMetrics().horizontalAdvance(longest))
                    longest = combo->itemText(i);
            }
            if (combo->count() > 0 && widest.sizeHint().width() > combo->width()) {
                Note(combo, longest, widest.sizeHint().width(), combo->width());
                continue;
            }
            if (combo->minimumSizeHint().width() > combo->width() && combo->count() > 0) {
                // Only the shown entry is drawn in the box itself.
                const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText()) + 30;
                if (needed > combo->width())
                    Note(combo, combo->currentText(), needed, combo->width());
            }
        }
        for (auto *view : root->findChildren<QTableView *>())
            if (visible(view))
                Table(view);
    }

private:
    void Table(QTableView *view)
    {
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QFontMetrics cells(view->font());
        const QFontMetrics titles(view->horizontalHeader()->font());
        const int rows = std::min(model->rowCount(), 400);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            const int width = view->columnWidth(c);
            if (view->horizontalHeader()->isVisible()) {
                const QString title = model->headerData(c, Qt::Horizontal).toString();
                const int needed = titles.horizontalAdvance(title) + 8;
                if (needed > width)
                    Note(view, QStringLiteral("title of column %1: %2").arg(c).arg(title), needed, width);
            }
            for (int r = 0; r < rows; ++r) {
                const QString text = model->index(r, c).data().toString();
                const int needed = cells.horizontalAdvance(text) + 8;
                // A text that wraps shows whole when its row holds its lines.
                const QRect wrapped = cells.boundingRect(QRect(0, 0, width - 8, 10000), Qt::TextWordWrap, text);
                const bool fitsWrapped = wrapped.width() <= width - 8 && wrapped.height() <= view->rowHeight(r) - 2;
                if (!text.isEmpty() && needed > width && !fitsWrapped) {
                    Note(view, QStringLiteral("cell %1,%2: %3").arg(r).arg(c).arg(text), needed, width);
                    break;
                }
            }
        }
    }

    void Note(QWidget *w, const QString &text, int needed, int has)
    {
        QString where;
        for (QWidget *p = w; p; p = p->parentWidget())
            if (!p->objectName().isEmpty()) {
                where = p->objectName();
                break;
            }
        Cut << QStringLiteral("%1 (%2) \"%3\": needs %4, has %5")
                   .arg(QString::fromLatin1(w->metaObject()->className()), where, text)
                   .arg(needed)
                   .arg(has);
    }
};

} // namespace

class tst_WholeTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyTabShowsWholeTexts_data();
    void everyTabShowsWholeTexts();

private:
    void fill();

    QTemporaryDir home;
    QTemporaryDir config;
    std::unique_ptr<LiveBus> bus;
    // The run's state, as the program creates it; every window of the test uses it.
    TSession session;
    std::unique_ptr<TMainForm> form;
};

void tst_WholeTexts::initTestCase()
{
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetMessageBoxHook([](QMessageBox::Icon, const QString &, bool) { return int(QMessageBox::Ok); });
    bus = std::make_unique<LiveBus>();
    QVERIFY(bus->Start());
    qputenv("VELMORA_PORTS", bus->DevicePath().toLocal8Bit());
    {
        QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
        ini.setValue("BMS/PackCount", 2);
        ini.setValue("BMS/PackRead", 2);
    }
    form = std::make_unique<TMainForm>(session);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Polling off: the panels keep the values put there.
    QTest::mouseClick(form->BtnCom, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form->PollingRunning(), 10000);
    session.Unlocked = true;
}

void tst_WholeTexts::cleanupTestCase()
{
    form.reset();
    bus.reset();
}

void tst_WholeTexts::fill()
{
    const RPackAnalog analog = widestAnalog(2);
    const RPackAlarm alarm = WidestValues::Alarm(2);
    form->FramePackInfo1->ShowValues(analog, alarm);
    form->FramePackTemperature1->ShowValues(analog, alarm);
    form->FramePackCellVoltage1->ShowValues(analog, alarm);
    form->FramePackHead1->ShowPackNo(2);
    // The cell overview's summary and spread warning, and the trends tab's
    // overview, cursor line and event table with every flag and state code set.
    form->FrameCellOverview1->ShowValues(analog, alarm);
    form->FrameCellOverview1->SetSpreadLimit(1);
    RPackAlarm everyFlag = alarm;
    everyFlag.Status.fill(0xFF);
    for (int pack = 1; pack <= MaxPacks; ++pack) {
        RPackAnalog packAnalog = widestAnalog(quint8(pack));
        everyFlag.PackNo = quint8(pack);
        form->FrameTrends1->AddAnalog(packAnalog);
        form->FrameTrends1->AddAlarm(everyFlag, packAnalog.UpdateTime);
    }
    form->FrameTrends1->PackBox->setCurrentIndex(form->FrameTrends1->PackBox->count() - 1);
    form->FrameTrends1->Refresh();
    for (int pack = 1; pack <= MaxPacks; ++pack)
        form->FramePackDataMonitor1->ShowPack(widestAnalog(quint8(pack)));
    for (TFrameRealTimeData *log : form->LogViews())
        log->AppendRecord(widestAnalog(log->PagePack()));
    form->StatusPanel[0]->setText(QStringLiteral("2024-12-28 23:58:58"));
    form->StatusPanel[1]->setText(QStringLiteral("65535"));
    form->StatusPanel[2]->setText(QStringLiteral("VLM-2024-0000000001"));
}

void tst_WholeTexts::everyTabShowsWholeTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("tab");
    const char *languages[] = {"zh", "en", "tw"};
    for (int language = 0; language < 3; ++language)
        for (int tab = 0; tab < TMainForm::PageCount; ++tab)
            QTest::addRow("%s-tab%d", languages[language], tab) << language << tab;
}

void tst_WholeTexts::everyTabShowsWholeTexts()
{
    QFETCH(int, language);
    QFETCH(int, tab);
    switch (language) {
    case 0: form->RadioButton1Click(); break;
    case 1: form->RadioButton2Click(); break;
    default: form->RadioButton3Click(); break;
    }
    QCOMPARE(form->size(), QSize(1200, 700));
    form->PageControl1->setCurrentIndex(tab);
    fill();
    if (EMainTab(tab) == TFramePackWorkDataInfo::Tab || EMainTab(tab) == TFramePackAlarmDataInfo::Tab) {
        TFrameHistory *page = EMainTab(tab) == TFramePackWorkDataInfo::Tab
            ? static_cast<TFrameHistory *>(form->FramePackWorkDataInfo1)
            : static_cast<TFrameHistory *>(form->FramePackAlarmDataInfo1);
        page->BtnDeleteClick();
        // The longest alarm text of every alarm number.
        for (int alarm = 0; alarm < 256; ++alarm)
            page->AddRecordRow(widestHistory(2, quint8(alarm)));
    }
    if (EMainTab(tab) == TFramePackParameter::Tab)
        form->FramePackParameter1->ShowParameters(widestParameters(*session.ParameterInfo));
    QApplication::processEvents();

    ElisionCheck check;
    check.Widget(form->PageControl1->currentWidget());
    check.Widget(form->statusBar());
    if (tab == 0)
        check.Widget(form->FramePackHead1);
    if (EMainTab(tab) == TFramePackParameter::Tab) {
        // The whole grid, value column included, in sight without scrolling sideways.
        const auto *grid = form->FramePackParameter1->findChild<QTableView *>(QStringLiteral("StringGrid1"));
        const int right = grid->columnViewportPosition(TFramePackParameter::ValueColumn)
            + grid->columnWidth(TFramePackParameter::ValueColumn);
        if (grid->horizontalScrollBar()->maximum() > 0 || right > grid->viewport()->width())
            check.Cut << QStringLiteral("parameter grid scrolls sideways: columns end at %1, view %2")
                             .arg(right + grid->horizontalScrollBar()->value())
                             .arg(grid->viewport()->width());
    }

    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (!folder.isEmpty())
        form->grab().save(QDir(folder).filePath(QStringLiteral("whole-%1-tab%2.png").arg(language).arg(tab)));
    for (const QString &cut : check.Cut)
        qWarning("cut: %s", qPrintable(cut));
    QVERIFY2(check.Cut.isEmpty(), qPrintable(QStringLiteral("%1 texts cut short").arg(check.Cut.size())));
}

QTEST_MAIN(tst_WholeTexts)
#include "tst_WholeTexts.moc"
