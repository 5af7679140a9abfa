// The records file where real users lose data: two programs on one file, a
// program killed while it changes the protection, read-only media, a full
// disk, and protected files cut short. Mounts need the right to mount (CI
// runs as root); where it is missing those tests skip with a message.

#include "KeloError.h"
#include "StoreFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// The child that holds a file open for writing until it is killed.
int holdChild(const QString &file)
{
    RecordSession records;
    if (!records.OpenDatabase(file, QString()))
        return 3;
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// The child of the protection kill test: switches the protection on and off
// in a loop and reports each change that returned: "on" or "off".
int protectChild(const QString &file)
{
    RecordSession records;
    StoreError error;
    if (!records.OpenDatabase(file, QStringLiteral("pw"), RecordStore::OpenMode::ReadWrite, &error))
        return 3;
    for (;;) {
        const bool on = !records.tdbMain.IsEnciphered();
        if (!records.tdbMain.ChangeEncryption(on, on ? QStringLiteral("pw") : QString()))
            return 4;
        const char *line = on ? "on\n" : "off\n";
        if (::write(1, line, strlen(line)) < 0)
            return 5;
    }
}

// A folder mounted for the test and unmounted after it.
struct Mount {
    QString point;
    bool mounted = false;
    ~Mount()
    {
        if (mounted)
            ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    }
};

QString mountSkipReason()
{
    return QStringLiteral("cannot mount here (%1): run as root").arg(qt_error_string(errno));
}

}  // namespace

class tst_store_faults : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void oneWriterPerFile();
    void killedWhileChangingTheProtection();
    void readOnlyMediaOpenReadOnly();
    void readOnlyFileModeWithoutRoot();
    void fullDiskLosesNothing();
    void protectedFileCutShortIsDamagedNotWrongPassword();
};

void tst_store_faults::oneWriterPerFile()
{
    const QString file = path("shared.kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--hold", file});
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("held"));

    RecordSession records;
    StoreError error;
    QVERIFY(!records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadWrite, &error));
    QCOMPARE(error.kind, StoreError::Kind::InUse);
    QCOMPARE(error.message(), QStringLiteral("数据库“shared.kvr”正在被另一个 Kelo 程序使用。"));
    // A new file is not made over it either.
    QVERIFY(!RecordStore::NewDatabase(file, &error));
    QCOMPARE(error.kind, StoreError::Kind::InUse);
    // It may still be read, and nothing written.
    QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
    QVERIFY(records.tdbMain.IsReadOnly());
    QCOMPARE(records.tblTree.RecordCount(), 8);
    records.tblGrid.Append();
    records.tblGrid.SetFieldValue(UsersField::Name, QStringLiteral("写"));
    try {
        records.SaveRecord();
        QFAIL("a read-only file took a save");
    } catch (const KeloError &e) {
        QCOMPARE(e.message(), QStringLiteral("数据库是以只读方式打开的，不能修改。"));
    }
    records.tblGrid.Cancel();
    QVERIFY(!records.tdbMain.ChangeEncryption(true, QString(), &error));
    QCOMPARE(error.kind, StoreError::Kind::ReadOnly);
    records.CloseDatabase();

    // The lock dies with its program: no stale lock after a kill.
    child.kill();
    QVERIFY(child.waitForFinished(5000));
    QVERIFY(records.OpenDatabase(file, QString()));
    QVERIFY(!records.tdbMain.IsReadOnly());
    // Within one program too, a second open of the same file is refused.
    RecordSession second;
    QVERIFY(!second.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadWrite, &error));
    QCOMPARE(error.kind, StoreError::Kind::InUse);
}

