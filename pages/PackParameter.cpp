#include "pages/PackParameter.h"

#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSPublic.h"
#include "model/ValueRange.h"
#include "pages/HistoryTable.h"
#include "widgets/ComboBoxView.h"
#include "widgets/FileDialogs.h"
#include "widgets/KeyFilter.h"
#include "widgets/MessageBox.h"
#include "widgets/OnDemand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QLayout>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

const std::array<TFramePackParameter::RSwitchPlace, 8 + 14 + 15> TFramePackParameter::SwitchPlaces{{
    // function switches
    {186, 0, 0, 0}, {180, 0, 0, 1}, {184, 0, 0, 2}, {182, 0, 0, 3},
    {185, 0, 1, 0}, {181, 0, 1, 1}, {183, 0, 1, 2}, {187, 0, 1, 3},
    // alarm enable switches
    {203, 1, 0, 0}, {201, 1, 0, 1}, {213, 1, 0, 2}, {211, 1, 0, 3},
    {202, 1, 1, 0}, {200, 1, 1, 1}, {212, 1, 1, 2}, {210, 1, 1, 3},
    {207, 1, 2, 0}, {209, 1, 2, 1}, {205, 1, 2, 2},
    {206, 1, 3, 0}, {208, 1, 3, 1}, {204, 1, 3, 2},
    // protection enable switches
    {233, 2, 0, 0}, {231, 2, 0, 1}, {243, 2, 0, 2}, {241, 2, 0, 3},
    {232, 2, 1, 0}, {230, 2, 1, 1}, {242, 2, 1, 2}, {240, 2, 1, 3},
    {237, 2, 2, 0}, {239, 2, 2, 1}, {234, 2, 2, 2}, {235, 2, 2, 3},
    {236, 2, 3, 0}, {238, 2, 3, 1}, {244, 2, 3, 2},
}};

namespace {

constexpr int PanelWidth = 500;
constexpr int RowHeight = 25;
constexpr std::array<int, 4> SwitchX{3, 126, 249, 373};
constexpr int SwitchTop = 20;
constexpr int SwitchPitch = 26;
constexpr int SwitchWidth = 120;
constexpr int SwitchHeight = 20;
constexpr int NameMargin = 5;
// A value that differs from the last read set: amber cell, bold text.
const QColor ChangedColour(0xFF, 0xD2, 0x7F);
const QString ChangedStyle = QStringLiteral("color: #B04000; font-weight: bold;");

// Header text numbers and widths of the grid columns.
constexpr std::array<quint16, TFramePackParameter::ColumnCount> HeaderIds{
    TextId::ParamColumnNumber, TextId::ParamColumnName, TextId::ParamColumnUnit,
    TextId::ParamColumnMinimum, TextId::ParamColumnMaximum, TextId::ParamColumnValue,
};
constexpr std::array<int, TFramePackParameter::ColumnCount> ColumnWidths{0, 290, 50, 100, 100, 100};

// Data rows in the page's row colours, text centred, names right-aligned
// with a small margin.
class TParameterCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool changed = index.data(TFramePackParameter::ChangedRole).toBool();
        painter->save();
        painter->fillRect(option.rect, selected  ? option.palette.highlight()
                                       : changed ? QBrush(ChangedColour)
                                                 : QBrush(GridRowColour(index.row())));
        if (changed) {
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
        }
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        QRect area = option.rect;
        int flags = Qt::AlignVCenter;
        if (index.column() == TFramePackParameter::NameColumn) {
            area.setRight(area.right() - NameMargin);
            flags |= Qt::AlignRight;
        } else {
            flags |= Qt::AlignHCenter;
        }
        painter->drawText(area, flags, index.data().toString());
        painter->restore();
    }
};

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TFramePackParameter::TFramePackParameter(QWidget *parent)
    : QWidget(parent), StringGrid1(new QTableWidget(this)), Edit1(new QLineEdit(StringGrid1->viewport()))
{
    setObjectName(QStringLiteral("FramePackParameter1"));
    BuildGrid();

    auto *panel = new QWidget(this);
    Panel = panel;
    panel->setFixedWidth(PanelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 0, 0, 4);
    GroupBox1 = BuildSwitchGroup("GroupBox1", "功能控制", 0, 2);
    GroupBox2 = BuildSwitchGroup("GroupBox2", "报警控制", 1, 4);
    GroupBox3 = BuildSwitchGroup("GroupBox3", "保护控制", 2, 4);
    GroupBox4 = BuildOtherGroup();
    CheckBoxRestore = new QCheckBox(QStringLiteral("恢复默认参数"), panel);
    CheckBoxRestore->setObjectName(QStringLiteral("CheckBoxRestore"));
    for (QWidget *w : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2),
                       static_cast<QWidget *>(GroupBox3), static_cast<QWidget *>(GroupBox4),
                       static_cast<QWidget *>(CheckBoxRestore)})
        column->addWidget(w);
    column->addStretch(1);
    LabelUnlockHint = new QLabel(panel);
    LabelUnlockHint->setObjectName(QStringLiteral("LabelUnlockHint"));
    LabelUnlockHint->setWordWrap(true);
    column->addWidget(LabelUnlockHint);
    column->addWidget(BuildButtonBar());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(panel);
    ResetPage();
}

