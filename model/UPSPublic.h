#pragma once
// Process-wide state: folders, the settings of BMS.ini, the pack selection,
// the password and its unlock flag, the program's identity, and the four
// process-wide objects, created by InitGlobals and freed by FreeGlobals.
//
// Values that the polling thread and the window thread both touch are atomic.

#include "core/PortNumber.h"
#include "core/UPSDef.h"
#include "model/MainTab.h"
#include "model/Settings.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class TTextOper;
class TDevInfo;
class TParameterInfo;

extern QString AppPath;                     // program folder (or the user's data folder), with a trailing '/'
extern QString DataPath;                    // AppPath + "Data"
extern QString ParameterPath;               // AppPath + "Parameter"
extern std::atomic<quint8> TextKind;        // 0 simplified Chinese, 1 English, 2 traditional Chinese
extern std::atomic<quint8> PackCount;       // packs on the bus, 1..MaxPacks; "Auto" polls packs 1..PackCount
extern std::atomic<quint8> PackRead;        // pack address chosen in the pack list; 255 = "Auto"
extern std::atomic<quint8> SelectedPack;    // 1..MaxPacks; 0 = all
extern std::atomic<quint8> SelectedAddress; // 255 = "Auto"
extern QString Password;
extern std::atomic<bool> Unlocked;
extern std::atomic<EMainTab> ActivePage; // main tab shown; polling pauses from FirstOnDemandPage on
extern std::atomic<bool> NeedDeviceInfo;
// The user opened the port (its button reads "close"): the polling thread
// keeps it open and opens it again after a loss, so a page that finds it
// closed says that it was lost, not that it is not open.
extern std::atomic<bool> PortKeptOpen;
extern RSoftInfo SoftInfo;

extern std::unique_ptr<TTextOper> TextOper;
extern std::unique_ptr<TDevInfo> DevInfo;
extern std::unique_ptr<TParameterInfo> ParameterInfo;

constexpr const char *DefaultPassword = "QT741852";

// Reads the settings and creates the process-wide objects.
void InitGlobals();
// Frees DevInfo, ParameterInfo and TextOper, in this order.
void FreeGlobals();
void MakeSoftInfo();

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

// Problems met while starting that the user must hear of once: a damaged
// password store, a settings folder that cannot be used. InitGlobals records
// them; the window takes them after its texts are in place and shows each.
// Texts are made in the current language when taken.
QStringList TakeStartNotices();

// Waits ms milliseconds. On the window thread it keeps processing window
// events meanwhile; on another thread it just lets the time pass.
void Delay(int ms);

QString DeviceTimeText(const RDeviceTime &time);

// ---- BMS.ini ----
// The folder that holds BMS.ini, Data and Parameter: VELMORA_HOME when set,
// else the program's folder, or the user's data folder for an installed
// program (IsInstalledProgramFolder). When that folder cannot hold them (it cannot be
// created, read or written, nor its Data and Parameter folders, nor BMS.ini)
// the user's data folder is used instead; the user hears of it (a start
// notice naming the folder and the system's reason), except for a plain
// read-only program folder without settings of its own, the usual place of
// an installed program.
QString ChooseAppPath();
// Why `folder` cannot hold the settings, logs and parameter files (the
// system's message), or an empty text when it can. Creates the folder and its
// Data and Parameter folders when missing.
QString FolderProblem(const QString &folder);
bool IsInstalledProgramFolder(const QString &folder);
QString SettingsFile(); // AppPath + "BMS.ini"
void ReadSettings();
void WriteTextKind();
void WritePackCount();
void WritePackRead();
void WritePort();

// The cell spread limit of the cell overview, mV, 0..MaxSpreadLimit (see
// model/Settings.h); 0 (the default) gives no warning. Read and written only
// by the overview.
int ReadSpreadLimit();
void WriteSpreadLimit(int mv);
