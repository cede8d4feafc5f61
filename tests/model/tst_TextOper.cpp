// TTextOper over the compiled-in texts: every number the program asks for
// answers in all three languages, the simplified-Chinese defaults stand as
// the program's captions quote them, and the error, alarm and unit lookups.

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/Texts.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// These numbers are the ones SetLanguage and VCI_ListLanguageTexts take.
enum Kind { Simplified = 0, English = 1, Traditional = 2 };

// Each entry pairs a text number with its expected UTF-8 text, converted with fromUtf8 when the
// rows are built.
struct DefaultText
{
    quint16 number;
    const char *text;
};

// The simplified-Chinese texts the program's forms and calls keep beside
// their numbers. 13591 and 13592 are the bare words: the main window adds
// " (℃)" and " (mV)" itself.
// clang-format off
const DefaultText defaultTexts[] = {
    {257, "中文版"}, {258, "英文版"}, {13568, "信息提示"}, {13569, "确定"}, {13570, "取消"},
    {13571, "串口没有打开！"}, {13572, "操作成功！"}, {13573, "读数"}, {13574, "停止"}, {13575, "导出"},
    {13576, "读取完成！"}, {13577, "读取"}, {13578, "写入"}, {13579, "删除数据"}, {13580, "删除报警"},
    {13582, "请安装串口设备！"}, {13583, "打开串口"}, {13585, "锁定"}, {13587, "密码修改成功！"}, {13588, "通信"},
    {13589, "串口"}, {13590, "电池信息"}, {13591, "温度"}, {13592, "单体电压"}, {13593, "实时监控"},
    {13594, "并联监控"}, {13595, "参数信息"}, {13596, "系统配置"}, {13597, "数据记录"}, {13598, "报警记录"},
    {13608, "实时数据"}, {13599, "Pack数量"}, {13600, "Pack地址"}, {13601, "串口号"}, {13602, "Pack号"},
    {13603, "删除"}, {20480, "系统状态"}, {20481, "CFET开"}, {20482, "DFET开"}, {20483, "满充"},
    {20484, "充电"}, {20485, "放电"}, {20486, "预充"}, {20487, "加热"}, {20488, "散热"}, {20489, "蜂鸣器"},
    {20490, "交流接入"}, {20496, "报警状态"}, {20497, "总压欠压报警"}, {20498, "总压过压报警"}, {20499, "电芯温度低告警"},
    {20500, "电芯温度高告警"}, {20501, "SOC低报警"}, {20502, "单节欠压报警"}, {20503, "单节过压报警"},
    {20504, "环境低温报警"}, {20505, "环境高温报警"}, {20506, "充电过流报警"}, {20507, "充电低温告警"},
    {20508, "充电高温告警"}, {20509, "MOSFET低温告警"}, {20510, "MOSFET高温告警"}, {20511, "放电过流报警-1"},
    {20512, "放电低温告警"}, {20513, "放电高温告警"}, {20514, "CFET 错误告警"}, {20515, "DFET 错误告警"},
    {20528, "保护状态"}, {20529, "总压欠压保护"}, {20530, "总压过压保护"}, {20531, "充电过流保护"}, {20532, "短路保护"},
    {20533, "充电反接保护"}, {20534, "单节欠压保护"}, {20535, "单节过压保护"}, {20536, "环境低温保护"},
    {20537, "环境高温保护"}, {20538, "充电低温保护"}, {20539, "充电高温保护"}, {20540, "MOSFET低温保护"},
    {20541, "MOSFET高温保护"}, {20542, "放电低温保护"}, {20543, "放电高温保护"}, {20544, "放电过流保护-1"},
    {20545, "放电过流保护-2"}, {20560, "控制状态"}, {20561, "启用充电限流"}, {20562, "启用LED"}, {20563, "启用加热"},
    {20564, "启用散热"}, {20565, "启用蜂鸣器"}, {20566, "启用GPRS"}, {20576, "控制测试"}, {20577, "启用CFET"},
    {20578, "启用DFET"}, {20579, "启用加热"}, {20580, "启用散热"}, {20581, "启用LED"}, {20582, "启用蜂鸣"},
    {20583, "启用休眠"}, {20584, "启用充电限流"}, {20592, "请输入密码"}, {20593, "更改"}, {20595, "修改密码"},
    {20596, "旧密码"}, {20597, "新密码"}, {20598, "重复新密码"}, {20599, "密码错误！"}, {20600, "请输入新密码！"},
    {20601, "新密码不能少于6位！"}, {20602, "两次密码不一致！"}, {24577, "序号"}, {24578, "时间"}, {24579, "模式"},
    {24580, "电压"}, {24581, "电流"}, {24582, "告警号"}, {24583, "告警信息"}, {24584, "最低电压"},
    {24585, "最高电压"}, {24586, "环境"}, {24590, "你确定要读取数据吗?"}, {24591, "你确定要停止读取数据吗?"},
    {24592, "均衡"}, {24593, "总电压"}, {24594, "总电流"}, {24595, "剩余容量"}, {24596, "满充容量"},
    {24597, "充放循环"}, {24601, "包外电压"}, {24602, "正极绝缘"}, {24603, "负极绝缘"}, {28673, "日期时间"},
    {28674, "设备时间"}, {28675, "存储"}, {28676, "起始时间"}, {28677, "结束时间"}, {28678, "时间间隔"},
    {28679, "容量(mAh)"}, {28680, "设计容量"}, {28681, "循环次数"}, {28682, "Pack数量"}, {28683, "厂商信息"},
    {28684, "设备名称"}, {28685, "厂商名称"}, {28686, "编码信息"}, {28687, "设备编码"}, {28688, "软件版本"},
    {28689, "你确定要修改时间吗?"}, {28690, "你确定要修改记录时间吗?"}, {28691, "你确定要删除数据吗?"},
    {28692, "你确定要删除报警数据吗?"}, {28693, "你确定要修改容量吗?"}, {28694, "你确定要修改循环次数吗?"},
    {28695, "你确定要修改Pack数量吗?"}, {28696, "请输入设备编码！"}, {28697, "你确定要修改设备编码吗?"}, {28698, "放电"},
    {28699, "容量累积"}, {28700, "放电量累积"}, {28701, "你确定要修改累积数据吗?"}, {28702, "使用系统日期"},
    {28935, "你确定要导出数据吗?"}, {28936, "没有数据可以导出！"}, {28937, "你确定要修改参数吗?"}, {28939, "无效数字,请重新输入!"},
    {28940, "读参数"}, {28941, "写参数"}, {28942, "导入参数"}, {28943, "导出参数"}, {28944, "恢复默认参数"},
    {28945, "功能控制"}, {28946, "报警控制"}, {28947, "保护控制"}, {28948, "其它控制"}, {28949, "均衡模式"},
    {28950, "短路保护"},
};
// clang-format on