// ---- building ----------------------------------------------------------------

void TFramePackParameter::BuildGrid()
{
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setColumnCount(ColumnCount);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setItemDelegate(new TParameterCellDelegate(StringGrid1));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(RowHeight);
    StringGrid1->horizontalHeader()->setFixedHeight(RowHeight);
    StringGrid1->horizontalHeader()->setHighlightSections(false);
    StringGrid1->setColumnHidden(NumberColumn, true);
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { StringGrid1SelectCell(row, column); });
    connect(StringGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFramePackParameter::PlaceEditor);
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TFramePackParameter::PlaceEditor);

    Edit1->setObjectName(QStringLiteral("Edit1"));
    QPalette red = Edit1->palette();
    red.setColor(QPalette::Text, Qt::red);
    Edit1->setPalette(red);
    Edit1->setFrame(false);
    Edit1->setAlignment(Qt::AlignCenter);
    TKeyFilter::Install(Edit1, QStringLiteral("-."));
    Edit1->installEventFilter(this);
    Edit1->hide();
}

QGroupBox *TFramePackParameter::BuildSwitchGroup(const char *name, const char *design, quint8 group, int rows)
{
    auto *box = new QGroupBox(QString::fromUtf8(design), this);
    box->setObjectName(QLatin1String(name));
    box->setFixedHeight(SwitchTop + rows * SwitchPitch + 4);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i) {
        const RSwitchPlace &place = SwitchPlaces[i];
        if (place.Group != group)
            continue;
        auto *check = new QCheckBox(box);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(place.Number));
        check->setGeometry(SwitchX[place.Column], SwitchTop + place.Row * SwitchPitch, SwitchWidth, SwitchHeight);
        SwitchBoxes[i] = check;
    }
    return box;
}

QGroupBox *TFramePackParameter::BuildOtherGroup()
{
    auto *box = new QGroupBox(QStringLiteral("其它控制"), this);
    box->setObjectName(QStringLiteral("GroupBox4"));
    Label2 = new QLabel(QStringLiteral("均衡模式"), box);
    Label3 = new QLabel(QStringLiteral("短路保护"), box);
    ComboBoxExt1 = new QComboBox(box);
    ComboBoxExt1->setObjectName(QStringLiteral("ComboBoxExt1"));
    ComboBoxExt1->setMinimumWidth(150);
    ComboBoxExt2 = new QComboBox(box);
    ComboBoxExt2->setObjectName(QStringLiteral("ComboBoxExt2"));
    ComboBoxExt2->setMinimumWidth(80);
    connect(ComboBoxExt1, &QComboBox::currentIndexChanged, this, [this] { TakeComboIndex(BalanceList, *ComboBoxExt1); });
    connect(ComboBoxExt2, &QComboBox::currentIndexChanged, this,
            [this] { TakeComboIndex(ShortCircuitList, *ComboBoxExt2); });
    auto *row = new QHBoxLayout(box);
    row->addWidget(Label2);
    row->addWidget(ComboBoxExt1);
    row->addSpacing(20);
    row->addWidget(Label3);
    row->addWidget(ComboBoxExt2);
    row->addWidget(new QLabel(QStringLiteral("mV"), box));
    row->addStretch(1);
    return box;
}

