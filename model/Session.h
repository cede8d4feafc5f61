#pragma once
// TSession: the state of one run of the window program. Program.cpp creates
// it and hands it to the window, which hands it to the polling thread and the
// pages. It holds the folders, the settings of BMS.ini, the pack selection,
// the password and its unlock flag, the program's identity, the port number
// and the two shared objects, the device model and the parameter catalogue.
//
// Values that the polling thread and the window thread both touch are atomic.
// Everything else is the window thread's.

#include "core/UPSDef.h"
#include "model/MainTab.h"
#include "model/Settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class TDevInfo;
class TParameterInfo;

// A problem met while starting that the user must hear of once: its text
// number, the default text and the arguments of its %1, %2, ... or a text
// appended after it.
struct RStartNotice
{
    quint16 Text = 0;
    const char *Default = "";
    QStringList Args;
    QString After;
};

class TSession
{
public:
    TSession();
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    QString AppPath;                        // program folder (or the user's data folder), with a trailing '/'
    QString DataPath;                       // AppPath + "Data"
    QString ParameterPath;                  // AppPath + "Parameter"
    std::atomic<quint8> TextKind{0};        // 0 simplified Chinese, 1 English, 2 traditional Chinese
    std::atomic<quint8> PackCount{1};       // packs on the bus, 1..MaxPacks; "Auto" polls packs 1..PackCount
    std::atomic<quint8> PackRead{1};        // pack address chosen in the pack list; 255 = "Auto"
    std::atomic<quint8> SelectedPack{0};    // 1..MaxPacks; 0 = all
    std::atomic<quint8> SelectedAddress{0}; // 255 = "Auto"
    // The port every exchange of DevInfo uses: 1..16 a serial port, 17..32 a
    // device server's address. Written by the window thread, read afresh by
    // each exchange of the polling thread and the page commands.
    std::atomic<quint8> Port{1};
    QString Password;
    std::atomic<bool> Unlocked{false};
    std::atomic<EMainTab> ActivePage{EMainTab::LiveMonitor}; // main tab shown; polling pauses from FirstOnDemandPage on
    std::atomic<bool> NeedDeviceInfo{true};
    // The user opened the port (its button reads "close"): the polling thread
    // keeps it open and opens it again after a loss, so a page that finds it
    // closed says that it was lost, not that it is not open.
    std::atomic<bool> PortKeptOpen{false};
    RSoftInfo SoftInfo;

    // Created by Start, freed by Finish. DevInfo's exchanges use Port.
    std::unique_ptr<TParameterInfo> ParameterInfo;
    std::unique_ptr<TDevInfo> DevInfo;

    // Chooses the folders, reads the settings and the password, and creates
    // the parameter catalogue and the device model. Problems the user must
    // hear of are kept for TakeStartNotices.
    void Start();
    // Frees DevInfo, then ParameterInfo.
    void Finish();
    // The program's title and version, and the texts of its about lines in
    // the current language.
    void MakeSoftInfo();

    // Problems met while starting, each once, in the current language.
    QStringList TakeStartNotices();

    // ---- BMS.ini ----
    QString SettingsFile() const; // AppPath + "BMS.ini"
    void ReadSettings();
    void WriteTextKind() const;
    void WritePackCount() const;
    void WritePackRead() const;
    void WritePort() const;

private:
    // The settings as the session holds them now, for saving one key.
    RSettings CurrentSettings() const;

    QList<RStartNotice> StartNotices;
};

constexpr const char *DefaultPassword = "QT741852";

// The stored password, or the default when none is stored or the store is
// damaged (`damaged` then tells which).
QString ReadPassword(bool *damaged = nullptr);
// Bytes a password may have: the store keeps 20 (a Chinese character takes 3).
constexpr int PasswordStoreBytes = 20;
// True when the text fits the store as it is; false (and nothing saved) when
// it is longer, so a saved password is always the one typed.
bool PasswordFits(const QString &text);
// Saves the password; false when it does not fit or the store failed.
bool SavePassword(const QString &text);

// ---- the settings folder ----
// The folder that holds BMS.ini, Data and Parameter: VELMORA_HOME when set,
// else the program's folder, or the user's data folder for an installed
// program (IsInstalledProgramFolder). When that folder cannot hold them (it
// cannot be created, read or written, nor its Data and Parameter folders, nor
// BMS.ini) the user's data folder is used instead; the user hears of it (a
// notice added to `notices`, naming the folder and the system's reason),
// except for a plain read-only program folder without settings of its own,
// the usual place of an installed program.
QString ChooseAppPath(QList<RStartNotice> *notices = nullptr);
// Why `folder` cannot hold the settings, logs and parameter files (the
// system's message), or an empty text when it can. Creates the folder and its
// Data and Parameter folders when missing.
QString FolderProblem(const QString &folder);
bool IsInstalledProgramFolder(const QString &folder);