void tst_store_faults::killedWhileChangingTheProtection()
{
    const QString file = path("protect-kill.kvr");
    {
        RecordSession records;
        makeSample(records, file);
        for (int i = 0; i < 30; ++i)
            addMember(records, 2 + i % 7, QStringLiteral("成员%1").arg(i));
    }
    int rounds = 0;
    QElapsedTimer clock;
    clock.start();
    while (rounds < 20 && (rounds < 6 || clock.elapsed() < 4000)) {
        ++rounds;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--protect", file});
        QVERIFY(child.waitForStarted());
        QTest::qWait(50 + QRandomGenerator::global()->bounded(400));
        child.kill();
        QVERIFY(child.waitForFinished(5000));
        // The file opens, plain or protected, whole, with every record.
        RecordSession records;
        StoreError error;
        const bool opened =
            records.OpenDatabase(file, QStringLiteral("pw"), RecordStore::OpenMode::ReadWrite, &error);
        QVERIFY2(opened, qPrintable(QStringLiteral("round %1: %2").arg(rounds).arg(error.cause)));
        QCOMPARE(sqlText(records.tdbMain.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(records.tblTree.RecordCount(), 38);
        QCOMPARE(records.tdbMain.ExtensionData(), RecordStore::MakeDBFileTag());
        // No copy, in plain text or not, is left beside it.
        QVERIFY(!QFile::exists(file + ".rekey"));
        QCOMPARE(sideFilesOf(file + ".rekey"), QStringList());
    }
    qInfo("protection kill rounds: %d", rounds);
}

// Read-only media: the file opens read-only, is said to be so, and nothing
// is written beside it.
void tst_store_faults::readOnlyMediaOpenReadOnly()
{
    const QString source = path("ro-source");
    const QString point = path("ro-mount");
    QVERIFY(QDir().mkpath(source) && QDir().mkpath(point));
    const QString original = source + "/ro.kvr";
    {
        RecordSession records;
        makeSample(records, original);
        addMember(records, 2, QStringLiteral("只读"));
    }
    Mount mount{point};
    const QByteArray src = QFile::encodeName(source), dst = QFile::encodeName(point);
    if (::mount(src.constData(), dst.constData(), nullptr, MS_BIND, nullptr) != 0)
        QSKIP(qPrintable(mountSkipReason()));
    mount.mounted = true;
    if (::mount(nullptr, dst.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        QSKIP(qPrintable(mountSkipReason()));
    const QString file = point + "/ro.kvr";
    const QByteArray before = fileBytes(file);
    RecordSession records;
    QVERIFY(records.OpenDatabase(file, QString()));
    QVERIFY(records.tdbMain.IsReadOnly());
    QCOMPARE(records.tblTree.RecordCount(), 9);
    QVERIFY_THROWS_EXCEPTION(KeloError, records.tblTree.AppendGroup(1, QStringLiteral("新组")));
    records.CloseDatabase();
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(QDir(source).entryList(QDir::Files), QStringList{"ro.kvr"});
}

// Without root, a file the user may not write opens read-only and leaves no
// side file that would lock it out later.
void tst_store_faults::readOnlyFileModeWithoutRoot()
{
    if (::geteuid() == 0)
        QSKIP("root writes files of any mode; the mounted test covers read-only media");
    const QString file = path("mode.kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    QVERIFY(QFile::setPermissions(file,
                                  QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    RecordSession records;
    QVERIFY(records.OpenDatabase(file, QString()));
    QVERIFY(records.tdbMain.IsReadOnly());
    records.CloseDatabase();
    QCOMPARE(sideFilesOf(file), QStringList());
}

// A full disk: a save that cannot be written is refused with a message of
// its own, and everything saved before stays, whole; a protection change
// and a new file fail without touching what is there.
void tst_store_faults::fullDiskLosesNothing()
{
    const QString point = path("full");
    QVERIFY(QDir().mkpath(point));
    Mount mount{point};
    if (::mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=600k") != 0)
        QSKIP(qPrintable(mountSkipReason()));
    mount.mounted = true;
    const QString file = point + "/full.kvr";
    QList<RecordId> saved;
    QString refusal;
    {
        RecordSession records;
        makeSample(records, file);
        // Fill the disk, leaving room for a few records.
        QFile filler(point + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QVERIFY(filler.resize(filler.size() - 64 * 1024));
        for (int i = 0; i < 2000 && refusal.isEmpty(); ++i) {
            try {
                records.tblGrid.Append();
                records.tblGrid.SetFieldValue(UsersField::ParentID, 2);
                records.tblGrid.SetFieldValue(UsersField::Name, QStringLiteral("满%1").arg(i));
                records.tblGrid.SetFieldValue(UsersField::Memo, QString(400, QChar(0x6EE1)));
                records.SaveRecord();
                saved << records.tblGrid.LastPostedID();
            } catch (const KeloError &e) {
                refusal = e.message();
                records.tblGrid.Cancel();
            }
        }
        QCOMPARE(refusal, QStringLiteral("磁盘已满，数据没有写入。"));
        QVERIFY(!saved.isEmpty());
        const QByteArray before = fileBytes(file);
        StoreError error;
        QVERIFY(!records.tdbMain.ChangeEncryption(true, QStringLiteral("pw"), &error));
        QCOMPARE(error.kind, StoreError::Kind::DiskFull);
        QCOMPARE(fileBytes(file), before);
        // The room the refused writes left is taken too: a new file needs
        // less than a save, having no journal.
        QFile rest(point + "/rest");
        QVERIFY(rest.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (rest.write(QByteArray(512, 'x')) == 512) {
        }
        rest.close();
        QVERIFY(!RecordStore::NewDatabase(point + "/other.kvr", &error));
        QCOMPARE(error.kind, StoreError::Kind::DiskFull);
        QVERIFY(!QFile::exists(point + "/other.kvr"));
        QVERIFY(!QFile::exists(point + "/other.kvr.new"));
    }
    RecordSession again;
    QVERIFY(again.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
    QCOMPARE(sqlText(again.tdbMain.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    for (RecordId id : saved)
        QVERIFY(again.tdbMain.Key(id));
    QCOMPARE(again.tblTree.RecordCount(), 8 + saved.size());
}

// A protected file cut short is damaged, with the right password: the user
// is not told the password is wrong.
void tst_store_faults::protectedFileCutShortIsDamagedNotWrongPassword()
{
    const QString file = path("cut.kvr");
    {
        RecordSession records;
        makeSample(records, file);
        for (int i = 0; i < 60; ++i)
            addMember(records, 2, QString(20, QChar(0x5F20 + i)));
        QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
    }
    const QByteArray whole = fileBytes(file);
    QVERIFY(whole.size() > 6 * RecordStore::CipherPageSize);
    for (const qsizetype size :
         {qsizetype(whole.size() / 2 / RecordStore::CipherPageSize * RecordStore::CipherPageSize),
          qsizetype(whole.size() / 2 + 100)}) {
        writeBytes(file, whole.left(size));
        int wrong = 0;
        RecordStore::PasswordPrompt prompt;
        prompt.ask = [](QString &password) {
            password = QStringLiteral("pw");
            return true;
        };
        prompt.wrong = [&] { ++wrong; };
        RecordSession records;
        StoreError error;
        QVERIFY(!records.OpenDatabase(file, prompt, RecordStore::OpenMode::ReadWrite, &error));
        QCOMPARE(error.kind, StoreError::Kind::Damaged);
        QCOMPARE(error.message(), QStringLiteral("数据库文件“cut.kvr”已损坏。"));
        QCOMPARE(wrong, 0);
        QCOMPARE(fileBytes(file).size(), size);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0)
        return holdChild(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--protect") == 0)
        return protectChild(QString::fromLocal8Bit(argv[2]));
    tst_store_faults t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_store_faults.moc"