QWidget *TFramePackParameter::BuildButtonBar()
{
    auto *bar = new QWidget(this);
    ButtonBar = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [bar, row](const char *name, const char *design) {
        auto *b = new QPushButton(QString::fromUtf8(design), bar);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    BtnReadParameter = button("BtnReadParameter", "读参数");
    BtnWriteParameter = button("BtnWriteParameter", "写参数");
    BtnImpParameter = button("BtnImpParameter", "导入参数");
    BtnExpParameter = button("BtnExpParameter", "导出参数");
    BtnReadParameter->setDefault(true);
    connect(BtnReadParameter, &QPushButton::clicked, this, &TFramePackParameter::BtnReadParameterClick);
    connect(BtnWriteParameter, &QPushButton::clicked, this, &TFramePackParameter::BtnWriteParameterClick);
    connect(BtnImpParameter, &QPushButton::clicked, this, &TFramePackParameter::BtnImpParameterClick);
    connect(BtnExpParameter, &QPushButton::clicked, this, &TFramePackParameter::BtnExpParameterClick);
    return bar;
}

// ---- page operations -------------------------------------------------------------

void TFramePackParameter::FillLists()
{
    BalanceList.Clear();
    for (int value = 0; value < 4; ++value)
        BalanceList.AddItem(TextOper->GetText(quint16(TextId::BalanceMode0 + value)), QString::number(value));
    BalanceList.ItemIndex = 0;
    ShortCircuitList.Clear();
    for (int value = 0; value < 4; ++value)
        ShortCircuitList.AddItem(QString::number((value + 1) * 100), QString::number(value));
    ShortCircuitList.ItemIndex = 0;
    ShowComboBox(*ComboBoxExt1, BalanceList);
    ShowComboBox(*ComboBoxExt2, ShortCircuitList);
}

void TFramePackParameter::ResetPage()
{
    HideEditor();
    {
        const QSignalBlocker blocker(StringGrid1);
        StringGrid1->clearContents();
        StringGrid1->setRowCount(1);
        StringGrid1->setCurrentItem(nullptr);
    }
    for (int column = 0; column < ColumnCount; ++column) {
        StringGrid1->setHorizontalHeaderItem(column, new QTableWidgetItem(TextOper->GetText(HeaderIds[column])));
        if (column != NumberColumn)
            StringGrid1->setColumnWidth(column, ColumnWidths[column]);
    }
    FillLists();
    BtnWriteParameter->setEnabled(Unlocked);
    LabelUnlockHint->setVisible(!Unlocked);
}

void TFramePackParameter::ShowParameters(const RParameter &set)
{
    PageSet = set;
    HideEditor();
    ClearMarks();
    {
        const QSignalBlocker blocker(StringGrid1);
        StringGrid1->clearContents();
        StringGrid1->setRowCount(0);
        for (const RParameterKind &kind : PageSet.Items)
            if (kind.GridLevel > 0 && kind.Defined)
                AddGridRow(kind);
        if (StringGrid1->rowCount() == 0)
            StringGrid1->setRowCount(1);
        StringGrid1->setCurrentItem(nullptr);
    }
    SetCombo(ComboBoxExt1, BalanceList, BalanceModeParameter);
    SetCombo(ComboBoxExt2, ShortCircuitList, ShortCircuitParameter);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        SwitchBoxes[i]->setChecked(TParameterInfo::IsSwitchOn(SwitchPlaces[i].Number, PageSet));
}

void TFramePackParameter::AddGridRow(const RParameterKind &kind)
{
    const int row = StringGrid1->rowCount();
    StringGrid1->setRowCount(row + 1);
    const auto limit = [&kind](Decimal4 value) {
        return kind.Limited ? TParameterInfo::FormatValue(kind.DisplayKind, kind.Decimals, value) : QString();
    };
    StringGrid1->setItem(row, NumberColumn, cell(QString::number(kind.Number)));
    StringGrid1->setItem(row, NameColumn, cell(kind.Names[std::size_t(TextKind.load() % LanguageCount)]));
    StringGrid1->setItem(row, UnitColumn, cell(TextOper->GetUnitText(kind.UnitCode)));
    StringGrid1->setItem(row, MinimumColumn, cell(limit(kind.Minimum)));
    StringGrid1->setItem(row, MaximumColumn, cell(limit(kind.Maximum)));
    StringGrid1->setItem(row, ValueColumn,
                         cell(TParameterInfo::FormatValue(kind.DisplayKind, kind.Decimals, kind.Value)));
}

void TFramePackParameter::SetCombo(QComboBox *view, TComboBoxExt &list, quint8 number)
{
    const QString value = QString::number(TParameterInfo::GetIntValue(number, PageSet));
    list.ItemIndex = list.Values ? int(list.Values->indexOf(value)) : -1;
    const QSignalBlocker blocker(view);
    view->setCurrentIndex(list.ItemIndex);
}

void TFramePackParameter::ApplyTexts()
{
    const auto text = [](quint16 id) { return TextOper->GetText(id); };
    BtnReadParameter->setText(text(TextId::ButtonReadParameters));
    BtnWriteParameter->setText(text(TextId::ButtonWriteParameters));
    BtnImpParameter->setText(text(TextId::ButtonImportParameters));
    BtnExpParameter->setText(text(TextId::ButtonExportParameters));
    GroupBox1->setTitle(text(TextId::GroupFunctionControl));
    GroupBox2->setTitle(text(TextId::GroupAlarmControl));
    GroupBox3->setTitle(text(TextId::GroupProtectControl));
    GroupBox4->setTitle(text(TextId::GroupOtherControl));
    Label2->setText(text(TextId::LabelBalanceMode));
    Label3->setText(text(TextId::LabelShortCircuit));
    CheckBoxRestore->setText(text(TextId::RestoreDefaults));
    LabelUnlockHint->setText(text(TextId::UnlockHint));
    const std::size_t language = TextKind.load() % LanguageCount;
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        SwitchBoxes[i]->setText(ParameterInfo->Catalogue()[SwitchPlaces[i].Number].Names[language]);
    FitCaptions();
}

// Captions of every language show whole: a switch column is as wide as its
// widest caption (at least the design's 120 pixels), the panel as wide as
// its switch columns and its other rows need (at least the design's 500),
// and the name column as wide as the longest name.
void TFramePackParameter::FitCaptions()
{
    std::array<int, SwitchX.size()> widths{};
    widths.fill(SwitchWidth);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        widths[SwitchPlaces[i].Column] = std::max(widths[SwitchPlaces[i].Column], SwitchBoxes[i]->sizeHint().width());
    std::array<int, SwitchX.size()> lefts{};
    lefts[0] = SwitchX[0];
    for (std::size_t c = 1; c < lefts.size(); ++c)
        lefts[c] = std::max(SwitchX[c], lefts[c - 1] + widths[c - 1] + 3);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i) {
        const RSwitchPlace &place = SwitchPlaces[i];
        SwitchBoxes[i]->setGeometry(lefts[place.Column], SwitchTop + place.Row * SwitchPitch,
                                    widths[place.Column], SwitchHeight);
    }
    const int margins = Panel->layout()->contentsMargins().left() + Panel->layout()->contentsMargins().right();
    const int switches = lefts.back() + widths.back() + 8;
    const int others = std::max({GroupBox4->layout()->minimumSize().width(), ButtonBar->minimumSizeHint().width(),
                                 CheckBoxRestore->sizeHint().width()});
    Panel->setFixedWidth(std::max({PanelWidth, switches + margins, others + margins}));

    const QFontMetrics metrics(StringGrid1->font());
    int names = ColumnWidths[NameColumn];
    for (int row = 0; row < StringGrid1->rowCount(); ++row)
        if (const QTableWidgetItem *item = StringGrid1->item(row, NameColumn))
            names = std::max(names, metrics.horizontalAdvance(item->text()) + 2 * NameMargin + 4);
    StringGrid1->setColumnWidth(NameColumn, names);

    // When the longer names would push the value column out of sight, the
    // other columns give up what they do not need for their own texts.
    const int available = width() - Panel->width() - StringGrid1->verticalScrollBar()->sizeHint().width()
                          - 2 * StringGrid1->frameWidth() - layout()->spacing();
    int total = 0;
    for (int column = NameColumn; column < ColumnCount; ++column)
        total += column == NameColumn ? names : ColumnWidths[column];
    // Only what the names grew beyond their design width is taken back.
    const int overflow = std::min(total - available, names - ColumnWidths[NameColumn]);
    if (width() <= 0 || overflow <= 0)
        return;
    const QFontMetrics titles(StringGrid1->horizontalHeader()->font());
    for (const int column : {UnitColumn, MinimumColumn, MaximumColumn, ValueColumn}) {
        int needed = titles.horizontalAdvance(StringGrid1->horizontalHeaderItem(column)->text()) + 16;
        for (int row = 0; row < StringGrid1->rowCount(); ++row)
            if (const QTableWidgetItem *item = StringGrid1->item(row, column))
                needed = std::max(needed, metrics.horizontalAdvance(item->text()) + 16);
        StringGrid1->setColumnWidth(column, std::max(needed, ColumnWidths[column] - (overflow + 3) / 4));
    }
}

