// The session: BMS.ini with its clamps, folders, password, identity texts,
// start notices; and the waiting routine.

#include "model/DevInfo.h"
#include "model/Settings.h"
#include "model/Session.h"
#include "model/Delay.h"
#include "model/DeviceTimeText.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// One TSession serves every slot: each test calls Start itself, and cleanup calls Finish and
// deletes BMS.ini so the next Start finds no file. The temporary folders exist from construction
// until the test object is destroyed.
class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void settingsClamps_data();
    void settingsClamps();
    void missingFileReadsOnes();
    void writersWriteOneKeyEach();
    void settingsLoadThenNormalize();
    void startUpCreatesFoldersAndObjects();
    void passwordDefaultAndRoundTrip();
    void passwordLongerThanTheStoreIsRefused();
    void damagedPasswordStoreIsToldAndDefaultApplies();
    void unusableSettingsFolder_data();
    void unusableSettingsFolder();
    void identity();
    void installedProgramFolders_data();
    void installedProgramFolders();
    void deviceTimeText();
    void delayZeroProcessesPendingEvents();

private:
    void writeIni(const QMap<QString, QString> &keys);
    QTemporaryDir home;
    QTemporaryDir config;
    TSession session;
};

void tst_Session::initTestCase()
{
    // Both variables must be set before the first Start: VELMORA_HOME gives the session its
    // folder, and XDG_CONFIG_HOME holds the password store, which the damaged-store test expects
    // under velmora/password.
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void tst_Session::cleanup()
{
    // Finish comes before the file is removed, so the next test's Start reads a missing BMS.ini
    // and gets the defaults.
    session.Finish();
    QFile::remove(home.filePath("BMS.ini"));
}

void tst_Session::writeIni(const QMap<QString, QString> &keys)
{
    // Keys go under the BMS group. QSettings writes the file when this object is destroyed at the
    // end of the function, so the file is on disk before the caller's Start.
    QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        ini.setValue("BMS/" + it.key(), it.value());
}

void tst_Session::settingsClamps_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    // The expected values show the clamps: PackCount stays within 1 to 16 and Port within 1 to 32.
    // Text and fractions read as 1, and TextKind 7 reads as 0. PackCount 257 and 258 expect 256
    // less, so 258 gives 2.
    QTest::newRow("PackCount 0") << "PackCount"
                                 << "0" << 1;
    QTest::newRow("PackCount 2") << "PackCount"
                                 << "2" << 2;
    QTest::newRow("PackCount 5") << "PackCount"
                                 << "5" << 5;
    QTest::newRow("PackCount 16") << "PackCount"
                                  << "16" << 16;
    QTest::newRow("PackCount 17") << "PackCount"
                                  << "17" << 16;
    QTest::newRow("PackCount 255") << "PackCount"
                                   << "255" << 16;
    QTest::newRow("PackCount 258") << "PackCount"
                                   << "258" << 2;
    QTest::newRow("PackCount 257") << "PackCount"
                                   << "257" << 1;
    QTest::newRow("PackCount text") << "PackCount"
                                    << "two" << 1;
    QTest::newRow("Port 0") << "Port"
                            << "0" << 1;
    QTest::newRow("Port 20, a device server's") << "Port"
                                                << "20" << 20;
    QTest::newRow("Port 40") << "Port"
                             << "40" << 32;
    QTest::newRow("Port 7") << "Port"
                            << "7" << 7;
    QTest::newRow("Port fraction") << "Port"
                                   << "3.5" << 1;
    QTest::newRow("TextKind 7") << "TextKind"
                                << "7" << 0;
    QTest::newRow("TextKind 2") << "TextKind"
                                << "2" << 2;
    QTest::newRow("TextKind empty") << "TextKind"
                                    << "" << 1;
}

void tst_Session::settingsClamps()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, expected);
    writeIni({{key, value}});
    session.Start();
    // The three settings are atomics, so each is read with load(); any key other than PackCount or
    // Port selects TextKind.
    const int read = key == "PackCount" ? session.PackCount.load()
        : key == "Port"                 ? session.Port.load()
                                        : session.TextKind.load();
    QCOMPARE(read, expected);
}