// Simplified characters whose traditional form is a different character.
// None of them may appear in a traditional text, and a simplified text that
// holds one must read differently in traditional Chinese.
const QString simplifiedOnly =
    QStringLiteral("电压过报护设备数据时间录码导实开关启动单节总环温热状态认确输错误试读写删锁"
                   "鸣预满负极绝缘项计厂编软积请旧复两没无体并联监参记号测围称结储务统应锂适术");

// This is true as soon as any one character of the text is in the simplifiedOnly set.
bool hasSimplifiedOnly(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return simplifiedOnly.contains(c); });
}

// CJK ideographs and full-width punctuation, which an English text must not hold.
bool hasChineseCharacter(const QString &text)
{
    // The ranges are the CJK Unified Ideographs, CJK Symbols and Punctuation, and Halfwidth and
    // Fullwidth Forms blocks. Unit signs such as ℃ (U+2103) and Ω fall outside them and are
    // allowed.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

// All texts of one kind of lookup in one language, by number.
QMap<int, QString> textsOf(TTextOper &oper, int kind, const QString &which)
{
    // This switches the language for every TTextOper, as languageSwitch shows. The language stays
    // set after return, and cleanup resets it.
    oper.SetLanguage(kind);
    QMap<int, QString> texts;
    if (which == QLatin1String("language")) {
        // "language" walks the program's list of text numbers, "alarm" walks None through Last
        // inclusive, and any other value walks the error codes.
        for (quint16 n : TextId::AllLanguageTextIds)
            texts.insert(n, oper.GetText(n));
    } else if (which == QLatin1String("alarm")) {
        for (int n = AlarmNo::None; n <= AlarmNo::Last; ++n)
            texts.insert(n, oper.GetAlarmText(quint8(n)));
    } else {
        for (quint8 n : ErrorCodesWithText)
            texts.insert(n, oper.GetErrorText(n));
    }
    return texts;
}

} // namespace

