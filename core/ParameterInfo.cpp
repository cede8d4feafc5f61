/*
 * Builds the controller's parameter catalogue from a constant table and provides the operations on
 * parameter sets. The constructor runs BuildCatalogue once. Each table row, made by one of four
 * helpers, goes by its display kind to AddIntegerKind, AddDecimalKind or AddSwitchKind, and each
 * of these fills the cleared, named slot that BeginKind returns. InitParameter copies the finished
 * slot array into a set. From then on the static functions touch only the set they are given:
 * lookups find a slot by its Number through FindKind, setters index Items by the parameter number,
 * and FormatValue turns a value into text by display kind and decimals.
 */
#include "core/ParameterInfo.h"

#include <algorithm>
#include <limits>

namespace {

// One catalogue entry as written in the table below.
struct Entry
{
    // Parameter number, which is also the index of the slot in Kinds that the catalogue builder
    // writes.
    quint8 Number;
    std::array<QStringView, LanguageCount> Names; // simplified, English, traditional
    quint8 Unit;
    quint8 Display;  // ParameterDisplay
    qint8 Grid;      // whole numbers; decimal entries are always grid rows
    quint8 Decimals; // decimal entries
    // Only Limited() sets this true, and only it gives Minimum and Maximum; every other helper
    // leaves all three false or 0.
    bool Limited;
    qint32 Minimum;
    qint32 Maximum;
    // Only Whole() accepts a default, as the Hall factors 150 to 153 do with 100; the other
    // helpers store 0.
    qint32 Default;
};

using N = std::array<QStringView, LanguageCount>;

// A whole-number entry without enforced limits, so Minimum and Maximum stay 0.
constexpr Entry Whole(quint8 number, N names, quint8 unit, qint8 grid, qint32 defaultValue = 0)
{
    return {number, names, unit, ParameterDisplay::Whole, grid, 0, false, 0, 0, defaultValue};
}

// A whole-number entry whose limits are enforced, with default 0; entry 11, for example, accepts 1
// to 256.
constexpr Entry Limited(quint8 number, N names, quint8 unit, qint8 grid, qint32 minimum, qint32 maximum)
{
    return {number, names, unit, ParameterDisplay::Whole, grid, 0, true, minimum, maximum, 0};
}

// A decimal entry with `decimals` places shown, always a grid row, no limits and default 0.
constexpr Entry Decimal(quint8 number, N names, quint8 unit, quint8 decimals)
{
    return {number, names, unit, ParameterDisplay::Decimal, 1, decimals, false, 0, 0, 0};
}

// An on/off entry with no unit, grid level 0 and default off.
constexpr Entry Switch(quint8 number, N names)
{
    return {number, names, 0, ParameterDisplay::Switch, 0, 0, false, 0, 0, 0};
}

// Entries 0 to 24 are general and balancing settings, 30 to 61 alarm
// thresholds, 70 to 85 voltage protections, 99 to 102 temperature
// protections, 110 to 125 current protections, 150 to 153 current-sensor
// calibration, 160 automatic shutdown, 180 to 187 function switches, 200 to
// 213 alarm enable switches, 230 to 244 protection enable switches. Names are
// kept letter for letter, stray spaces included: parameter files carry them
// and users compare them with files written earlier.
// Unit codes: 2 voltage, 4 current, 6 self depletion, 7 temperature,
// 8 current-sensor factor, 10 sampling resistance, 13 shutdown, 15 delay.
// clang-format off
const Entry Entries[] = {
    Whole(0, {u"", u"", u""}, 0, 0),
    Limited(1, {u"RS485地址", u"RS485 address", u"RS485地址"}, 0, 1, 1, 2),
    Limited(11, {u"电池节数", u"Battery node number", u"電池節數"}, 0, 1, 1, 256),
    Whole(12, {u"电池自损耗", u"Battery self depletion", u"電池自損耗"}, 6, 1),
    Decimal(13, {u"采样电阻", u"Sampling resistance", u"采樣電阻"}, 10, 2),
    Whole(20, {u"均衡模式", u"Balance mode", u"均衡模式"}, 0, 0),
    Whole(23, {u"均衡启动电压", u"Balance starting voltage", u"均衡啟動電壓"}, 2, 2),
    Whole(24, {u"均衡启动压差", u"Balance starting pressure difference", u"均衡啟動壓差"}, 2, 2),
    Whole(30, {u"单节高压报警", u"Cell high voltage alarm", u"單節高壓報警"}, 2, 2),
    Whole(31, {u"单节高压报警恢复", u"Cell high voltage alarm recovery", u"單節高壓報警恢復"}, 2, 2),
    Whole(32, {u"单节低压报警", u"Cell low voltage alarm ", u"單節低壓報警"}, 2, 2),
    Whole(33, {u"单节低压报警恢复", u"Cell low voltage alarm recovery", u"單節低壓報警恢復"}, 2, 2),
    Whole(35, {u"总电压高压报警", u"Pack voltage high voltage alarm", u"總電壓高壓報警"}, 2, 3),
    Whole(36, {u"总电压高压报警恢复", u"Pack voltage high voltage alarm recovery", u"總電壓高壓報警恢復"}, 2, 3),
    Whole(37, {u"总电压低压报警", u"Pack voltage low voltage alarm", u"總電壓低壓報警"}, 2, 3),
    Whole(38, {u"总电压低压报警恢复", u"Pack voltage low voltage alarm recovery", u"總電壓低壓報警恢復"}, 2, 3),
    Decimal(51, {u"环境高温报警", u"Environment high temperature alarm", u"環境高溫報警"}, 7, 0),
    Decimal(52, {u"环境低温报警", u"Environment low temperature alarm", u"環境低溫報警"}, 7, 0),
    Whole(55, {u"放电电流报警", u"Discharge current alarm", u"放電電流報警"}, 4, 3),
    Whole(56, {u"放电电流报警恢复", u"Discharge current alarm recovery", u"放電電流報警恢復"}, 4, 3),
    Whole(57, {u"充电电流报警", u"Charging current alarm ", u"充電電流報警"}, 4, 3),
    Whole(58, {u"充电电流报警恢复", u"Charging current alarm recovery", u"充電電流報警恢復"}, 4, 3),
    Whole(60, {u"压差报警", u"Voltage difference alarm", u"壓差報警"}, 2, 2),
    Whole(61, {u"压差报警恢复", u"Voltage difference alarm recovery", u"壓差報警恢復"}, 2, 2),
    Whole(70, {u"单节过压保护", u"Cell over voltage protection", u"單節過壓保護"}, 2, 2),
    Whole(71, {u"单节过压延时", u"Cell over voltage delay", u"單節過壓延時"}, 15, 2),
    Whole(72, {u"单节过压恢复", u"Cell over voltage recovery", u"單節過壓恢復"}, 2, 2),
    Whole(73, {u"单节欠压保护", u"Cell under voltage protection", u"單節欠壓保護"}, 2, 2),
    Whole(74, {u"单节欠压延时", u"Cell under voltage delay", u"單節欠壓延時"}, 15, 2),
    Whole(75, {u"单节欠压恢复", u"Cell under pressure recovery", u"單節欠壓恢復"}, 2, 2),
    Whole(80, {u"总过压保护", u"Pack over voltage protection", u"總過壓保護"}, 2, 3),
    Whole(81, {u"总过压延时", u"Pack overvoltage delay", u"總過壓延時"}, 15, 2),
    Whole(82, {u"总过压恢复", u"Pack over voltage recovery", u"總過壓恢復"}, 2, 3),
    Whole(83, {u"总欠压保护", u"Pack under voltage protection", u"總欠壓保護"}, 2, 3),
    Whole(84, {u"总欠压延时", u"Pack under pressure delay", u"總欠壓延時"}, 15, 2),
    Whole(85, {u"总欠压恢复", u"Pack under pressure recovery", u"總欠壓恢復"}, 2, 3),
    Decimal(99, {u"环境高温保护", u"Environment high temperature protection", u"環境高溫保護"}, 7, 0),
    Decimal(100, {u"环境高温恢复", u"Environmental high temperature recovery", u"環境高溫恢復"}, 7, 0),
    Decimal(101, {u"环境低温保护", u"Environment low temperature protection", u"環境低溫保護"}, 7, 0),
    Decimal(102, {u"环境低温恢复", u"Environment low temperature recovery", u"環境低溫恢復"}, 7, 0),
    Whole(110, {u"充电过流保护", u"Charging over current protection", u"充電過流保護"}, 4, 3),
    Whole(111, {u"充电过流保护恢复", u"Charge over current protection", u"充電過流保護恢復"}, 4, 3),
    Whole(112, {u"充电过流保护延时", u"Charge over current protection delay", u"充電過流保護延時"}, 15, 2),
    Whole(113, {u"充电过流恢复延时", u"Charge over current recovery delay", u"充電過流恢復延時"}, 15, 2),
    Whole(114, {u"充电过流自动锁定次数", u"Number of charging over current automatic locking", u"充電過流自動鎖定次數"}, 0, 1),
    Whole(115, {u"充电过流有效锁定时间", u"Effective lock time of charging over current", u"充電過流有效鎖定時間"}, 15, 2),
    Whole(120, {u"放电过流保护-1", u"Discharge over current protection 1", u"放電過流保護-1"}, 4, 3),
    Whole(121, {u"放电过流保护恢复-1", u"Discharge over current protection recovery 1", u"放電過流保護恢復-1"}, 4, 3),
    Whole(122, {u"放电过流保护延时-1", u"Discharge over current protection delay 1", u"放電過流保護延時-1"}, 15, 2),
    Whole(123, {u"放电过流恢复延时-1", u"Discharge over current recovery delay 1", u"放電過流恢復延時-1"}, 15, 2),
    Whole(124, {u"放电过流自动锁定次数-1", u"number of automatic Discharge over-current 1", u"放電過流自動鎖定次數-1"}, 0, 2),
    Whole(125, {u"放电过流有效锁定时间-1", u"Effective lock time of Discharging over current 1", u"放電過流有效鎖定時間-1"}, 15, 2),
    Whole(150, {u"霍尔小于30A充电系数", u"Hall charge factor less than 30A", u"霍爾小於30A充電繫數"}, 8, 1, 100),
    Whole(151, {u"霍尔小于30A放电系数", u"Hall discharge coefficient less than 30A", u"霍爾小於30A放電繫數"}, 8, 1, 100),
    Whole(152, {u"霍尔大于30A充电系数", u"Hall charge factor greater than 30A", u"霍爾大於30A充電繫數"}, 8, 1, 100),
    Whole(153, {u"霍尔大于30A放电系数", u"Hall discharge coefficient greater than 30A", u"霍爾大於30A放電繫數"}, 8, 1, 100),
    Whole(160, {u"自动关机", u"Auto Shutdown", u"自動關機"}, 13, 2),
    Switch(180, {u"启用加热", u"Enable heating", u"啟用加熱"}),
    Switch(181, {u"启用散热", u"Enable  Radiating", u"啟用散熱"}),
    Switch(182, {u"启用关机", u"Enable Shutdown", u"啟用關機"}),
    Switch(183, {u"启用蜂鸣", u"Enable Buzzer", u"啟用蜂鳴"}),
    Switch(184, {u"启用LED", u" Enable Led", u"啟用LED"}),
    Switch(185, {u"启用DFET", u"Enable DFET", u"啟用DFET"}),
    Switch(186, {u"启用CFET", u"Enable CFET", u"啟用CFET"}),
    Switch(187, {u"启用充电限流", u"Enable Charge limited current", u"啟用充電限流"}),
    Switch(200, {u"单体过压", u"Enable Cell-OV", u"單體過壓"}),
    Switch(201, {u"单体欠压", u"Enable Cell-UV", u"單體欠壓"}),
    Switch(202, {u"总压过压", u"Enable Pack-OV", u"總壓過壓"}),
    Switch(203, {u"总压欠压", u"Enable Pack-UV", u"總壓欠壓"}),
    Switch(204, {u"放电过流-1", u"Enable Dsg-OC 1", u"放電過流-1"}),
    Switch(205, {u"充电过流", u"Enable Chg-OC", u"充電過流"}),
    Switch(206, {u"充电高温", u"Enable Chg-OT", u"充電高溫"}),
    Switch(207, {u"充电低温", u"Enable Chg-UT", u"充電低溫"}),
    Switch(208, {u"放电高温", u"Enable Dsg-OT", u"放電高溫"}),
    Switch(209, {u"放电低温", u"Enable Dsg-UT", u"放電低溫"}),
    Switch(210, {u"环境高温", u"Enable Env-OT", u"環境高溫"}),
    Switch(211, {u"环境低温", u"Enable Env-UT", u"環境低溫"}),
    Switch(212, {u"FET高温", u"Enable FET-OT", u"FET高溫"}),
    Switch(213, {u"FET低温", u"Enable FET-UT", u"FET低溫"}),
    Switch(230, {u"单体过压", u"Enable Cell-OVP", u"單體過壓"}),
    Switch(231, {u"单体欠压", u"Enable Cell-UVP", u"單體欠壓"}),
    Switch(232, {u"总压过压", u"Enable Pack-OVP", u"總壓過壓"}),
    Switch(233, {u"总压欠压", u"Enable Pack-UVP", u"總壓欠壓"}),
    Switch(234, {u"放电过流-1", u"Enable Dsg-OCP 1", u"放電過流-1"}),
    Switch(235, {u"充电过流", u"Enable Chg-OCP", u"充電過流"}),
    Switch(236, {u"充电高温", u"Enable Chg-OTP", u"充電高溫"}),
    Switch(237, {u"充电低温", u"Enable Chg-UTP", u"充電低溫"}),
    Switch(238, {u"放电高温", u"Enable Dsg-OTP", u"放電高溫"}),
    Switch(239, {u"放电低温", u"Enable Dsg-UTP", u"放電低溫"}),
    Switch(240, {u"环境高温", u"Enable Env-OTP", u"環境高溫"}),
    Switch(241, {u"环境低温", u"Enable Env-UTP", u"環境低溫"}),
    Switch(242, {u"FET高温", u"Enable FET-OTP", u"FET高溫"}),
    Switch(243, {u"FET低温", u"Enable FET-UTP", u"FET低溫"}),
    Switch(244, {u"放电过流-2", u"Enable Dsg-OCP 2", u"放電過流-2"}),
};
// clang-format on

static_assert(std::size(Entries) == TParameterInfo::EntryCount);

} // namespace