void tst_Session::missingFileReadsOnes()
{
    // With no BMS.ini, all four values come back as 1.
    session.Start();
    QCOMPARE(session.TextKind.load(), quint8(1));
    QCOMPARE(session.PackCount.load(), quint8(1));
    QCOMPARE(session.PackRead.load(), quint8(1));
    QCOMPARE(session.Port.load(), quint8(1));

    // PackRead depends on the PackCount just read; 255 always stays.
    session.Finish();
    writeIni({{"PackCount", "1"}, {"PackRead", "2"}});
    session.Start();
    // PackRead 2 is larger than PackCount 1, so it falls back to 1.
    QCOMPARE(session.PackRead.load(), quint8(1));
    session.Finish();
    writeIni({{"PackCount", "1"}, {"PackRead", "255"}});
    session.Start();
    QCOMPARE(session.PackRead.load(), quint8(255));
    session.Finish();
    writeIni({{"PackCount", "2"}, {"PackRead", "2"}});
    session.Start();
    QCOMPARE(session.PackRead.load(), quint8(2));
    // A rack: pack 12 stays chosen with 16 packs, not with 8.
    session.Finish();
    writeIni({{"PackCount", "16"}, {"PackRead", "12"}});
    session.Start();
    QCOMPARE(session.PackRead.load(), quint8(12));
    session.Finish();
    writeIni({{"PackCount", "8"}, {"PackRead", "12"}});
    session.Start();
    QCOMPARE(session.PackRead.load(), quint8(1));
}

void tst_Session::writersWriteOneKeyEach()
{
    // Each Write call must store only its own key. After WritePackCount, Port must still be absent
    // from the file.
    session.Start();
    session.PackCount = 2;
    session.WritePackCount();
    {
        // The braces close this reader before the later writes, so the reader at 326 opens the
        // file again after all four writes.
        QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("BMS/PackCount").toString(), QString("2"));
        QVERIFY(!ini.contains("BMS/Port"));
    }
    session.Port = 9;
    session.WritePort();
    session.TextKind = 0;
    session.WriteTextKind();
    session.PackRead = 255;
    session.WritePackRead();
    QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value("BMS/Port").toString(), QString("9"));
    QCOMPARE(ini.value("BMS/TextKind").toString(), QString("0"));
    QCOMPARE(ini.value("BMS/PackRead").toString(), QString("255"));
    QCOMPARE(ini.value("BMS/PackCount").toString(), QString("2"));
}

