// The password store behind VCI_ReadPwd / VCI_SavePwd, on real files in a
// temporary configuration folder (XDG_CONFIG_HOME).

#include "platform/PasswordStore.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>

#include <sys/stat.h>

namespace {

// A zero-filled 20-byte field holding the password, as the program passes it.
std::array<char, 20> field(const QByteArray &password)
{
    // Value-initialised, so every byte after the password is zero, matching the field the program
    // passes.
    std::array<char, 20> buffer{};
    // Copies at most 20 bytes, so a 20-character password fills the field with no terminating NUL,
    // and the store has to go by the length argument.
    std::copy_n(password.constData(), std::min<qsizetype>(password.size(), 20), buffer.data());
    return buffer;
}

// The default of 19 is the length the program passes for its 20-byte field; badArgumentsAreRefused
// shows that -1 and 21 are refused.
qint32 save(const QByteArray &password, qint32 len = 19) { return VCI_SavePwd(field(password).data(), len); }

// Reads into a 21-byte buffer filled with junk first, so a missing NUL shows.
qint32 read(QByteArray &password)
{
    // One byte more than the field, so a full 20 characters plus their NUL still fit, and a reply
    // with no terminator is caught.
    std::array<char, 21> buffer;
    buffer.fill('#');
    const qint32 status = VCI_ReadPwd(buffer.data());
    // Only the 21 bytes are searched; with no NUL among them, the marker "<no NUL>" makes the
    // caller's comparison fail rather than read past the buffer.
    const auto nul = std::find(buffer.begin(), buffer.end(), '\0');
    password = nul == buffer.end() ? QByteArray("<no NUL>") : QByteArray(buffer.data(), nul - buffer.begin());
    return status;
}

// All group and other bits; a permission set masked with this and equal to empty is owner-only.
constexpr QFileDevice::Permissions GroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

// Each slot runs against a fresh temporary configuration folder set up by init, so no test sees a
// store left by an earlier one.
class tst_PasswordStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readWithNothingStoredFails();
    void savedPasswordIsReadBack_data();
    void savedPasswordIsReadBack();
    void laterSaveReplacesEarlier();
    void fileIsInTheConfigFolderForTheOwnerOnly();
    void looserFileIsTightenedOnSave();
    void emptyPasswordIsRefused();
    void badArgumentsAreRefused();
    void emptyStoreFileReadsAsNothingStored();
    void unwritableStoreReportsFailure();
    void damagedStore_data();
    void damagedStore();
    void lineEndOfAnEditorIsAccepted();
    void fifoIsNotWaitedOn();
    void linkIsNeitherReadNorWrittenThrough();

private:
    // Replaced in each init; the reset deletes the previous temporary folder together with any
    // store in it.
    std::unique_ptr<QTemporaryDir> config;
};

void tst_PasswordStore::init()
{
    config = std::make_unique<QTemporaryDir>();
    QVERIFY(config->isValid());
    // Must be set before any save or read: the store's path follows XDG_CONFIG_HOME, as
    // fileIsInTheConfigFolderForTheOwnerOnly checks through FilePath.
    qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
}

void tst_PasswordStore::readWithNothingStoredFails()
{
    QByteArray password;
    // An empty result means the store wrote a NUL at the start of the buffer.
    QCOMPARE(read(password), VciStatus::NoPassword);
    QCOMPARE(password, QByteArray());
}

void tst_PasswordStore::savedPasswordIsReadBack_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("readBack");
    QTest::newRow("default form") << QByteArray("QT741852") << QByteArray("QT741852");
    QTest::newRow("six characters") << QByteArray("abc123") << QByteArray("abc123");
    // The program passes 19 as the length of its 20-byte field; the 20th character must survive.
    QTest::newRow("twenty characters") << QByteArray("ABCDEFGHIJ0123456789") << QByteArray("ABCDEFGHIJ0123456789");
    QTest::newRow("blanks kept") << QByteArray(" pass word ") << QByteArray(" pass word ");
    // Two three-byte characters plus six ASCII bytes make 12 bytes, well inside the field.
    QTest::newRow("utf-8") << QByteArray("密码abc123") << QByteArray("密码abc123");
    // 6 three-byte characters and the first 2 bytes of a seventh fill the field:
    // the broken character is not stored.
    QTest::newRow("cut character") << QByteArray("密码密码密码密") << QByteArray("密码密码密码");
}