TParameterInfo::TParameterInfo() { BuildCatalogue(); }

// Fills Kinds from the table. In this file only the constructor calls it, and nothing else writes
// Kinds, which is why the catalogue can be read from any thread.
void TParameterInfo::BuildCatalogue()
{
    // Clearing first leaves every slot without a table row as Defined false and Number 0.
    Kinds.fill(RParameterKind{});
    // Rows are applied in table order. If a number were listed twice, the later row would replace
    // the earlier one, because BeginKind clears the slot.
    for (const Entry &e : Entries) {
        switch (e.Display) {
        case ParameterDisplay::Decimal:
            // Decimal defaults and limits come from the table's whole numbers and are converted
            // exactly, so 25 becomes raw 250000.
            AddDecimalKind(e.Number, e.Names, e.Unit, e.Decimals, e.Limited, Decimal4::FromInt(e.Default),
                           Decimal4::FromInt(e.Minimum), Decimal4::FromInt(e.Maximum));
            break;
        // Switch() always stores Default 0, so every switch in the table starts off.
        case ParameterDisplay::Switch: AddSwitchKind(e.Number, e.Names, e.Default != 0); break;
        // Whole rows land here; the helpers produce no display kind other than Whole, Decimal and
        // Switch.
        default: AddIntegerKind(e.Number, e.Names, e.Unit, e.Grid, e.Limited, e.Default, e.Minimum, e.Maximum); break;
        }
    }
}