// cleanup sets the library-wide language back to simplified after every test, so a fresh TTextOper
// in any test answers in simplified Chinese.
class tst_TextOper : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyNumberAnswersInEveryLanguage_data();
    void everyNumberAnswersInEveryLanguage();
    void languagesDefineTheSameNumbers();
    void simplifiedDefaults_data();
    void simplifiedDefaults();
    void traditionalIsNotASimplifiedCopy_data();
    void traditionalIsNotASimplifiedCopy();
    void englishHoldsNoChinese_data();
    void englishHoldsNoChinese();
    void parameterFileTitlesHoldNoComma();
    void errorText_data();
    void errorText();
    void alarmNumbersFollowTheFlags_data();
    void alarmNumbersFollowTheFlags();
    void unknownAlarm();
    void unitText_data();
    void unitText();
    void languageSwitch();
    void lookupsDuringLanguageSwitches();
    void trimText_data();
    void trimText();
    void countText_data();
    void countText();
};

// A temporary TTextOper is enough because the language is held by the library and not by the
// object.
void tst_TextOper::cleanup() { TTextOper().SetLanguage(Simplified); }

void tst_TextOper::everyNumberAnswersInEveryLanguage_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("simplified") << int(Simplified);
    QTest::newRow("english") << int(English);
    QTest::newRow("traditional") << int(Traditional);
}

void tst_TextOper::everyNumberAnswersInEveryLanguage()
{
    QFETCH(int, kind);
    TTextOper oper;
    oper.SetLanguage(kind);
    QStringList missing;
    for (quint16 n : TextId::AllLanguageTextIds) {
        if (oper.GetText(n).isEmpty())
            missing << QString::number(n);
    }
    for (int n = AlarmNo::None; n <= AlarmNo::Last; ++n) {
        if (oper.GetAlarmText(quint8(n)).isEmpty())
            missing << QStringLiteral("alarm %1").arg(n);
    }
    for (quint8 code : ErrorCodesWithText) {
        // An error text is "<code>--<text>", so one that ends in "--" has no text after the
        // number.
        if (oper.GetErrorText(code).endsWith(QLatin1String("--")))
            missing << QStringLiteral("error %1").arg(code);
    }
    for (quint8 unit : UnitCodesWithText) {
        if (oper.GetUnitText(unit).isEmpty())
            missing << QStringLiteral("unit %1").arg(unit);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    // The library's own list of numbers covers the program's list.
    const QList<quint16> defined = VCI_ListLanguageTexts(quint8(kind));
    for (quint16 n : TextId::AllLanguageTextIds)
        QVERIFY2(defined.contains(n), qPrintable(QString::number(n)));
}

void tst_TextOper::languagesDefineTheSameNumbers()
{
    const QList<quint16> simplified = VCI_ListLanguageTexts(Simplified);
    QCOMPARE(VCI_ListLanguageTexts(English), simplified);
    QCOMPARE(VCI_ListLanguageTexts(Traditional), simplified);
    // 3 is not a language, so its list is empty.
    QVERIFY(VCI_ListLanguageTexts(3).isEmpty());
}

void tst_TextOper::simplifiedDefaults_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // Each row is named by its text number, so a failure names the number.
    for (const DefaultText &d : defaultTexts)
        QTest::addRow("%d", d.number) << int(d.number) << QString::fromUtf8(d.text);
}

void tst_TextOper::simplifiedDefaults()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    // The fresh TTextOper answers in simplified Chinese because cleanup keeps that language
    // between tests.
    QCOMPARE(TTextOper().GetText(quint16(number)), text);
}

void tst_TextOper::traditionalIsNotASimplifiedCopy_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("language") << QStringLiteral("language");
    QTest::newRow("alarm") << QStringLiteral("alarm");
    QTest::newRow("error") << QStringLiteral("error");
}

