/*
 * Decides which folder holds the settings file and the Data and Parameter folders. It then fills
 * the session from that settings file and the password store, and builds the parameter catalogue
 * and the device model that the rest of the program shares. ChooseAppPath tests candidate folders
 * through FolderProblem, which calls writeProblem for each folder. Problems found during start-up
 * are queued in StartNotices and turned into texts once by TakeStartNotices. Start must run before
 * any Write* call or SettingsFile, since both depend on AppPath.
 */
#include "model/Session.h"

#include "model/DevInfo.h"
#include "core/ParameterInfo.h"
#include "model/Settings.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/SerialPorts.h"
#include "platform/PasswordStore.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Why a file cannot be created in `folder`; empty when it can.
QString writeProblem(const QString &folder)
{
    // The folder is created first, so a missing folder is judged by whether a file can be made in
    // it; the open error then carries the system's reason.
    QDir().mkpath(folder);
    QFile probe(QDir(folder).filePath(QStringLiteral(".velmora-write-test")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), probe.errorString());
    probe.close();
    // The probe file is removed so the test leaves nothing behind.
    probe.remove();
    return {};
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmora");
}

// absolutePath resolves a relative folder against the current directory, and the trailing slash
// lets callers append file and folder names directly.
QString withSlash(const QString &folder) { return QDir(folder).absolutePath() + QLatin1Char('/'); }

} // namespace

QString FolderProblem(const QString &folder)
{
    // The empty entry stands for the folder itself, tested before Data and Parameter; the first
    // problem found is returned.
    for (const QString &sub : {QString(), QStringLiteral("Data"), QStringLiteral("Parameter")}) {
        const QString path = sub.isEmpty() ? folder : QDir(folder).filePath(sub);
        if (QString problem = writeProblem(path); !problem.isEmpty())
            return problem;
        const QFileInfo info(path);
        // A folder that can be written but not read is reported with the system's
        // permission-denied text.
        if (!info.isReadable())
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                QString::fromLocal8Bit(std::strerror(EACCES)));
    }
    // BMS.ini is only checked when it exists; a missing file is not a problem here.
    QFile settings(QDir(folder).filePath(QStringLiteral("BMS.ini")));
    if (settings.exists()) {
        if (const QString reason = RegularFile::Open(settings, QIODevice::ReadWrite); !reason.isEmpty())
            return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(settings.fileName()), reason);
    }
    return {};
}

bool IsInstalledProgramFolder(const QString &folder)
{
    // An installed program sits in a bin folder (/usr/bin, /usr/local/bin,
    // ~/.local/bin, a package unpacked elsewhere); a folder under /usr is the
    // system's even when root may write it. A build tree or a copied folder is
    // neither, and keeps its files beside the program.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // For example, /opt/app/bin and /usr/share/app count as installed, while /home/u/build does
    // not.
    return QFileInfo(path).fileName() == QLatin1String("bin") || path == QLatin1String("/usr")
        || path.startsWith(QLatin1String("/usr/"));
}

QString ChooseAppPath(QList<RStartNotice> *notices)
{
    const QString home = qEnvironmentVariable("VELMORA_HOME");
    // Without an application object the current directory stands in for the program folder.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString chosen = home.isEmpty() ? program : home;
    // An installed program keeps its files in the user's data folder.
    const bool installed = home.isEmpty() && IsInstalledProgramFolder(program);
    const QString problem = installed ? QString() : FolderProblem(chosen);
    if (!installed && problem.isEmpty())
        return withSlash(chosen);
    // Use the user's data folder, and say so unless this is just an installed
    // program (or a read-only program folder without settings of its own).
    const QString user = userDataFolder();
    const QString userProblem = FolderProblem(user);
    // For example, with the variable unset and a read-only program folder that has no BMS.ini of
    // its own, quiet is true and the switch goes unreported.
    const bool quiet =
        home.isEmpty() && (installed || !QFileInfo::exists(QDir(program).filePath(QStringLiteral("BMS.ini"))));
    // A problem in the user's folder is always reported, even when the switch itself would be
    // quiet.
    if (!quiet || !userProblem.isEmpty()) {
        QString instead = QDir::toNativeSeparators(user);
        if (!userProblem.isEmpty())
            instead += QStringLiteral(" (%1)").arg(userProblem);
        if (notices)
            notices->append(
                {TextId::SettingsFolderUnusable,
                 "设置文件夹 %1 无法使用（%2）。设置、日志和参数文件改存到 %3",
                 {QDir::toNativeSeparators(installed ? user : chosen), installed ? userProblem : problem, instead},
                 {}});
    }
    // The user's folder is returned even when it has problems, because there is no further
    // fallback.
    return withSlash(user);
}

TSession::TSession() = default;

// Finish runs here so that the device model is freed before the catalogue it was built from.
TSession::~TSession() { Finish(); }

QString TSession::SettingsFile() const { return AppPath + QStringLiteral("BMS.ini"); }

// Read returns normalised values, so each value fits its quint8 field; SpreadLimit is not kept in
// the session.
void TSession::ReadSettings()
{
    const RSettings settings = RSettings::Read(SettingsFile());
    TextKind = quint8(settings.TextKind);
    PackCount = quint8(settings.PackCount);
    PackRead = quint8(settings.PackRead);
    Port = quint8(settings.Port);
}