void tst_Session::settingsLoadThenNormalize()
{
    // Load keeps what the file says; Normalize brings it into range, PackRead
    // against the PackCount it has just clamped.
    writeIni({{"TextKind", "9"}, {"PackCount", "40"}, {"PackRead", "20"}, {"Port", "0"}, {"CellSpreadLimit", "9000"}});
    // Load keeps the raw file values in qint64 fields, so 40 and 9000 come back unclamped.
    RSettings settings = RSettings::Load(home.filePath("BMS.ini"));
    QCOMPARE(settings.TextKind, qint64(9));
    QCOMPARE(settings.PackCount, qint64(40));
    QCOMPARE(settings.SpreadLimit, qint64(9000));
    // After Normalize, TextKind 9 becomes 0 and PackCount 40 becomes 16. PackRead 20 exceeds that
    // 16 and becomes 1, Port 0 becomes 1, and 9000 drops to MaxSpreadLimit.
    settings.Normalize();
    QCOMPARE(settings.TextKind, qint64(0));
    QCOMPARE(settings.PackCount, qint64(16));
    QCOMPARE(settings.PackRead, qint64(1));
    QCOMPARE(settings.Port, qint64(1));
    QCOMPARE(settings.SpreadLimit, qint64(MaxSpreadLimit));

    // A missing limit is no limit; a negative one is none either.
    QFile::remove(home.filePath("BMS.ini"));
    // Unlike Load above, Read is used here, and -5 from the file comes back as 0.
    QCOMPARE(RSettings::Read(home.filePath("BMS.ini")).SpreadLimit, qint64(0));
    writeIni({{"CellSpreadLimit", "-5"}, {"Port", "12"}});
    settings = RSettings::Read(home.filePath("BMS.ini"));
    QCOMPARE(settings.SpreadLimit, qint64(0));

    // Saving one key leaves the others as the file has them.
    settings.SpreadLimit = 35;
    settings.Port = 3;
    // Only CellSpreadLimit is written. Port 3 stays in memory, so the file keeps 12, and TextKind,
    // which was never written, stays absent.
    settings.Save(home.filePath("BMS.ini"), RSettings::EKey::SpreadLimit);
    const QSettings ini(home.filePath("BMS.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value("BMS/CellSpreadLimit").toString(), QString("35"));
    QCOMPARE(ini.value("BMS/Port").toString(), QString("12"));
    QVERIFY(!ini.contains("BMS/TextKind"));
}

void tst_Session::startUpCreatesFoldersAndObjects()
{
    // AppPath is the absolute VELMORA_HOME folder with a trailing slash. DataPath joins "Data" to
    // it with no trailing slash.
    session.Start();
    QCOMPARE(session.AppPath, QDir(home.path()).absolutePath() + "/");
    QVERIFY(QFileInfo(session.DataPath).isDir());
    QVERIFY(QFileInfo(session.ParameterPath).isDir());
    QCOMPARE(session.DataPath, session.AppPath + "Data");
    QVERIFY(session.DevInfo && session.ParameterInfo);
    QVERIFY(session.DevInfo->DevOper);
    // Every exchange of the model goes to the session's port.
    session.Port = 16;
    QCOMPARE(session.DevInfo->DevOper->PortNumber(), quint8(16));
    QCOMPARE(session.DevInfo->GetParameters(2).PackNo, quint8(2));
    QVERIFY(session.NeedDeviceInfo);
    QVERIFY(!session.Unlocked);
    QCOMPARE(session.SelectedPack.load(), quint8(0));
    // Finish releases both objects, which is why each test may call Start again.
    session.Finish();
    QVERIFY(!session.DevInfo && !session.ParameterInfo);
}

void tst_Session::passwordDefaultAndRoundTrip()
{
    session.Start();
    // With no saved password, the session uses this default.
    QCOMPARE(session.Password, QString("QT741852"));
    // ReadPassword returns the blanks as saved. The session's Password after the next Start is
    // trimmed to "secret7".
    SavePassword("  secret7 ");
    QCOMPARE(ReadPassword(), QString("  secret7 "));
    session.Finish();
    session.Start();
    QCOMPARE(session.Password, QString("secret7"));
    SavePassword("abcdefghijklmnopqrst"); // 20 characters, all kept
    QCOMPARE(ReadPassword(), QString("abcdefghijklmnopqrst"));
}

void tst_Session::passwordLongerThanTheStoreIsRefused()
{
    session.Start();
    // The store takes 20 bytes of UTF-8. Each of these Chinese characters takes 3 bytes in UTF-8,
    // so six of them plus two ASCII letters is exactly 20.
    QVERIFY(SavePassword(QStringLiteral("密码密码密码ab"))); // 18 + 2 = 20 bytes
    QCOMPARE(ReadPassword(), QStringLiteral("密码密码密码ab"));
    // Seven Chinese characters are 21 bytes: refused, nothing cut and stored.
    QVERIFY(!PasswordFits(QStringLiteral("密码密码密码密")));
    // SavePassword returns false, and the earlier password stays in the store.
    QVERIFY(!SavePassword(QStringLiteral("密码密码密码密")));
    QCOMPARE(ReadPassword(), QStringLiteral("密码密码密码ab"));
}

void tst_Session::damagedPasswordStoreIsToldAndDefaultApplies()
{
    const QString store = config.filePath("velmora/password");
    QDir().mkpath(QFileInfo(store).absolutePath());
    QFile file(store);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 copies of one filler byte make a store that cannot be read back as a password.
    file.write(QByteArray(4096, '\x9c'));
    file.close();
    // This first call empties notices left by earlier tests, so the count below covers only this
    // Start.
    session.TakeStartNotices();
    session.Start();
    QCOMPARE(session.Password, QStringLiteral("QT741852"));
    const QStringList notices = session.TakeStartNotices();
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices[0].endsWith(store), qPrintable(notices[0]));
    // Taking the notices clears them, so a second call finds none.
    QVERIFY(session.TakeStartNotices().isEmpty()); // told once
    // The damaged store is deleted so that no later Start reads it.
    QFile::remove(store);
}

void tst_Session::unusableSettingsFolder_data()
{
    QTest::addColumn<QString>("blocked"); // made a plain file, relative to the folder
    QTest::addColumn<QString>("home");    // VELMORA_HOME, relative to the test folder
    // An empty blocked value creates a plain file named "plain", so the folder plain/velmora
    // cannot be made.
    QTest::newRow("folder under a file") << ""
                                         << "plain/velmora";
    QTest::newRow("Data is a file") << "Data"
                                    << "settings";
    QTest::newRow("Parameter is a file") << "Parameter"
                                         << "settings";
    QTest::newRow("BMS.ini is a folder") << "BMS.ini/x"
                                         << "settings";
    // A FIFO is refused at once, never waited on.
    QTest::newRow("BMS.ini is a FIFO") << "fifo:BMS.ini"
                                       << "settings";
}

// Root may write anywhere, so the folder is made unusable with paths the
// system refuses to anyone: a file where a folder must be, a folder where
// BMS.ini must be.
void tst_Session::unusableSettingsFolder()
{
    QFETCH(QString, blocked);
    QFETCH(QString, home);
    QTemporaryDir root;
    const QString folder = root.filePath(home);
    const QString data = root.filePath("data");
    // XDG_DATA_HOME points at a folder inside this test's temporary root. The expected fallback
    // AppPath is data + "/velmora/".
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    if (blocked.isEmpty()) {
        QFile plain(root.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    } else if (blocked.startsWith("fifo:")) {
        QVERIFY(QDir().mkpath(folder));
        // This needs the mkfifo command, and it must exit with 0 for the row to go on.
        QCOMPARE(QProcess::execute("mkfifo", {QDir(folder).filePath(blocked.mid(5))}), 0);
    } else if (blocked.endsWith("/x")) {
        // Making BMS.ini/x leaves BMS.ini as a folder where the settings file must be.
        QVERIFY(QDir().mkpath(QDir(folder).filePath(blocked)));
    } else {
        QVERIFY(QDir().mkpath(folder));
        QFile plain(QDir(folder).filePath(blocked));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    qputenv("VELMORA_HOME", folder.toLocal8Bit());
    session.TakeStartNotices();
    session.Start();
    // VELMORA_HOME is restored right after Start, so later tests use the temporary home again.
    qputenv("VELMORA_HOME", this->home.path().toLocal8Bit());
    QCOMPARE(session.AppPath, data + "/velmora/");
    QVERIFY(QFileInfo(session.DataPath).isDir() && QFileInfo(session.ParameterPath).isDir());
    const QStringList notices = session.TakeStartNotices();
    QCOMPARE(notices.size(), 1);
    // The one notice names the refused folder and the fallback folder, both in native separators.
    QVERIFY2(notices[0].contains(QDir::toNativeSeparators(folder)), qPrintable(notices[0]));
    QVERIFY2(notices[0].contains(QDir::toNativeSeparators(data + "/velmora")), qPrintable(notices[0]));
    // The system's own reason is given.
    QVERIFY2(notices[0].contains(QRegularExpression("Not a directory|It is a folder|It is not a regular file|exists")),
             qPrintable(notices[0]));
    // After the fallback, writing a setting creates BMS.ini in the fallback folder.
    session.WriteTextKind(); // settings can be saved where the program went
    QVERIFY(QFileInfo::exists(data + "/velmora/BMS.ini"));
}

void tst_Session::installedProgramFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("installed");
    // The rows expect a whole "usr" path segment, or a bin folder under it, to count as installed.
    // "/home/usrdata" does not count, because only part of a segment matches.
    QTest::newRow("system bin") << "/usr/bin" << true;
    QTest::newRow("local bin") << "/usr/local/bin" << true;
    QTest::newRow("user bin") << "/home/engineer/.local/bin" << true;
    QTest::newRow("unpacked package") << "/tmp/root/usr/bin" << true;
    QTest::newRow("under usr") << "/usr/lib/velmora" << true;
    QTest::newRow("build tree") << "/home/engineer/velmora/build" << false;
    QTest::newRow("copied folder") << "/home/engineer/velmora" << false;
    QTest::newRow("usr-like name") << "/home/usrdata/velmora" << false;
}

void tst_Session::installedProgramFolders()
{
    QFETCH(QString, folder);
    QFETCH(bool, installed);
    QCOMPARE(IsInstalledProgramFolder(folder), installed);
}

void tst_Session::identity()
{
    // MakeSoftInfo is called after Start. The expected title ends in a space.
    session.Start();
    session.MakeSoftInfo();
    QCOMPARE(session.SoftInfo.Title, QString("VELMORA (256 x 48) "));
    QCOMPARE(session.SoftInfo.Version, QString("V3.81 2022-11-10"));
    QVERIFY(!session.SoftInfo.Text515.isEmpty());
}

void tst_Session::deviceTimeText()
{
    // Each field is zero-padded to its width, and a default RDeviceTime prints as all zeros.
    QCOMPARE(DeviceTimeText(RDeviceTime{2022, 11, 10, 8, 5, 9}), QString("2022-11-10 08:05:09"));
    QCOMPARE(DeviceTimeText(RDeviceTime{}), QString("0000-00-00 00:00:00"));
}

void tst_Session::delayZeroProcessesPendingEvents()
{
    // A queued call runs only when events are processed, so ran becomes true only if Delay(0)
    // processes pending events.
    bool ran = false;
    QMetaObject::invokeMethod(
        this, [&] { ran = true; }, Qt::QueuedConnection);
    Delay(0);
    QVERIFY(ran);
    QElapsedTimer clock;
    clock.start();
    // The check allows 45 ms instead of 50 for timer coarseness.
    Delay(50);
    QVERIFY(clock.elapsed() >= 45);
}

QTEST_GUILESS_MAIN(tst_Session)
#include "tst_Session.moc"