void tst_TextOper::traditionalIsNotASimplifiedCopy()
{
    QFETCH(QString, which);
    TTextOper oper;
    const QMap<int, QString> simplified = textsOf(oper, Simplified, which);
    const QMap<int, QString> traditional = textsOf(oper, Traditional, which);
    int converted = 0;
    for (auto it = simplified.cbegin(); it != simplified.cend(); ++it) {
        // Both maps come from the same number list, so the keys match. A missing key would read as
        // an empty string.
        const QString &trad = traditional[it.key()];
        QVERIFY2(!hasSimplifiedOnly(trad), qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(trad)));
        if (hasSimplifiedOnly(it.value())) {
            QVERIFY2(trad != it.value(), qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(trad)));
            ++converted;
        }
    }
    // More than half of all the texts must hold a simplified-only character and also read
    // differently in traditional Chinese. With 200 texts, that means at least 101.
    QVERIFY(converted > simplified.size() / 2);
}

// This uses the same three rows: language, alarm and error texts.
void tst_TextOper::englishHoldsNoChinese_data() { traditionalIsNotASimplifiedCopy_data(); }

void tst_TextOper::englishHoldsNoChinese()
{
    QFETCH(QString, which);
    TTextOper oper;
    const QMap<int, QString> english = textsOf(oper, English, which);
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        QVERIFY2(!hasChineseCharacter(it.value()), qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(it.value())));
}

void tst_TextOper::parameterFileTitlesHoldNoComma()
{
    // These titles head a comma-separated parameter file; a comma would shift its columns.
    TTextOper oper;
    for (int kind : {Simplified, English, Traditional}) {
        oper.SetLanguage(kind);
        // The loop includes both ends and relies on the column-title numbers running without gaps
        // from ParamColumnNumber to ParamColumnName.
        for (quint16 n = TextId::ParamColumnNumber; n <= TextId::ParamColumnName; ++n)
            QVERIFY2(!oper.GetText(n).contains(QLatin1Char(',')), qPrintable(oper.GetText(n)));
    }
}

void tst_TextOper::errorText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // The number before "--" is the code in decimal: 0xAF prints as 175.
    QTest::newRow("no response") << int(Simplified) << 0xAF << QStringLiteral("175--无应答");
    QTest::newRow("no response en") << int(English) << 0xAF << QStringLiteral("175--No response");
    QTest::newRow("no response tw") << int(Traditional) << 0xAF << QStringLiteral("175--無應答");
    QTest::newRow("too short") << int(English) << 0xAE << QStringLiteral("174--Response too short");
    QTest::newRow("incomplete") << int(English) << 0xAD << QStringLiteral("173--Incomplete response frame");
    QTest::newRow("address") << int(English) << 0x90 << QStringLiteral("144--Address error");
    QTest::newRow("internal") << int(English) << 0x91 << QStringLiteral("145--Internal communication error");
    QTest::newRow("checksum") << int(English) << 0x02 << QStringLiteral("2--Checksum error");
    QTest::newRow("length checksum") << int(English) << 0x03 << QStringLiteral("3--Length checksum error");
    QTest::newRow("invalid command") << int(English) << 0x04 << QStringLiteral("4--Invalid command");
    QTest::newRow("format") << int(Simplified) << 0x05 << QStringLiteral("5--格式错误");
    // 0x42 (66) has no text of its own, so it gets the unknown-error text with its number in
    // front.
    QTest::newRow("unlisted code") << int(Simplified) << 0x42 << QStringLiteral("66--未知错误");
    QTest::newRow("unlisted 255") << int(English) << 0xFF << QStringLiteral("255--Unknown error");
}

void tst_TextOper::errorText()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, text);
    TTextOper oper;
    oper.SetLanguage(kind);
    QCOMPARE(oper.GetErrorText(quint8(code)), text);
}

