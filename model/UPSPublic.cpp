/*
 * Defines the process-wide state and the functions that set it up. InitGlobals picks the folder,
 * creates Data and Parameter, resets the shared values, reads BMS.ini, loads the password and
 * creates the process-wide objects. It must run first, because SettingsFile and every Write
 * function build on AppPath. Each value read from BMS.ini passes a Clamp function, so a damaged
 * file still gives usable settings, and each Write call opens the file anew to save one key.
 */
#include "model/UPSPublic.h"

#include "model/DevInfo.h"
#include "model/ParameterInfo.h"
#include "model/StateInfo.h"
#include "model/TextOper.h"
#include "model/UPSInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <array>
#include <cstring>

QString AppPath;
QString DataPath;
QString ParameterPath;
std::atomic<quint8> TextKind{0};
std::atomic<quint8> PackCount{1};
std::atomic<quint8> PackRead{1};
std::atomic<quint8> SelectedPack{0};
std::atomic<quint8> SelectedAddress{0};
QString Password;
std::atomic<bool> Unlocked{false};
std::atomic<quint8> ActivePage{0};
std::atomic<bool> NeedDeviceInfo{true};
RSoftInfo SoftInfo;

std::unique_ptr<TTextOper> TextOper;
std::unique_ptr<TDevInfo> DevInfo;
std::unique_ptr<TParameterInfo> ParameterInfo;
std::unique_ptr<TStateInfo> StateInfo;

