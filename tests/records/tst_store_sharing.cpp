// A records file among other programs: side files another run, a sync folder
// or a careless restore left beside it (applied by SQLite as it would apply
// them, or refused with everything left as found), a file overwritten in
// place while the program has it open, links to the file, and names that are
// no file at all.

#include "ErrorPath.h"
#include "KeloError.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int memberCount(RecordStore &store)
{
    return sqlText(store.handle(), "SELECT count(*) FROM Users WHERE Type = 0").toInt();
}

// A raw connection, as another program (or another run) has the file open.
sqlite3 *rawOpen(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

UsersRecord member(const QString &name)
{
    UsersRecord r = FreshUsersRecord();
    r.ParentID = 2;
    r.Type = TypeMember;
    r.Name = name;
    return r;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

}  // namespace

class tst_store_sharing : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A file with `members` members named 成员0, 成员1 ...
    QString fileWithMembers(const QString &name, int members);

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void logOfAnotherPageSizeIsRefused();
    void journalOfALaterRunBesideARestoredCopyIsRefused();
    void crashJournalStillRecovers();
    void fileOverwrittenInPlaceIsNotWritten();
    void missingRecordIsToldInChinese();
    void exhaustedIdsAreToldAsSuch();
    void linkedFileStaysALink_data();
    void linkedFileStaysALink();
    void newFileOverALinkReplacesTheFileItNames();
    void hardLinkedFileKeepsItsProtection();
    void oddNamesAreRefusedAtOnce_data();
    void oddNamesAreRefusedAtOnce();
    void pathAtSQLitesLimit();
};

QString tst_store_sharing::fileWithMembers(const QString &name, int members)
{
    const QString file = path(name);
    QFile::remove(file);
    if (!RecordStore::NewDatabase(file))
        return {};
    RecordStore store;
    if (!store.OpenDatabase(file, QString()))
        return {};
    RecordStore::Batch batch(store);
    for (int i = 0; i < members; ++i) {
        UsersRecord r = member(QStringLiteral("成员%1").arg(i));
        store.InsertRecord(r);
    }
    batch.commit();
    return file;
}