void tst_TextOper::alarmNumbersFollowTheFlags_data()
{
    // Each alarm number reads like the alarm panel box of its flag.
    QTest::addColumn<int>("alarm");
    QTest::addColumn<int>("caption");
    // Entry i is the caption for alarm i + 1, so the order must follow the alarm numbers. More
    // entries than AlarmNo::Last would not compile.
    const std::array<quint16, AlarmNo::Last> captions{
        TextId::CellOverVoltageAlarm,
        TextId::CellUnderVoltageAlarm,
        TextId::PackOverVoltageAlarm,
        TextId::PackUnderVoltageAlarm,
        TextId::ChargeOverCurrentAlarm,
        TextId::DischargeOverCurrentAlarm1,
        TextId::CellOverVoltageProtect,
        TextId::CellUnderVoltageProtect,
        TextId::PackOverVoltageProtect,
        TextId::PackUnderVoltageProtect,
        TextId::ChargeOverCurrentProtect,
        TextId::DischargeOverCurrentProtect1,
        TextId::DischargeOverCurrentProtect2,
        TextId::ShortCircuitProtect,
        TextId::ChargeHighTempAlarm,
        TextId::ChargeLowTempAlarm,
        TextId::DischargeHighTempAlarm,
        TextId::DischargeLowTempAlarm,
        TextId::AmbientHighTempAlarm,
        TextId::AmbientLowTempAlarm,
        TextId::MosHighTempAlarm,
        TextId::MosLowTempAlarm,
        TextId::ChargeHighTempProtect,
        TextId::ChargeLowTempProtect,
        TextId::DischargeHighTempProtect,
        TextId::DischargeLowTempProtect,
        TextId::AmbientHighTempProtect,
        TextId::AmbientLowTempProtect,
        TextId::MosHighTempProtect,
        TextId::MosLowTempProtect,
        TextId::ReverseChargeProtect,
        TextId::SocLowAlarm,
        TextId::CfetFaultAlarm,
        TextId::DfetFaultAlarm,
        TextId::CellHighTempAlarm,
        TextId::CellLowTempAlarm,
    };
    for (int i = 0; i < int(captions.size()); ++i)
        QTest::addRow("alarm %d", i + 1) << i + 1 << int(captions[i]);
}

void tst_TextOper::alarmNumbersFollowTheFlags()
{
    QFETCH(int, alarm);
    QFETCH(int, caption);
    TTextOper oper;
    // The Chinese alarm texts are the panel captions; the English panel
    // captions are shortened to fit their boxes, the alarm texts are not.
    for (int kind : {Simplified, Traditional}) {
        oper.SetLanguage(kind);
        // In both Chinese languages, the alarm text must equal the panel caption exactly.
        QCOMPARE(oper.GetAlarmText(quint8(alarm)), oper.GetText(quint16(caption)));
    }
    oper.SetLanguage(English);
    // The English alarm text is only required to be at least as long as the caption.
    QVERIFY(oper.GetAlarmText(quint8(alarm)).size() >= oper.GetText(quint16(caption)).size());
    oper.SetLanguage(Simplified);
}

void tst_TextOper::unknownAlarm()
{
    TTextOper oper;
    // Alarm None has its own no-alarm text. A number past Last, such as 200, gets the
    // unknown-alarm text.
    QCOMPARE(oper.GetAlarmText(AlarmNo::None), QStringLiteral("无报警"));
    QCOMPARE(oper.GetAlarmText(AlarmNo::Last + 1), QStringLiteral("未知报警"));
    oper.SetLanguage(English);
    QCOMPARE(oper.GetAlarmText(200), QStringLiteral("Unknown alarm"));
}

void tst_TextOper::unitText_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    // Code 0 and the unused code 99 give an empty string. Every unit reads the same in all three
    // languages.
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("voltage") << 2 << QStringLiteral("mV");
    QTest::newRow("current") << 4 << QStringLiteral("mA");
    QTest::newRow("self depletion") << 6 << QStringLiteral("mAh");
    QTest::newRow("temperature") << 7 << QStringLiteral("℃");
    QTest::newRow("coefficient") << 8 << QStringLiteral("%");
    QTest::newRow("resistance") << 10 << QStringLiteral("mΩ");
    QTest::newRow("shutdown") << 13 << QStringLiteral("min");
    QTest::newRow("delay") << 15 << QStringLiteral("ms");
    QTest::newRow("unused code") << 99 << QString();
}

void tst_TextOper::unitText()
{
    QFETCH(int, unit);
    QFETCH(QString, text);
    TTextOper oper;
    for (int kind : {Simplified, English, Traditional}) {
        oper.SetLanguage(kind);
        QCOMPARE(oper.GetUnitText(quint8(unit)), text);
    }
}