namespace {

const QString Section = QStringLiteral("BMS/");

// A key's value as a whole number; a missing key or one that is not a whole
// number reads as the default "1".
qint64 readNumber(QSettings &ini, const char *key)
{
    bool ok = false;
    // Trims before converting, so " 2 " reads as 2, while "x" or an empty value reads as 1.
    const qint64 value = ini.value(Section + QLatin1String(key), QStringLiteral("1")).toString().trimmed().toLongLong(&ok);
    return ok ? value : 1;
}

void writeNumber(const char *key, int value)
{
    QSettings ini(SettingsFile(), QSettings::IniFormat);
    ini.setValue(Section + QLatin1String(key), QString::number(value));
    ini.sync();
}

bool folderWritable(const QString &folder)
{
    // Creates the folder first, so a missing folder that can be created counts as writable.
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

quint8 ClampTextKind(qint64 value)
{
    return value >= 0 && value <= 2 ? quint8(value) : 0;
}

quint8 ClampPackCount(qint64 value)
{
    // Only the low byte counts: 258 gives 2, 256 gives 0 and thus 1, and 7 gives 2.
    const quint8 low = quint8(value & 0xFF);
    return low == 0 ? 1 : std::min<quint8>(low, 2);
}

quint8 ClampPackRead(qint64 value, quint8 packCount)
{
    const quint8 low = quint8(value & 0xFF);
    if (low == 0)
        return 1;
    // The Auto address is kept whatever the pack count; another address above the count falls back
    // to 1, so 3 with two packs gives 1.
    if (low != AutoAddress && low > packCount)
        return 1;
    return low;
}

quint8 ClampPort(qint64 value)
{
    const quint8 low = quint8(value & 0xFF);
    // Only the low byte counts here too, capped at 16: 300 has low byte 44 and gives 16.
    return low == 0 ? 1 : std::min<quint8>(low, 16);
}

bool IsInstalledProgramFolder(const QString &folder)
{
    // An installed program sits in a bin folder (/usr/bin, /usr/local/bin,
    // ~/.local/bin, a package unpacked elsewhere); a folder under /usr is the
    // system's even when root may write it. A build tree or a copied folder is
    // neither, and keeps its files beside the program.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    return QFileInfo(path).fileName() == QLatin1String("bin") || path == QLatin1String("/usr")
           || path.startsWith(QLatin1String("/usr/"));
}

QString ChooseAppPath()
{
    // VELMORA_HOME wins and is created if missing, with no check that it can be written.
    const QString home = qEnvironmentVariable("VELMORA_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return QDir(home).absolutePath() + QLatin1Char('/');
    }
    // Without an application object, the working folder stands in for the program's folder.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                          : QDir::currentPath();
    if (!IsInstalledProgramFolder(program) && folderWritable(program))
        return QDir(program).absolutePath() + QLatin1Char('/');
    // An installed program cannot write beside itself: use the user's data folder.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QStringLiteral("/velmora");
    QDir().mkpath(user);
    return user + QLatin1Char('/');
}

QString SettingsFile()
{
    return AppPath + QStringLiteral("BMS.ini");
}

void ReadSettings()
{
    QSettings ini(SettingsFile(), QSettings::IniFormat);
    TextKind = ClampTextKind(readNumber(ini, "TextKind"));
    PackCount = ClampPackCount(readNumber(ini, "PackCount"));
    PackRead = ClampPackRead(readNumber(ini, "PackRead"), PackCount);
    Port = ClampPort(readNumber(ini, "Port"));
}

void WriteTextKind() { writeNumber("TextKind", TextKind); }
void WritePackCount() { writeNumber("PackCount", PackCount); }
void WritePackRead() { writeNumber("PackRead", PackRead); }
void WritePort() { writeNumber("Port", Port); }

void InitGlobals()
{
    AppPath = ChooseAppPath();
    DataPath = AppPath + QStringLiteral("Data");
    ParameterPath = AppPath + QStringLiteral("Parameter");
    QDir().mkpath(DataPath);
    QDir().mkpath(ParameterPath);

    // ReadSettings below overwrites TextKind and Port even when BMS.ini lacks them, because a
    // missing key reads as 1; SelectedPack and SelectedAddress stay 0.
    TextKind = 0;
    SelectedPack = 0;
    SelectedAddress = 0;
    Port = 1;
    ReadSettings();

    Password = TTextOper::TrimText(ReadPassword());
    Unlocked = false;
    ActivePage = 0;
    NeedDeviceInfo = true;

    TextOper = std::make_unique<TTextOper>();
    DevInfo = std::make_unique<TDevInfo>();
    DevInfo->Init();
    ParameterInfo = std::make_unique<TParameterInfo>();
    StateInfo = std::make_unique<TStateInfo>();
}

void FreeGlobals()
{
    DevInfo.reset();
    ParameterInfo.reset();
    StateInfo.reset();
    TextOper.reset();
}

void MakeSoftInfo()
{
    SoftInfo.Title = QStringLiteral("VELMORA (%1 x %2) ").arg(MaxCells).arg(MaxTemperatures);
    SoftInfo.Version = QStringLiteral("V3.81 2022-11-10");
    // A local TTextOper supplies the three texts, so this does not rely on the process-wide
    // TextOper.
    const TTextOper texts;
    SoftInfo.Text515 = texts.GetText(515);
    SoftInfo.Text516 = texts.GetText(516);
    SoftInfo.Text517 = texts.GetText(517);
}

QString ReadPassword()
{
    std::array<char, 21> buffer{};
    // Any status other than 0 (no password, a store that fails or one that is damaged) gives the
    // default password.
    if (VCI_ReadPwd(buffer.data()) != 0)
        return QString::fromLatin1(DefaultPassword);
    // Forces a terminating zero so that fromUtf8 stops inside the buffer whatever the store wrote.
    buffer.back() = 0;
    return QString::fromUtf8(buffer.data());
}

void SavePassword(const QString &text)
{
    // The buffer is zero-filled, so a shorter text is followed by zero bytes: a 6-byte password
    // leaves 14 zeros, which end it for the store.
    std::array<char, 20> buffer{};
    const QByteArray bytes = text.toUtf8();
    std::memcpy(buffer.data(), bytes.constData(), std::min<size_t>(bytes.size(), buffer.size()));
    // The store takes the text up to the first zero byte, all 20 bytes when there is none.
    VCI_SavePwd(buffer.data(), int(buffer.size()));
}

void Delay(int ms)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Only the application's own thread runs the nested event loop; any other thread, or a process
    // with no application, sleeps instead.
    const bool windowThread = app && QThread::currentThread() == app->thread();
    if (!windowThread) {
        QThread::msleep(ulong(std::max(ms, 0)));
        return;
    }
    // Pending events are handled even when ms is 0 or less, so Delay(0) on the window thread just
    // flushes them.
    QCoreApplication::processEvents();
    if (ms <= 0)
        return;
    // Window events, including other handlers, run while the loop waits for the timer to quit it.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString DeviceTimeText(const RDeviceTime &time)
{
    // Each field is zero-padded: month 3 and minute 7 give "03" and "07", and the year is padded
    // to four digits.
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(time.Year, 4, 10, QLatin1Char('0'))
        .arg(time.Month, 2, 10, QLatin1Char('0'))
        .arg(time.Day, 2, 10, QLatin1Char('0'))
        .arg(time.Hour, 2, 10, QLatin1Char('0'))
        .arg(time.Minute, 2, 10, QLatin1Char('0'))
        .arg(time.Second, 2, 10, QLatin1Char('0'));
}