// A write-ahead log whose pages are of another size than the file's: SQLite
// still plays it in, so a trigger that lives only in the log is part of the
// file. It is refused, both files untouched, and the file alone still opens.
void tst_store_sharing::logOfAnotherPageSizeIsRefused()
{
    const QString file = fileWithMembers("pagesize.kvr", 3);
    QVERIFY(!file.isEmpty());
    // The same file at 8192-byte pages, the trigger made in its log only.
    const QString other = path("pagesize-8192.kvr");
    QVERIFY(QFile::copy(file, other));
    QVERIFY(rawExec(other, "PRAGMA page_size = 8192; VACUUM"));
    sqlite3 *db = rawOpen(other);
    QVERIFY(db);
    QCOMPARE(sqlite3_exec(db,
                          "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                          " CREATE TRIGGER t AFTER INSERT ON Users BEGIN DELETE FROM Users; END",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(QFile::copy(other + "-wal", file + "-wal"));
    sqlite3_close(db);
    {
        // SQLite itself reads the trigger out of the log.
        const QString scratch = path("pagesize-scratch.kvr");
        QVERIFY(QFile::copy(file, scratch) && QFile::copy(file + "-wal", scratch + "-wal"));
        sqlite3 *s = rawOpen(scratch);
        QCOMPARE(sqlText(s, "SELECT name FROM sqlite_master WHERE type = 'trigger'"), QStringLiteral("t"));
        sqlite3_close(s);
    }
    const QByteArray before = fileBytes(file), log = fileBytes(file + "-wal");
    for (const auto mode : {RecordStore::OpenMode::ReadWrite, RecordStore::OpenMode::ReadOnly}) {
        RecordSession records;
        StoreError error;
        QVERIFY(!records.OpenDatabase(file, QString(), mode, &error));
        QCOMPARE(error.kind, StoreError::Kind::SideFile);
        QCOMPARE(error.message(),
                 QStringLiteral(
                     "数据库文件“pagesize.kvr”旁有不属于它的日志文件（pagesize.kvr-wal），无法安全打开。"
                     "两个文件都没有改动；把这个日志文件移到别处，就能打开上次保存的数据库。"));
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(fileBytes(file + "-wal"), log);
    }
    // As the message says: moved away, the file opens as it was saved.
    QVERIFY(QFile::rename(file + "-wal", path("moved-away.wal")));
    RecordStore store;
    QVERIFY(store.OpenDatabase(file, QString()));
    QCOMPARE(memberCount(store), 3);
    UsersRecord r = member(QStringLiteral("之后"));
    store.InsertRecord(r);
    QCOMPARE(memberCount(store), 4);
}

// A backup restored with a journal of a later run beside it (what a sync
// folder or a careless restore leaves): SQLite would play the later run's
// pages into the backup, a malformed mix. Nothing is played back; the backup
// and the journal stay as they are, and without the journal the backup
// opens with its records.
void tst_store_sharing::journalOfALaterRunBesideARestoredCopyIsRefused()
{
    const QString file = fileWithMembers("later.kvr", 4);
    QVERIFY(!file.isEmpty());
    const QString backup = path("restored.kvr");
    QVERIFY(QFile::copy(file, backup));
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(file, QString()));
        RecordStore::Batch batch(store);
        for (int i = 0; i < 300; ++i) {
            UsersRecord r = member(QStringLiteral("后来%1").arg(i));
            r.Memo = QString(200, QChar(0x4E00 + i));
            store.InsertRecord(r);
        }
        batch.commit();
    }
    // The later run stopped inside a save that added members: its journal
    // holds the pages the save changed, the first among them.
    sqlite3 *db = rawOpen(file);
    QCOMPARE(
        sqlite3_exec(db,
                     "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
                     " INSERT INTO Users (ParentID, Type, Name, Memo) SELECT 2, 0, '半途' || i,"
                     " hex(randomblob(300)) FROM n",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    QCOMPARE(sqlite3_db_cacheflush(db), SQLITE_OK);
    QVERIFY(QFile::copy(file + "-journal", backup + "-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        // What SQLite would make of them: a malformed file.
        const QString scratch = path("later-scratch.kvr");
        QVERIFY(QFile::copy(backup, scratch) && QFile::copy(backup + "-journal", scratch + "-journal"));
        sqlite3 *s = rawOpen(scratch);
        QVERIFY(sqlText(s, "PRAGMA integrity_check") != QStringLiteral("ok"));
        sqlite3_close(s);
    }
    const QByteArray before = fileBytes(backup), journal = fileBytes(backup + "-journal");
    for (const auto mode : {RecordStore::OpenMode::ReadOnly, RecordStore::OpenMode::ReadWrite}) {
        RecordSession records;
        StoreError error;
        QVERIFY(!records.OpenDatabase(backup, QString(), mode, &error));
        QCOMPARE(error.kind, StoreError::Kind::SideFile);
        QCOMPARE(error.detail, QStringLiteral("restored.kvr-journal"));
        QVERIFY(error.savedFileOpens);
        QCOMPARE(fileBytes(backup), before);
        QCOMPARE(fileBytes(backup + "-journal"), journal);
    }
    QVERIFY(QFile::rename(backup + "-journal", path("restored.journal")));
    RecordStore store;
    QVERIFY(store.OpenDatabase(backup, QString()));
    QCOMPARE(memberCount(store), 4);
    QCOMPARE(sqlText(store.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// The journal of a save this file's own program was stopped in is still
// played back, read-only through the private copy and for writing in the
// file itself: the save is undone, the file whole.
void tst_store_sharing::crashJournalStillRecovers()
{
    const QString file = fileWithMembers("crash.kvr", 30);
    QVERIFY(!file.isEmpty());
    const QString crashed = path("crashed.kvr");
    sqlite3 *db = rawOpen(file);
    QCOMPARE(sqlite3_exec(db, "BEGIN; DELETE FROM Users WHERE Type = 0", nullptr, nullptr, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_db_cacheflush(db), SQLITE_OK);
    QVERIFY(QFile::copy(file, crashed) && QFile::copy(file + "-journal", crashed + "-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(crashed, QString(), RecordStore::OpenMode::ReadOnly));
        QCOMPARE(memberCount(store), 30);
    }
    QVERIFY(QFile::exists(crashed + "-journal"));
    RecordStore store;
    QVERIFY(store.OpenDatabase(crashed, QString()));
    QCOMPARE(memberCount(store), 30);
    QVERIFY(!QFile::exists(crashed + "-journal"));
}

// cp, rsync --inplace or a restore tool writing another file into the open
// one keeps its inode. The program's next write would go into records it
// does not show; it is refused, the file left as the other program wrote it.
void tst_store_sharing::fileOverwrittenInPlaceIsNotWritten()
{
    const QString file = fileWithMembers("inplace.kvr", 2);
    const QString other = fileWithMembers("inplace-other.kvr", 5);
    QVERIFY(!file.isEmpty() && !other.isEmpty());
    RecordSession records;
    QVERIFY(records.OpenDatabase(file, QString()));
    // The program's own writes are its own.
    UsersRecord mine = member(QStringLiteral("自己的"));
    records.tdbMain.InsertRecord(mine);
    QVERIFY(!records.tdbMain.ChangedOnDisk());
    UsersRecord onScreen = records.tdbMain.ReadRecord(9);
    QCOMPARE(onScreen.Name, QStringLiteral("成员0"));

    writeBytes(file, fileBytes(other));  // in place: the same inode
    const QByteArray written = fileBytes(file);
    QVERIFY(records.tdbMain.ChangedOnDisk());
    onScreen.Name = QStringLiteral("改过的");
    try {
        records.tdbMain.UpdateRecord(onScreen);
        QFAIL("a write into a file overwritten in place was taken");
    } catch (const KeloError &e) {
        QCOMPARE(MessageOf(e), QStringLiteral("数据库文件“inplace.kvr”已被移走、删除或替换，修改没有保存。"
                                              "请重新打开数据库。"));
    }
    QVERIFY_THROWS_EXCEPTION(KeloError, records.tdbMain.InsertRecord(mine));
    QVERIFY(!records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
    QCOMPARE(fileBytes(file), written);
    // Opened again, the file is what the other program wrote.
    records.CloseDatabase();
    QVERIFY(records.OpenDatabase(file, QString()));
    QCOMPARE(memberCount(records.tdbMain), 5);
    QCOMPARE(records.tdbMain.ReadRecord(9).Name, QStringLiteral("成员0"));
}

void tst_store_sharing::missingRecordIsToldInChinese()
{
    const QString file = fileWithMembers("missing.kvr", 1);
    RecordStore store;
    QVERIFY(store.OpenDatabase(file, QString()));
    UsersRecord gone = store.ReadRecord(9);
    store.DeleteRecords({9});
    for (auto attempt : {std::function<void()>([&] { store.ReadRecord(9); }),
                         std::function<void()>([&] { store.UpdateRecord(gone); })}) {
        try {
            attempt();
            QFAIL("a missing record was read or written");
        } catch (const KeloError &e) {
            QCOMPARE(MessageOf(e), QStringLiteral("数据库文件中已没有这条记录（ID 9），可能已被其他程序删除。"
                                                  "请重新打开数据库。"));
        }
    }
}

// The last ID SQLite can give was given: no record can be added, and the
// user is told that, not that the disk is full.
void tst_store_sharing::exhaustedIdsAreToldAsSuch()
{
    const QString file = fileWithMembers("ids.kvr", 0);
    QVERIFY(rawExec(
        file, "INSERT INTO Users (ID, ParentID, Type, Name) VALUES (9223372036854775807, 2, 0, '末号')"));
    RecordStore store;
    QVERIFY(store.OpenDatabase(file, QString()));
    UsersRecord r = member(QStringLiteral("又一个"));
    try {
        store.InsertRecord(r);
        QFAIL("a record was added after the last ID");
    } catch (const KeloError &e) {
        QCOMPARE(MessageOf(e),
                 QStringLiteral("数据库的记录编号已经用完（最大的编号 9223372036854775807 已经给出），"
                                "不能再添加记录。"));
    }
    QCOMPARE(int(store.IdsById().size()), 9);
}

void tst_store_sharing::linkedFileStaysALink_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("protect") << "protect";
    QTest::newRow("unprotect") << "unprotect";
    QTest::newRow("new password") << "password";
}

// The file a sync folder holds, opened through a link elsewhere: a
// protection change rewrites that file, the link stays a link, and no copy
// of the records is left in either folder.
void tst_store_sharing::linkedFileStaysALink()
{
    QFETCH(QString, change);
    const QString sync = path("sync-" + change), home = path("home-" + change);
    QVERIFY(QDir().mkpath(sync) && QDir().mkpath(home));
    const QString real = sync + "/real.kvr", link = home + "/link.kvr";
    {
        RecordSession records;
        makeSample(records, real);
        addMember(records, 2, QStringLiteral("链接"));
        if (change != "protect")
            QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("old")));
    }
    QVERIFY(QFile::link(real, link));
    const QString password = change == "protect" ? QString() : QStringLiteral("old");
    {
        RecordSession records;
        QVERIFY(records.OpenDatabase(link, password));
        QCOMPARE(records.tdbMain.FileName(), link);
        QVERIFY(records.tdbMain.ChangeEncryption(change != "unprotect", QStringLiteral("new")));
        addMember(records, 2, QStringLiteral("之后"));
    }
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), real);
    QCOMPARE(RecordStore::IsFileEnciphered(real), change != "unprotect");
    QCOMPARE(filesIn(sync), QStringList{"real.kvr"});
    QCOMPARE(filesIn(home), QStringList{"link.kvr"});
    RecordSession records;
    QVERIFY(records.OpenDatabase(real, change == "unprotect" ? QString() : QStringLiteral("new")));
    QCOMPARE(memberCount(records.tdbMain), 2);
}

void tst_store_sharing::newFileOverALinkReplacesTheFileItNames()
{
    const QString real = fileWithMembers("named-by-link.kvr", 3);
    const QString link = path("link-to-replace.kvr");
    QVERIFY(QFile::link(real, link));
    QVERIFY(RecordStore::NewDatabase(link));
    QVERIFY(QFileInfo(link).isSymLink());
    RecordStore store;
    QVERIFY(store.OpenDatabase(real, QString()));
    QCOMPARE(memberCount(store), 0);
    QCOMPARE(int(store.IdsById().size()), 8);
}

// A second name of the file would keep the old content after a protection
// change: in plain text, and without later saves. The change is refused,
// saying why, and both names keep the file as it is.
void tst_store_sharing::hardLinkedFileKeepsItsProtection()
{
    const QString file = fileWithMembers("hard.kvr", 2);
    const QString second = path("hard-second-name.kvr");
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
    const QByteArray before = fileBytes(file);
    RecordStore store;
    QVERIFY(store.OpenDatabase(file, QString()));
    StoreError error;
    QVERIFY(!store.ChangeEncryption(true, QStringLiteral("pw"), &error));
    QCOMPARE(error.kind, StoreError::Kind::HardLinked);
    QCOMPARE(error.message(),
             QStringLiteral("数据库文件“hard.kvr”还有别的名字（共 2 个硬链接）。更改保护后，"
                            "别的名字仍会是原来的内容，所以保护没有更改。请先删除多余的链接。"));
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(fileBytes(second), before);
    // The file is still open for writing.
    UsersRecord r = member(QStringLiteral("仍可写"));
    store.InsertRecord(r);
}

void tst_store_sharing::oddNamesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const QString folder = path("a-folder.kvr");
    QDir().mkpath(folder);
    QTest::newRow("folder") << folder << int(StoreError::Kind::NotAFile)
                            << QStringLiteral("“%1”是文件夹，不是数据库文件。").arg(folder);
    QTest::newRow("device") << "/dev/null" << int(StoreError::Kind::NotAFile)
                            << QStringLiteral("“/dev/null”是设备，不是数据库文件。");
    const QString loop = path("loop-a.kvr");
    QFile::link(path("loop-b.kvr"), loop);
    QFile::link(loop, path("loop-b.kvr"));
    QTest::newRow("link loop")
        << loop << int(StoreError::Kind::LinkLoop)
        << QStringLiteral("“%1”是一个绕回自身的符号链接，找不到它指向的文件。").arg(loop);
    const QString dangling = path("dangling.kvr");
    QFile::link(path("nowhere.kvr"), dangling);
    QTest::newRow("link to nothing") << dangling << int(StoreError::Kind::Missing)
                                     << QStringLiteral("找不到数据库文件“%1”。").arg(dangling);
}

void tst_store_sharing::oddNamesAreRefusedAtOnce()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, message);
    for (const auto mode : {RecordStore::OpenMode::ReadWrite, RecordStore::OpenMode::ReadOnly}) {
        RecordStore store;
        StoreError error;
        QVERIFY(!store.OpenDatabase(name, QString(), mode, &error));
        QCOMPARE(int(error.kind), kind);
        QCOMPARE(error.message(), message);
    }
}

// SQLite opens paths of up to 512 bytes with the "-journal" it adds: a
// longer one is refused as too long, not as missing.
void tst_store_sharing::pathAtSQLitesLimit()
{
    const QString base = QFileInfo(m_dir.path()).canonicalFilePath();
    auto pathOfLength = [&](int length) {
        // Folders of up to 200 bytes, then a name making up the rest.
        QString folder = base + "/long";
        while (QFile::encodeName(folder).size() + 1 + 200 + 10 < length)
            folder += "/" + QString(200, QLatin1Char('d'));
        QDir().mkpath(folder);
        const int rest = length - int(QFile::encodeName(folder).size()) - 1 - 4;
        return folder + "/" + QString(rest, QLatin1Char('f')) + ".kvr";
    };
    const QString fits = pathOfLength(504), tooLong = pathOfLength(505);
    QCOMPARE(QFile::encodeName(fits).size(), 504);
    QCOMPARE(QFile::encodeName(tooLong).size(), 505);
    QVERIFY(RecordStore::NewDatabase(fits));
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(fits, QString()));
        UsersRecord r = member(QStringLiteral("长路径"));
        store.InsertRecord(r);
    }
    StoreError error;
    QVERIFY(!RecordStore::NewDatabase(tooLong, &error));
    QCOMPARE(error.kind, StoreError::Kind::PathTooLong);
    QVERIFY(QFile::copy(fits, tooLong));
    RecordStore store;
    QVERIFY(!store.OpenDatabase(tooLong, QString(), RecordStore::OpenMode::ReadOnly, &error));
    QCOMPARE(error.kind, StoreError::Kind::PathTooLong);
    QVERIFY(error.message().contains(QStringLiteral("路径太长")));
}

QTEST_GUILESS_MAIN(tst_store_sharing)
#include "tst_store_sharing.moc"