// Shared first step of the three Add methods: it clears the slot for `number`, names it, marks it
// defined and returns it for the caller to fill. `number` must be below 255, the size of Kinds.
RParameterKind &TParameterInfo::BeginKind(quint8 number, const Names &names)
{
    RParameterKind &kind = Kinds[number];
    kind = RParameterKind{};
    kind.Number = number;
    for (int i = 0; i < LanguageCount; ++i)
        kind.Names[size_t(i)] = names[size_t(i)].toString();
    kind.Defined = true;
    return kind;
}

void TParameterInfo::AddIntegerKind(quint8 number, const Names &names, quint8 unit, qint8 grid, bool limited,
                                    qint64 defaultValue, qint64 minimum, qint64 maximum)
{
    RParameterKind &kind = BeginKind(number, names);
    kind.UnitCode = unit;
    kind.DisplayKind = ParameterDisplay::Whole;
    kind.GridLevel = grid;
    kind.Limited = limited;
    // Whole values are converted exactly, so the Hall factor default 100 becomes raw 1000000.
    kind.Default = Decimal4::FromInt(defaultValue);
    kind.Minimum = Decimal4::FromInt(minimum);
    kind.Maximum = Decimal4::FromInt(maximum);
}

void TParameterInfo::AddDecimalKind(quint8 number, const Names &names, quint8 unit, quint8 decimals, bool limited,
                                    Decimal4 defaultValue, Decimal4 minimum, Decimal4 maximum)
{
    RParameterKind &kind = BeginKind(number, names);
    kind.UnitCode = unit;
    kind.DisplayKind = ParameterDisplay::Decimal;
    // Fixed at 1, so a decimal kind is always a grid row.
    kind.GridLevel = 1;
    kind.Decimals = decimals;
    kind.Limited = limited;
    kind.Default = defaultValue;
    kind.Minimum = minimum;
    kind.Maximum = maximum;
}