void tst_PasswordStore::savedPasswordIsReadBack()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, readBack);
    QCOMPARE(save(password), VciStatus::Ok);
    QByteArray stored;
    QCOMPARE(read(stored), VciStatus::Ok);
    QCOMPARE(stored, readBack);
}

void tst_PasswordStore::laterSaveReplacesEarlier()
{
    // The first password is exactly 20 characters, so the six-character save must drop the old
    // tail, not only overwrite its start.
    QCOMPARE(save("first-password-long!"), VciStatus::Ok);
    QCOMPARE(save("second"), VciStatus::Ok);
    QByteArray stored;
    QCOMPARE(read(stored), VciStatus::Ok);
    QCOMPARE(stored, QByteArray("second"));
}

void tst_PasswordStore::fileIsInTheConfigFolderForTheOwnerOnly()
{
    QCOMPARE(save("secret1"), VciStatus::Ok);
    const QString path = config->path() + QStringLiteral("/velmora/password");
    QCOMPARE(PasswordStore::FilePath(), path);
    const QFileInfo info(path);
    QVERIFY(info.exists());
    QCOMPARE(info.permissions() & GroupOrOther, QFileDevice::Permissions());
    QVERIFY(info.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void tst_PasswordStore::looserFileIsTightenedOnSave()
{
    QCOMPARE(save("secret1"), VciStatus::Ok);
    const QString path = PasswordStore::FilePath();
    // Gives group and other read access; the second save must take these bits away again.
    QVERIFY(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QCOMPARE(save("secret2"), VciStatus::Ok);
    QCOMPARE(QFileInfo(path).permissions() & GroupOrOther, QFileDevice::Permissions());
}

void tst_PasswordStore::emptyPasswordIsRefused()
{
    QCOMPARE(save("keepme"), VciStatus::Ok);
    // The refused save leaves "keepme" in place, as the read below shows.
    QCOMPARE(save(""), VciStatus::BadArgument);
    QByteArray stored;
    QCOMPARE(read(stored), VciStatus::Ok);
    QCOMPARE(stored, QByteArray("keepme"));
}

void tst_PasswordStore::badArgumentsAreRefused()
{
    QCOMPARE(VCI_SavePwd(nullptr, 19), VciStatus::BadArgument);
    QCOMPARE(save("abcdef", -1), VciStatus::BadArgument);
    QCOMPARE(save("abcdef", 21), VciStatus::BadArgument);
    QCOMPARE(VCI_ReadPwd(nullptr), VciStatus::BadArgument);
    // None of the refused calls created the store file.
    QVERIFY(!QFile::exists(PasswordStore::FilePath()));
}

void tst_PasswordStore::emptyStoreFileReadsAsNothingStored()
{
    QCOMPARE(save("abcdef"), VciStatus::Ok);
    QFile file(PasswordStore::FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QByteArray stored;
    // A zero-length file counts as nothing stored, not as damaged.
    QCOMPARE(read(stored), VciStatus::NoPassword);
}

void tst_PasswordStore::unwritableStoreReportsFailure()
{
    // The configuration "folder" is a plain file: the store cannot be created there.
    const QString blocker = config->filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // No folder can be made under a regular file, so save reports StoreFailed; for read, the test
    // only requires a status other than Ok.
    qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    QCOMPARE(save("abcdef"), VciStatus::StoreFailed);
    QByteArray stored;
    QVERIFY(read(stored) != VciStatus::Ok);
}

void tst_PasswordStore::damagedStore_data()
{
    QTest::addColumn<QByteArray>("content");
    // fillRange writes size/4 = 2,621,440 32-bit words, covering all 10,485,760 bytes exactly.
    QByteArray random(10 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run.
    QRandomGenerator generator(13);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QTest::newRow("10 MB of random bytes") << random;
    // One byte more than the 20-byte field can hold.
    QTest::newRow("21 bytes") << QByteArray("ABCDEFGHIJ0123456789K");
    // The literal is split so the hex escape ends before "123"; in one literal, the digits after
    // it would be read as part of the escape.
    QTest::newRow("not UTF-8") << QByteArray("abc\xff\xfe"
                                             "123");
    QTest::newRow("control character") << QByteArray("abc\x01"
                                                     "123");
    // The split keeps the octal escape to a single NUL, and the explicit length 7 keeps the NUL
    // and the bytes after it.
    QTest::newRow("NUL inside") << QByteArray("abc\0"
                                              "123",
                                              7);
}

// A store the program could not have written: the status says so, nothing is
// handed out as a password.
void tst_PasswordStore::damagedStore()
{
    QFETCH(QByteArray, content);
    // Nothing has been saved yet, so the store's folder may not exist; mkpath creates it so the
    // raw content can be written.
    QDir().mkpath(QFileInfo(PasswordStore::FilePath()).absolutePath());
    QFile file(PasswordStore::FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QByteArray stored;
    // The damaged content gives StoreDamaged and an empty buffer.
    QCOMPARE(read(stored), VciStatus::StoreDamaged);
    QCOMPARE(stored, QByteArray());
    // A save replaces it.
    QCOMPARE(save("fresh1"), VciStatus::Ok);
    QCOMPARE(read(stored), VciStatus::Ok);
    QCOMPARE(stored, QByteArray("fresh1"));
}

void tst_PasswordStore::lineEndOfAnEditorIsAccepted()
{
    QDir().mkpath(QFileInfo(PasswordStore::FilePath()).absolutePath());
    QFile file(PasswordStore::FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Twenty characters then CRLF: the read below shows the line end is dropped and does not count
    // against the 20-byte limit.
    file.write("ABCDEFGHIJ0123456789\r\n");
    file.close();
    QByteArray stored;
    QCOMPARE(read(stored), VciStatus::Ok);
    QCOMPARE(stored, QByteArray("ABCDEFGHIJ0123456789"));
}

// A FIFO at the path would block a read for ever (nobody writes into it).
void tst_PasswordStore::fifoIsNotWaitedOn()
{
    const QString path = PasswordStore::FilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // mkfifo returns 0 on success; mode 0600 is owner read and write.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QByteArray stored;
    // Getting a status back at all shows that the read did not block on opening the FIFO.
    QCOMPARE(read(stored), VciStatus::StoreDamaged);
    QCOMPARE(save("newpass"), VciStatus::Ok);
    // The save replaced the FIFO with a regular file rather than writing into it.
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(read(stored), VciStatus::Ok);
    QCOMPARE(stored, QByteArray("newpass"));
}

void tst_PasswordStore::linkIsNeitherReadNorWrittenThrough()
{
    const QString path = PasswordStore::FilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString target = config->filePath(QStringLiteral("elsewhere"));
    QFile other(target);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("target1");
    other.close();
    // Puts a symbolic link at the store path, pointing at the file holding "target1".
    QVERIFY(QFile::link(target, path));
    QByteArray stored;
    // A read through the link would give "target1"; the store reports it as damaged instead.
    QCOMPARE(read(stored), VciStatus::StoreDamaged);
    QCOMPARE(save("mine12"), VciStatus::Ok);
    // The save replaced the link itself with a regular file.
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("target1")); // the link's target is untouched
    QCOMPARE(read(stored), VciStatus::Ok);
    QCOMPARE(stored, QByteArray("mine12"));
}

// The tests need no widgets, so this main builds only a QCoreApplication.
QTEST_GUILESS_MAIN(tst_PasswordStore)
#include "tst_PasswordStore.moc"