void TFramePackParameter::CollectParameters()
{
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const QTableWidgetItem *number = StringGrid1->item(row, NumberColumn);
        const QTableWidgetItem *value = StringGrid1->item(row, ValueColumn);
        bool ok = false;
        const int slot = number ? number->text().toInt(&ok) : 0;
        if (!ok || slot < 0 || slot >= ParameterSlots || !value)
            continue;
        // An emptied cell leaves the slot as it was.
        if (const auto parsed = Decimal4::Parse(value->text().trimmed()))
            TParameterInfo::SetValue(quint8(slot), PageSet, *parsed);
    }
    // A list without a selection leaves its parameter as it was.
    bool ok = false;
    if (const int mode = BalanceList.Value().toInt(&ok); ok)
        TParameterInfo::SetIntValue(BalanceModeParameter, mode, PageSet);
    if (const int level = ShortCircuitList.Value().toInt(&ok); ok)
        TParameterInfo::SetIntValue(ShortCircuitParameter, level, PageSet);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        TParameterInfo::SetSwitch(SwitchPlaces[i].Number, SwitchBoxes[i]->isChecked(), PageSet);
}

bool TFramePackParameter::CheckLimits(bool withLimits)
{
    const std::optional<RRangeFault> fault = ValueRange::FirstFault(PageSet, withLimits);
    if (!fault)
        return true;
    OpenValueEditor(fault->Number);
    ShowInfo(this, ValueRange::FaultMessage(PageSet.Items[fault->Number], fault->Range,
                                            TextKind.load() % LanguageCount));
    return false;
}