void tst_TextOper::languageSwitch()
{
    TTextOper oper;
    QCOMPARE(oper.GetText(TextId::MessageCaption), QStringLiteral("信息提示"));
    oper.SetLanguage(English);
    QCOMPARE(oper.GetText(TextId::MessageCaption), QStringLiteral("Information"));
    // Numbers outside 0 to 2, here 5 and then -1, leave the previous language in force.
    oper.SetLanguage(5); // not a language: the answers stay English
    QCOMPARE(oper.GetText(TextId::MessageCaption), QStringLiteral("Information"));
    oper.SetLanguage(-1);
    QCOMPARE(oper.GetText(TextId::PortNotOpen), QStringLiteral("The serial port is not open!"));
    oper.SetLanguage(Traditional);
    QCOMPARE(oper.GetText(TextId::MessageCaption), QStringLiteral("訊息提示"));
    // When the library has the text, GetTextOr returns the library's text in the current language,
    // not the fallback.
    QCOMPARE(oper.GetTextOr(TextId::ButtonOk, QStringLiteral("确定")), QStringLiteral("確定"));
    // A second lookup object sees the same language: it lives in the library.
    QCOMPARE(TTextOper().GetText(TextId::ButtonCancel), QStringLiteral("取消"));
    oper.SetLanguage(Simplified);
    QCOMPARE(oper.GetText(TextId::MessageCaption), QStringLiteral("信息提示"));
    // Number 1 has no text, so the lookup gives an empty string.
    QCOMPARE(oper.GetText(1), QString()); // a number without a text
}

void tst_TextOper::lookupsDuringLanguageSwitches()
{
    // The polling thread looks error texts up while the window switches language.
    const QStringList valid{QStringLiteral("信息提示"), QStringLiteral("Information"), QStringLiteral("訊息提示")};
    std::atomic<bool> stop{false};
    // The switcher thread cycles through languages 0, 1 and 2 until stop is set.
    std::thread switcher([&stop] {
        TTextOper oper;
        for (int i = 0; !stop.load(); ++i)
            oper.SetLanguage(i % 3);
    });
    TTextOper oper;
    QStringList wrong;
    // Up to 5000 lookups run here. Each must be one whole caption from the valid list, never empty
    // or mixed, and the loop ends at the first wrong one.
    for (int i = 0; i < 5000 && wrong.isEmpty(); ++i) {
        const QString text = oper.GetText(TextId::MessageCaption);
        if (!valid.contains(text))
            wrong << text;
    }
    // stop must be set before join, or the switcher never leaves its loop and join never returns.
    stop = true;
    switcher.join();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('|'))));
}

void tst_TextOper::trimText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks") << QStringLiteral("  确定  ") << QStringLiteral("确定");
    // Tabs, line breaks and the control characters 0x01 and 0x7F are cut from both ends, while
    // blanks inside the text stay.
    QTest::newRow("control characters") << QStringLiteral("\t\r\nOK\x01\x7f") << QStringLiteral("OK");
    QTest::newRow("inner blanks stay") << QStringLiteral(" 温度  (℃) ") << QStringLiteral("温度  (℃)");
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_TextOper::trimText()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TTextOper::TrimText(text), trimmed);
}

void tst_TextOper::countText_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("en 0") << 1 << 0 << QStringLiteral("0 records read");
    QTest::newRow("en 1") << 1 << 1 << QStringLiteral("1 record read");
    QTest::newRow("en 2") << 1 << 2 << QStringLiteral("2 records read");
    QTest::newRow("en 21") << 1 << 21 << QStringLiteral("21 records read");
    QTest::newRow("zh 1") << 0 << 1 << QStringLiteral("已读取 1 条记录");
    QTest::newRow("zh 10") << 0 << 10 << QStringLiteral("已读取 10 条记录");
    QTest::newRow("tw 1") << 2 << 1 << QStringLiteral("已讀取 1 筆記錄");
}

void tst_TextOper::countText()
{
    QFETCH(int, language);
    QFETCH(int, count);
    QFETCH(QString, text);
    TTextOper oper;
    oper.SetLanguage(language);
    // GetCountText takes the singular text number, then the plural one, then the count. English
    // uses the singular only for 1, so 0, 2 and 21 take the plural.
    QCOMPARE(oper.GetCountText(TextId::RecordsProgressOne, TextId::RecordsProgress, count), text);
}

QTEST_GUILESS_MAIN(tst_TextOper)
#include "tst_TextOper.moc"