void TParameterInfo::AddSwitchKind(quint8 number, const Names &names, bool on)
{
    // Unit, grid level, decimals and limits stay as BeginKind cleared them, all 0 or false.
    RParameterKind &kind = BeginKind(number, names);
    kind.DisplayKind = ParameterDisplay::Switch;
    kind.Default = Decimal4::FromInt(on ? 1 : 0);
}

void TParameterInfo::InitParameter(quint8 pack, RParameter &set) const
{
    set.PackNo = pack;
    // The whole array is copied, Value included. Value is 0 in every catalogue slot, so defaults
    // are not applied and any values `set` held before are discarded.
    set.Items = Kinds;
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

RParameterKind TParameterInfo::FindKind(quint8 number, const RParameter &set)
{
    // Linear search in slot order. Slots without an entry also carry Number 0, but slot 0 comes
    // first, so a lookup of 0 returns slot 0 itself.
    const auto it = std::find_if(set.Items.begin(), set.Items.end(),
                                 [number](const RParameterKind &k) { return k.Number == number; });
    // A cleared slot stands for "not found": empty names, value 0, Defined false.
    return it == set.Items.end() ? RParameterKind{} : *it;
}

QString TParameterInfo::GetName(quint8 number, int language, const RParameter &set)
{
    // A language outside 0..2 gives empty text instead of indexing past Names.
    if (language < 0 || language >= LanguageCount)
        return {};
    return FindKind(number, set).Names[size_t(language)];
}

qint32 TParameterInfo::GetIntValue(quint8 number, const RParameter &set)
{
    // A value read from a file may be far beyond 32 bits; it is held at the
    // nearest end rather than wrapped into a different number.
    const qint64 whole = GetValue(number, set).Round();
    // Rounding comes before the clamp: 2.5 gives 3, -2.5 gives -3, and 5 000 000 000 gives 2 147
    // 483 647.
    return qint32(std::clamp<qint64>(whole, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// A number that no slot carries gives the cleared slot's value, 0.
Decimal4 TParameterInfo::GetValue(quint8 number, const RParameter &set) { return FindKind(number, set).Value; }

// Any positive value counts as on, 0.0001 included; 0 and negative values count as off.
bool TParameterInfo::IsSwitchOn(quint8 number, const RParameter &set) { return GetValue(number, set) > Decimal4{}; }

bool TParameterInfo::IsInRange(const RParameterKind &kind)
{
    // Both bounds are inclusive. For entry 11 (1 to 256), values 1 and 256 pass, while 0 and 257
    // fail.
    return !kind.Defined || (kind.Minimum <= kind.Value && kind.Value <= kind.Maximum);
}

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

void TParameterInfo::SetIntValue(quint8 number, qint64 value, RParameter &set)
{
    // The whole number becomes a Decimal4 with no fraction before the shared write.
    SetValue(number, set, Decimal4::FromInt(value));
}

void TParameterInfo::SetValue(quint8 number, RParameter &set, Decimal4 value)
{
    // Numbers 0..254 have a slot; 255 (which a parameter file may name) has none.
    if (number >= set.Items.size())
        return;
    // Only Value changes: there is no range or Limited check, and the slot need not hold a
    // catalogue entry.
    set.Items[number].Value = value;
}

void TParameterInfo::SetSwitch(quint8 number, bool on, RParameter &set)
{
    // On is stored as 1 and off as 0, so IsSwitchOn reads them back as on and off.
    SetValue(number, set, Decimal4::FromInt(on ? 1 : 0));
}

// ---------------------------------------------------------------------------
// Formatting
// ---------------------------------------------------------------------------

QString TParameterInfo::FormatValue(quint8 displayKind, quint8 decimals, Decimal4 value)
{
    // Whole kinds ignore `decimals` and round to an integer, so 36.5 shows as "37".
    if (displayKind == ParameterDisplay::Whole)
        return value.Format(0);
    // Decimal kinds take 0 to 3 places, although Format itself also accepts 4. With 2 places 1.235
    // shows as "1.24"; with 0 places -2.5 shows as "-3".
    if (displayKind == ParameterDisplay::Decimal && decimals <= 3)
        return value.Format(decimals);
    // Switches, unknown kinds and decimal counts above 3 give empty text.
    return {};
}