void TFramePackParameter::ClearMarks()
{
    Marked.clear();
    for (int row = 0; row < StringGrid1->rowCount(); ++row)
        if (QTableWidgetItem *item = StringGrid1->item(row, ValueColumn))
            item->setData(ChangedRole, QVariant());
    for (QCheckBox *box : SwitchBoxes)
        box->setStyleSheet(QString());
    Label2->setStyleSheet(QString());
}

void TFramePackParameter::MarkChanges(const RParameter &base)
{
    ClearMarks();
    for (const RParameterKind &kind : PageSet.Items)
        if (kind.Defined && kind.Value != base.Items[kind.Number].Value)
            Marked.append(kind.Number);
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const QTableWidgetItem *number = StringGrid1->item(row, NumberColumn);
        QTableWidgetItem *value = StringGrid1->item(row, ValueColumn);
        if (number && value && Marked.contains(quint8(number->text().toInt())))
            value->setData(ChangedRole, true);
    }
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        if (Marked.contains(SwitchPlaces[i].Number))
            SwitchBoxes[i]->setStyleSheet(ChangedStyle);
    if (Marked.contains(BalanceModeParameter))
        Label2->setStyleSheet(ChangedStyle);
}

bool TFramePackParameter::IsMarked(quint8 number) const
{
    return Marked.contains(number);
}

void TFramePackParameter::RememberRead(const RParameter &set)
{
    LastRead = set;
    DevInfo->StoreParameters(set);
}

// ---- the value editor ------------------------------------------------------------------

void TFramePackParameter::StringGrid1SelectCell(int row, int column)
{
    if (column != ValueColumn || row < 0 || row >= StringGrid1->rowCount()) {
        HideEditor();
        return;
    }
    // Hiding the editor first lets a pending edit reach its own row.
    if (EditorTag != row + 1)
        HideEditor();
    const QTableWidgetItem *item = StringGrid1->item(row, ValueColumn);
    EditorTag = row + 1;
    Edit1->setText(item ? item->text() : QString());
    PlaceEditor();
    Edit1->show();
    Edit1->setFocus();
}

void TFramePackParameter::PlaceEditor()
{
    if (EditorTag > 0)
        Edit1->setGeometry(StringGrid1->visualRect(StringGrid1->model()->index(EditorTag - 1, ValueColumn)));
}