// SpreadLimit stays at its default here, but each writer saves only its own key, so that default
// never reaches the file.
RSettings TSession::CurrentSettings() const
{
    RSettings settings;
    settings.TextKind = TextKind;
    settings.PackCount = PackCount;
    settings.PackRead = PackRead;
    settings.Port = Port;
    return settings;
}

void TSession::WriteTextKind() const { CurrentSettings().Save(SettingsFile(), RSettings::EKey::TextKind); }
void TSession::WritePackCount() const { CurrentSettings().Save(SettingsFile(), RSettings::EKey::PackCount); }
void TSession::WritePackRead() const { CurrentSettings().Save(SettingsFile(), RSettings::EKey::PackRead); }
void TSession::WritePort() const { CurrentSettings().Save(SettingsFile(), RSettings::EKey::Port); }

void TSession::Start()
{
    // AppPath is set first because DataPath, ParameterPath and SettingsFile are all built from it.
    AppPath = ChooseAppPath(&StartNotices);
    DataPath = AppPath + QStringLiteral("Data");
    ParameterPath = AppPath + QStringLiteral("Parameter");
    QDir().mkpath(DataPath);
    QDir().mkpath(ParameterPath);

    // These defaults stand until ReadSettings replaces TextKind and Port; SelectedPack and
    // SelectedAddress are not stored in the file and stay 0.
    TextKind = 0;
    SelectedPack = 0;
    SelectedAddress = 0;
    Port = 1;
    ReadSettings();

    bool damaged = false;
    // A damaged store still yields the default password; the notice appends the store's path
    // through After.
    Password = TTextOper::TrimText(ReadPassword(&damaged));
    if (damaged)
        StartNotices.append({TextId::PasswordStoreDamaged,
                             "密码文件已损坏，在保存新密码之前使用默认密码：",
                             {},
                             QStringLiteral(" ") + QDir::toNativeSeparators(PasswordStore::FilePath())});
    Unlocked = false;
    ActivePage = EMainTab::LiveMonitor;
    NeedDeviceInfo = true;
    PortKeptOpen = false;

    // The one parameter catalogue: the model takes its fresh sets from it.
    ParameterInfo = std::make_unique<TParameterInfo>();
    DevInfo = std::make_unique<TDevInfo>();
    DevInfo->Init(*ParameterInfo);
    DevInfo->DevOper->UsePortNumber(Port);
}

void TSession::Finish()
{
    DevInfo.reset();
    ParameterInfo.reset();
}

void TSession::MakeSoftInfo()
{
    SoftInfo.Title = QStringLiteral("VELMORA (%1 x %2) ").arg(MaxCells).arg(MaxTemperatures);
    SoftInfo.Version = QStringLiteral("V3.81 2022-11-10");
    const TTextOper texts;
    SoftInfo.Text515 = texts.GetText(515);
    SoftInfo.Text516 = texts.GetText(516);
    SoftInfo.Text517 = texts.GetText(517);
}

QString ReadPassword(bool *damaged)
{
    // The buffer holds the 20 store bytes plus one zero byte, and starts zero-filled.
    std::array<char, 21> buffer{};
    const qint32 status = VCI_ReadPwd(buffer.data());
    if (damaged)
        *damaged = status == VciStatus::StoreDamaged;
    if (status != VciStatus::Ok)
        return QString::fromLatin1(DefaultPassword);
    // The last byte is forced to zero so that fromUtf8 stops inside the buffer even when the store
    // filled all of it.
    buffer.back() = 0;
    return QString::fromUtf8(buffer.data());
}

// The limit counts UTF-8 bytes: six Chinese characters take 18 bytes and fit, while seven take 21
// and do not.
bool PasswordFits(const QString &text) { return text.toUtf8().size() <= PasswordStoreBytes; }

bool SavePassword(const QString &text)
{
    if (!PasswordFits(text))
        return false;
    // The zero-filled buffer ends a text shorter than 20 bytes at its first zero byte.
    std::array<char, PasswordStoreBytes> buffer{};
    const QByteArray bytes = text.toUtf8();
    std::memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
    // The store takes the text up to the first zero byte, all 20 bytes when there is none.
    return VCI_SavePwd(buffer.data(), int(buffer.size())) == VciStatus::Ok;
}

QStringList TSession::TakeStartNotices()
{
    const TTextOper texts;
    QStringList notices;
    for (const RStartNotice &n : std::as_const(StartNotices)) {
        // A notice whose number has no text in the current language falls back to its built-in
        // default.
        QString text = texts.GetTextOr(n.Text, QString::fromUtf8(n.Default));
        // Each arg call fills the lowest-numbered marker still left, so Args fill %1, %2, %3 in
        // order.
        for (const QString &arg : n.Args)
            text = text.arg(arg);
        // After is appended once the arguments are filled in, so markers inside it are never
        // replaced.
        notices << text + n.After;
    }
    // The queue is emptied so that each notice is returned only once.
    StartNotices.clear();
    return notices;
}