void TFramePackParameter::HideEditor()
{
    Edit1->hide();
    Edit1->clear();
    EditorTag = 0;
}

void TFramePackParameter::OpenValueEditor(quint8 number)
{
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const QTableWidgetItem *item = StringGrid1->item(row, NumberColumn);
        if (item && item->text() == QString::number(number)) {
            StringGrid1->setCurrentCell(row, ValueColumn);
            StringGrid1SelectCell(row, ValueColumn); // also when it was the current cell already
            StringGrid1->scrollToItem(StringGrid1->item(row, ValueColumn));
            PlaceEditor();
            return;
        }
    }
}

void TFramePackParameter::Edit1Exit()
{
    const QString text = Edit1->text();
    if (InEditorExit || EditorTag <= 0 || text.trimmed().isEmpty())
        return;
    InEditorExit = true;
    if (Decimal4::Parse(text.trimmed())) {
        if (QTableWidgetItem *item = StringGrid1->item(EditorTag - 1, ValueColumn))
            item->setText(text);
    } else {
        ShowWarning(this, TextOper->GetTextOr(TextId::InvalidNumber, QStringLiteral("无效数字,请重新输入!")));
    }
    InEditorExit = false;
}

bool TFramePackParameter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusOut) {
            // A message box or a menu taking the focus for a moment is not leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Edit1Exit();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Edit1Exit();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- buttons ----------------------------------------------------------------------------

bool TFramePackParameter::PortReady()
{
    return OnDemand::PortReady(this);
}

void TFramePackParameter::BtnReadParameterClick()
{
    if (!PortReady())
        return;
    RParameter set;
    ParameterInfo->InitParameter(SelectedPack, set);
    const quint8 code = DevInfo->ReadParameter(SelectedAddress, SelectedPack, set);
    if (code == ResultCode::Success) {
        ShowParameters(set);
        RememberRead(set);
    }
    OnDemand::ShowResult(this, code);
}

void TFramePackParameter::BtnWriteParameterClick()
{
    if (!PortReady())
        return;
    const bool restore = CheckBoxRestore->isChecked();
    CollectParameters();
    // Every value must reach the pack as it is; the catalogue's limits are
    // left to the controller when it restores its defaults.
    if (!CheckLimits(!restore))
        return;
    const bool asked = restore ? OnDemand::Confirm(this, TextId::AskRestoreDefaults,
                                                   QStringLiteral("你确定要写入参数并恢复默认参数吗?"))
                               : OnDemand::Confirm(this, TextId::AskWriteParameters, QStringLiteral("你确定要修改参数吗?"));
    if (!asked)
        return;
    const quint8 code = DevInfo->WriteParameter(SelectedAddress, PageSet, restore);
    // A restore is asked for once: the next write sends the user's values
    // unless the box is ticked again.
    CheckBoxRestore->setChecked(false);
    if (code != ResultCode::Success) {
        OnDemand::ShowResult(this, code);
        return;
    }
    // Read back what the controller now holds; when that fails the page keeps
    // the values just written.
    RParameter set;
    ParameterInfo->InitParameter(SelectedPack, set);
    if (DevInfo->ReadParameter(SelectedAddress, SelectedPack, set) == ResultCode::Success) {
        ShowParameters(set);
        RememberRead(set);
    }
    OnDemand::ShowResult(this, ResultCode::Success);
}

void TFramePackParameter::BtnImpParameterClick()
{
    // The file's values go on top of the set last read from this pack, so
    // parameters the file does not hold keep the pack's values; without a
    // read they start from a fresh set. A cancelled dialog or a file that
    // could not be read completely leaves the page as it was, so a
    // half-loaded set is never shown and written.
    const bool haveRead = LastRead && LastRead->PackNo == SelectedPack;
    RParameter set;
    if (haveRead)
        set = *LastRead;
    else
        ParameterInfo->InitParameter(SelectedPack, set);
    if (!ImportParameters(this, set, ParameterPath))
        return;
    ShowParameters(set);
    if (haveRead)
        MarkChanges(*LastRead);
}

void TFramePackParameter::BtnExpParameterClick()
{
    CollectParameters();
    if (CheckLimits())
        ExportParameters(this, PageSet, ParameterPath, TextKind);
}
