// What a records file holds and how it is kept: only the program's own
// objects are accepted (hostile files are refused untouched), older files are
// brought to the present form only when opened for writing (the rollback
// journal, no collation of their own, stronger key derivation at the next
// protection change), a file left inside a save is read as SQLite recovers
// it, the file alone holds what was saved, stale copies are
// removed, IDs beyond 32 bits work, and several writes can be one.

#include "ErrorPath.h"
#include "KeloError.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Byte 18 of a plain database's header: 1 for the rollback journal, 2 for
// the write-ahead log.
int journalFormat(const QString &file) { return fileBytes(file).at(18); }

int kvrCount(RecordStore &store) { return sqlText(store.handle(), "SELECT count(*) FROM Users").toInt(); }

QStringList namesInListOrder(RecordSession &records)
{
    QStringList names;
    for (RecordId id : records.tdbMain.IdsByName())
        if (records.tdbMain.Key(id)->type == TypeMember)
            names << records.tdbMain.Key(id)->name;
    return names;
}

}  // namespace

class tst_store_files : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString freshFile(const QString &name);

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void hostileFilesAreRefusedUntouched_data();
    void hostileFilesAreRefusedUntouched();
    void filesOtherToolsTouchedStillOpen_data();
    void filesOtherToolsTouchedStillOpen();
    void theFileAloneHoldsWhatWasSaved();
    void writeAheadLogGivenUpOnlyWhenOpenedForWriting();
    void uncheckpointedLogIsReadAsSQLiteReadsIt();
    void hotJournalIsReadAsSQLiteRecoversIt_data();
    void hotJournalIsReadAsSQLiteRecoversIt();
    void journalNamingAMasterJournalIsRefused();
    void ownCollationDroppedOnlyWhenOpenedForWriting();
    void keyDerivationRoundsRaisedAtTheNextProtectionChange();
    void staleCopiesRemovedAtTheNextOpen();
    void fileGoneFromUnderTheProgramIsNotWritten_data();
    void fileGoneFromUnderTheProgramIsNotWritten();
    void rewrittenFileKeepsItsPermissions_data();
    void rewrittenFileKeepsItsPermissions();
    void idsBeyond32Bits();
    void batchIsAllOrNothing();
};

QString tst_store_files::freshFile(const QString &name)
{
    const QString file = path(name);
    QFile::remove(file);
    if (!RecordStore::NewDatabase(file))
        return {};
    return file;
}

void tst_store_files::hostileFilesAreRefusedUntouched_data()
{
    QTest::addColumn<QString>("change");
    // Each turns a records file into one the program must not read further.
    QTest::newRow("full-text table named Users") << "DROP INDEX ByName; DROP TABLE Users;"
                                                    " CREATE VIRTUAL TABLE Users USING fts3(ID, ParentID, "
                                                    "Type, Color, Name, Nickname, Corporation, Job,"
                                                    " Birthday, Sex, Province, City, Addr, Zip, Tel, "
                                                    "HandTel, Fax, QQ, MSN, Email1, Email2, Come, Privacy,"
                                                    " Fee, Memo)";
    QTest::newRow("trigger") << "CREATE TRIGGER t AFTER UPDATE ON Users BEGIN DELETE FROM Users; END";
    QTest::newRow("view") << "CREATE VIEW everyone AS SELECT * FROM Users";
    QTest::newRow("unknown table") << "CREATE TABLE Extra (x)";
    QTest::newRow("another index") << "CREATE INDEX ByTel ON Users (Tel)";
    QTest::newRow("Users with another column") << "DROP INDEX ByName; ALTER TABLE Users RENAME TO Old;"
                                                  " CREATE TABLE Users (ID INTEGER PRIMARY KEY, ParentID, "
                                                  "Type, Color, Name, Nickname, Corporation, Job,"
                                                  " Birthday, Sex, Province, City, Addr, Zip, Tel, HandTel, "
                                                  "Fax, QQ, MSN, Email1, Email2, Come, Privacy,"
                                                  " Fee, Memo, Extra); DROP TABLE Old;";
    QTest::newRow("no table Users") << "DROP INDEX ByName; DROP TABLE Users";
    // SQLite 3.15 crashes while it parses this schema: it must be refused
    // before SQLite reads it.
    QTest::newRow("table made by a query, in the schema itself")
        << "PRAGMA writable_schema = ON;"
           " INSERT INTO sqlite_master VALUES ('table', 't', 't', 0, 'CREATE TABLE t AS SELECT 1');"
           " PRAGMA writable_schema = OFF";
    // A schema row too long for its page, read through its overflow pages.
    QTest::newRow("long table on overflow pages")
        << QStringLiteral("CREATE TABLE Long (x DEFAULT '%1')").arg(QString(20000, QLatin1Char('x')));
}

void tst_store_files::hostileFilesAreRefusedUntouched()
{
    QFETCH(QString, change);
    const QString file =
        freshFile(QStringLiteral("hostile-%1.kvr").arg(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(!file.isEmpty());
    QVERIFY(rawExec(file, change.toUtf8().constData()));
    // The same objects in a protected file, where SQLite itself exports them.
    const QString enciphered = QString(file).replace(QStringLiteral(".kvr"), QStringLiteral("-pw.kvr"));
    const bool parsable = !change.contains(QLatin1String("writable_schema"));
    if (parsable)
        QVERIFY(rawExec(file, QByteArray("ATTACH DATABASE '" + QFile::encodeName(enciphered)
                                         + "' AS c KEY 'kelo:pw'; PRAGMA c.kdf_iter = 256000;"
                                           " PRAGMA c.cipher_page_size = 4096; SELECT sqlcipher_export('c');"
                                           " DETACH DATABASE c")
                                  .constData()));
    for (const QString &hostile : parsable ? QStringList{file, enciphered} : QStringList{file}) {
        const QByteArray before = fileBytes(hostile);
        for (const auto mode : {RecordStore::OpenMode::ReadWrite, RecordStore::OpenMode::ReadOnly}) {
            RecordSession records;
            StoreError error;
            QVERIFY(!records.OpenDatabase(hostile, QStringLiteral("pw"), mode, &error));
            QCOMPARE(error.kind, StoreError::Kind::NotKelo);
            QVERIFY(error.message().endsWith(QStringLiteral("不是 Kelo 数据库。")));
            QCOMPARE(fileBytes(hostile), before);
            QCOMPARE(sideFilesOf(hostile), QStringList());
        }
    }
}

void tst_store_files::filesOtherToolsTouchedStillOpen_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("statistics of ANALYZE") << "ANALYZE";
    QTest::newRow("rebuilt by VACUUM") << "VACUUM";
    QTest::newRow("integrity checked") << "PRAGMA integrity_check";
    // The sampled statistics SQLite keeps when built to gather them, as
    // such a build makes them (a build without them cannot).
    QTest::newRow("sampled statistics")
        << "CREATE TABLE s (tbl, idx, neq, nlt, ndlt, sample); PRAGMA writable_schema = ON;"
           " UPDATE sqlite_master SET name = 'sqlite_stat4', tbl_name = 'sqlite_stat4',"
           " sql = 'CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)' WHERE name = 's';"
           " PRAGMA writable_schema = OFF";
}

// What common tools leave in a file is SQLite's own and opens as before.
void tst_store_files::filesOtherToolsTouchedStillOpen()
{
    QFETCH(QString, change);
    const QString file =
        freshFile(QStringLiteral("tools-%1.kvr").arg(QTest::currentDataTag()).replace(' ', '_'));
    {
        RecordSession records;
        makeSample(records, file);
        addMember(records, 2, QStringLiteral("张三"));
    }
    QVERIFY(rawExec(file, change.toUtf8().constData()));
    for (const auto mode : {RecordStore::OpenMode::ReadOnly, RecordStore::OpenMode::ReadWrite}) {
        RecordSession records;
        StoreError error;
        QVERIFY2(records.OpenDatabase(file, QString(), mode, &error), qPrintable(error.cause));
        QCOMPARE(records.tdbMain.ReadRecord(9).Name, QStringLiteral("张三"));
    }
}

// When a save returns, the kvr file itself holds it: a copy taken while the
// program runs (a backup, a sync folder) has every record, and no side file
// is left beside the idle database.
void tst_store_files::theFileAloneHoldsWhatWasSaved()
{
    const QString file = freshFile("alone.kvr");
    RecordSession records;
    makeSample(records, file);
    const RecordId id = addMember(records, 2, QStringLiteral("备份"));
    QCOMPARE(sideFilesOf(file), QStringList());
    QCOMPARE(journalFormat(file), 1);
    const QString copy = path("alone-copy.kvr");
    QVERIFY(QFile::copy(file, copy));
    RecordSession fromCopy;
    QVERIFY(fromCopy.OpenDatabase(copy, QString()));
    QCOMPARE(fromCopy.tdbMain.ReadRecord(id).Name, QStringLiteral("备份"));
}

void tst_store_files::writeAheadLogGivenUpOnlyWhenOpenedForWriting()
{
    const QString file = freshFile("wal.kvr");
    QVERIFY(rawExec(file, "PRAGMA journal_mode = WAL;"
                          " INSERT INTO Users (ParentID, Type, Name) VALUES (2, 0, '日志')"));
    QCOMPARE(journalFormat(file), 2);
    const QByteArray before = fileBytes(file);
    {
        RecordSession records;
        QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        QVERIFY(records.tdbMain.IsReadOnly());
        QCOMPARE(records.tdbMain.ReadRecord(9).Name, QStringLiteral("日志"));
        // Nothing is written beside it, even while it is open.
        QCOMPARE(sideFilesOf(file), QStringList());
    }
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(sideFilesOf(file), QStringList());
    {
        RecordSession records;
        QVERIFY(records.OpenDatabase(file, QString()));
        QCOMPARE(sqlText(records.tdbMain.handle(), "PRAGMA journal_mode"), QStringLiteral("delete"));
        addMember(records, 2, QStringLiteral("之后"));
        QCOMPARE(sideFilesOf(file), QStringList());
    }
    QCOMPARE(journalFormat(file), 1);
    RecordSession again;
    QVERIFY(again.OpenDatabase(file, QString()));
    QCOMPARE(again.tdbMain.ReadRecord(9).Name, QStringLiteral("日志"));
    QCOMPARE(sqlText(again.tdbMain.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// A file left with a write-ahead log that still holds changes (a program
// killed, or a copy taken while it was open): the log is part of what the
// file holds, for the check of its objects and for the records.
void tst_store_files::uncheckpointedLogIsReadAsSQLiteReadsIt()
{
    // Copies the file and its log while a connection still has changes in
    // the log only.
    auto copyWithLog = [&](const QString &file, const char *change, const QString &copy) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, change, nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(QFile::exists(file + "-wal"));
        QVERIFY(QFile::copy(file, copy) && QFile::copy(file + "-wal", copy + "-wal"));
        sqlite3_close(db);
    };
    // A trigger that lives only in the log is seen, and refused; the file
    // alone is whole, so moving the log away opens it.
    const QString hostile = path("logged-trigger.kvr");
    copyWithLog(freshFile("logged-trigger-source.kvr"),
                "CREATE TRIGGER t AFTER UPDATE ON Users BEGIN DELETE FROM Users; END", hostile);
    for (const auto mode : {RecordStore::OpenMode::ReadWrite, RecordStore::OpenMode::ReadOnly}) {
        RecordSession records;
        StoreError error;
        QVERIFY(!records.OpenDatabase(hostile, QString(), mode, &error));
        QCOMPARE(error.kind, StoreError::Kind::SideFile);
        QCOMPARE(error.detail, QStringLiteral("logged-trigger.kvr-wal"));
        QVERIFY(error.savedFileOpens);
    }
    // A member that lives only in the log is read, read-only without a
    // word written beside the file, and kept when the file is converted.
    const QString logged = path("logged-member.kvr");
    copyWithLog(freshFile("logged-member-source.kvr"),
                "INSERT INTO Users (ParentID, Type, Name) VALUES (2, 0, '日志里')", logged);
    const QByteArray before = fileBytes(logged), log = fileBytes(logged + "-wal");
    {
        RecordSession records;
        QVERIFY(records.OpenDatabase(logged, QString(), RecordStore::OpenMode::ReadOnly));
        QCOMPARE(records.tdbMain.ReadRecord(9).Name, QStringLiteral("日志里"));
    }
    QCOMPARE(fileBytes(logged), before);
    QCOMPARE(fileBytes(logged + "-wal"), log);
    QCOMPARE(sideFilesOf(logged), QStringList{logged + "-wal"});
    {
        RecordSession records;
        QVERIFY(records.OpenDatabase(logged, QString()));
        QCOMPARE(records.tdbMain.ReadRecord(9).Name, QStringLiteral("日志里"));
    }
    QCOMPARE(sideFilesOf(logged), QStringList());
    QCOMPARE(journalFormat(logged), 1);
}

void tst_store_files::hotJournalIsReadAsSQLiteRecoversIt_data()
{
    QTest::addColumn<bool>("protectedFile");
    QTest::newRow("plain") << false;
    QTest::newRow("protected") << true;
}

// A program stopped inside a save leaves the file half written and the pages
// it replaced in a hot journal, which SQLite plays back at the next open. The
// check of what the file holds reads it as it will be once played back, and
// a file that may not be written is read through a private copy.
void tst_store_files::hotJournalIsReadAsSQLiteRecoversIt()
{
    QFETCH(bool, protectedFile);
    const char *key = protectedFile ? "kelo:pw" : nullptr;
    const QString tag = QTest::currentDataTag();
    auto source = [&](const QString &name) {
        const QString file = freshFile(name + "-" + tag + ".kvr");
        if (protectedFile) {
            RecordStore store;
            if (!store.OpenDatabase(file, QString()) || !store.ChangeEncryption(true, QStringLiteral("pw")))
                return QString();
        }
        return file;
    };
    auto open = [&](RecordSession &records, const QString &file, RecordStore::OpenMode mode,
                    StoreError *error = nullptr) {
        return records.OpenDatabase(file, protectedFile ? QStringLiteral("pw") : QString(), mode, error);
    };
    // The trigger is in no page of the file, but the journal puts it back.
    const QString clean = source("journal-trigger-source");
    QVERIFY(!clean.isEmpty());
    const QString hostile = path("journal-trigger-" + tag + ".kvr");
    QFile::remove(hostile);
    QVERIFY(QFile::copy(clean, hostile));
    {
        RecordStore store;  // the trigger made through SQLite, as another tool would
        QVERIFY(store.OpenDatabase(hostile, QStringLiteral("pw")));
        QCOMPARE(sqlite3_exec(store.handle(),
                              "CREATE TRIGGER t AFTER UPDATE ON Users BEGIN DELETE FROM Users; END", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
    }
    const QByteArray withTrigger = fileBytes(hostile);
    writeBytes(hostile, fileBytes(clean));
    writeHotJournal(hostile, withTrigger);
    {
        // SQLite itself plays it back: the trigger returns.
        const QString scratch = path("journal-trigger-scratch.kvr");
        QFile::remove(scratch);
        QVERIFY(QFile::copy(hostile, scratch) && QFile::copy(hostile + "-journal", scratch + "-journal"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(scratch).constData(), &db), SQLITE_OK);
        if (key) {
            sqlite3_key(db, key, int(strlen(key)));
            sqlite3_exec(db, "PRAGMA kdf_iter = 256000; PRAGMA cipher_page_size = 4096", nullptr, nullptr,
                         nullptr);
        }
        QCOMPARE(sqlText(db, "SELECT name FROM sqlite_master WHERE type = 'trigger'"), QStringLiteral("t"));
        sqlite3_close(db);
        QFile::remove(scratch);
    }
    const QByteArray hostileBytes = fileBytes(hostile), hostileJournal = fileBytes(hostile + "-journal");
    for (const auto mode : {RecordStore::OpenMode::ReadWrite, RecordStore::OpenMode::ReadOnly}) {
        RecordSession records;
        StoreError error;
        QVERIFY(!open(records, hostile, mode, &error));
        QCOMPARE(error.kind, StoreError::Kind::SideFile);
        QCOMPARE(fileBytes(hostile), hostileBytes);
        QCOMPARE(fileBytes(hostile + "-journal"), hostileJournal);
    }

    // A member written into the file is taken back by the journal: the
    // file opens as it was before that save.
    const QString crashed = path("journal-member-" + tag + ".kvr");
    copyStoppedInsideSave(source("journal-member-source"),
                          "INSERT INTO Users (ParentID, Type, Name) VALUES (2, 0, '半途')", crashed, key);
    const QByteArray before = fileBytes(crashed), journal = fileBytes(crashed + "-journal");
    {
        RecordSession records;
        QVERIFY(open(records, crashed, RecordStore::OpenMode::ReadOnly));
        QVERIFY(records.tdbMain.IsReadOnly());
        QVERIFY(!records.tdbMain.Key(9));
        QCOMPARE(kvrCount(records.tdbMain), 8);
    }
    QCOMPARE(fileBytes(crashed), before);
    QCOMPARE(fileBytes(crashed + "-journal"), journal);
    {
        RecordSession records;
        QVERIFY(open(records, crashed, RecordStore::OpenMode::ReadWrite));
        QVERIFY(!records.tdbMain.Key(9));
        QCOMPARE(sqlText(records.tdbMain.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
        addMember(records, 2, QStringLiteral("之后"));
    }
    QCOMPARE(sideFilesOf(crashed), QStringList());
}

// SQLite deletes the master journal a journal names once it has played the
// journal back; the program never makes one, so such a journal is refused
// and the file it names left alone.
void tst_store_files::journalNamingAMasterJournalIsRefused()
{
    const QString crashed = path("master.kvr");
    copyStoppedInsideSave(freshFile("master-source.kvr"),
                          "INSERT INTO Users (ParentID, Type, Name) VALUES (2, 0, '半途')", crashed);
    const QString victim = path("precious.txt");
    writeBytes(victim, "keep me");
    // The name's record: the lock-byte page number, the name, its length,
    // the sum of its bytes, the journal's magic.
    const QByteArray name = QFile::encodeName(victim);
    quint32 sum = 0;
    for (char c : name)
        sum += quint8(c);
    QByteArray journal = fileBytes(crashed + "-journal");
    journal += be32(0x40000000 / 4096 + 1) + name + be32(quint32(name.size())) + be32(sum)
               + QByteArray::fromHex("d9d505f920a163d7");
    writeBytes(crashed + "-journal", journal);
    const QByteArray before = fileBytes(crashed);
    for (const auto mode : {RecordStore::OpenMode::ReadWrite, RecordStore::OpenMode::ReadOnly}) {
        RecordSession records;
        StoreError error;
        QVERIFY(!records.OpenDatabase(crashed, QString(), mode, &error));
        QCOMPARE(error.kind, StoreError::Kind::SideFile);
        QCOMPARE(error.detail, QStringLiteral("master.kvr-journal"));
    }
    QCOMPARE(fileBytes(victim), QByteArray("keep me"));
    QCOMPARE(fileBytes(crashed), before);
    QCOMPARE(fileBytes(crashed + "-journal"), journal);
}

// Files made before kept the list's collation on their index, which other
// tools do not know; opened for writing they lose it, once, and the list
// keeps its GBK order.
void tst_store_files::ownCollationDroppedOnlyWhenOpenedForWriting()
{
    const QString file = freshFile("collation.kvr");
    {
        RecordSession records;
        makeSample(records, file);
        for (const char *name : {"张三", "阿明", "Bob", "李四"})
            addMember(records, 2, QString::fromUtf8(name));
    }
    QVERIFY(rawExec(file, "DROP INDEX ByName; CREATE INDEX ByName ON Users (Name COLLATE GBK, Type)"));
    const QByteArray before = fileBytes(file);
    {
        RecordSession records;
        QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        QCOMPARE(namesInListOrder(records), (QStringList{"Bob", "阿明", "李四", "张三"}));
    }
    QCOMPARE(fileBytes(file), before);
    {
        RecordSession records;
        QVERIFY(records.OpenDatabase(file, QString()));
        QCOMPARE(namesInListOrder(records), (QStringList{"Bob", "阿明", "李四", "张三"}));
        QCOMPARE(sqlText(records.tdbMain.handle(), "SELECT sql FROM sqlite_master WHERE name = 'ByName'"),
                 QStringLiteral("CREATE INDEX ByName ON Users (Name, Type)"));
    }
    // Any SQLite tool now reads and checks the file.
    const QString shell = QStandardPaths::findExecutable("sqlcipher");
    if (shell.isEmpty())
        QSKIP("no sqlcipher shell installed");
    QProcess p;
    p.start(shell,
            {file,
             "PRAGMA integrity_check; SELECT count(*) FROM Users;"
             " SELECT group_concat(Name, '/') FROM (SELECT Name FROM Users WHERE Type = 0 ORDER BY Name);"});
    QVERIFY(p.waitForFinished(10000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             (QStringList{"ok", "12", "Bob/张三/李四/阿明"}));
}

void tst_store_files::keyDerivationRoundsRaisedAtTheNextProtectionChange()
{
    // A file protected as before, with 64 000 rounds.
    const QString plain = freshFile("kdf-plain.kvr");
    const QString legacy = path("kdf-legacy.kvr");
    QVERIFY(rawExec(plain,
                    QByteArray("ATTACH DATABASE '" + QFile::encodeName(legacy)
                               + "' AS legacy KEY 'kelo:pw'; PRAGMA legacy.kdf_iter = 64000;"
                                 " PRAGMA legacy.cipher_page_size = 4096; SELECT sqlcipher_export('legacy');"
                                 " DETACH DATABASE legacy")
                        .constData()));
    RecordSession records;
    QVERIFY(records.OpenDatabase(legacy, QStringLiteral("pw")));
    QCOMPARE(records.tdbMain.KdfIterationsInUse(), RecordStore::LegacyKdfIterations);
    QCOMPARE(records.tblTree.RecordCount(), 8);
    QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("pw2")));
    QCOMPARE(records.tdbMain.KdfIterationsInUse(), 256000);
    records.CloseDatabase();
    QVERIFY(records.OpenDatabase(legacy, QStringLiteral("pw2")));
    QCOMPARE(records.tdbMain.KdfIterationsInUse(), 256000);
    // New protections use the new count from the start.
    RecordSession fresh;
    QVERIFY(fresh.OpenDatabase(plain, QString()));
    QVERIFY(fresh.tdbMain.ChangeEncryption(true, QString()));
    QCOMPARE(fresh.tdbMain.KdfIterationsInUse(), 256000);
}

// A program killed at the wrong moment of a protection change can leave its
// copy of the file beside it, in plain text when the protection was being
// switched off: the next open removes it, a read-only one too, but not while
// another program holds the file (it may be making the copy).
void tst_store_files::staleCopiesRemovedAtTheNextOpen()
{
    const QString file = freshFile("stale.kvr");
    auto leaveCopies = [&] {
        for (const char *suffix : {".rekey", ".new"})
            QVERIFY(QFile::copy(file, file + QLatin1String(suffix)));
    };
    leaveCopies();
    {
        RecordSession writer;
        QVERIFY(writer.OpenDatabase(file, QString()));
        QVERIFY(!QFile::exists(file + ".rekey") && !QFile::exists(file + ".new"));
        leaveCopies();
        RecordSession reader;
        QVERIFY(reader.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        QVERIFY(QFile::exists(file + ".rekey") && QFile::exists(file + ".new"));
    }
    RecordSession reader;
    QVERIFY(reader.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
    QVERIFY(!QFile::exists(file + ".rekey"));
    QVERIFY(!QFile::exists(file + ".new"));
}

void tst_store_files::fileGoneFromUnderTheProgramIsNotWritten_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("replaced by a restored copy") << "replaced";
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("moved") << "moved";
}

// A sync client or backup tool that puts another file in the open file's
// place, deletes it or moves it: the program's writes would go to a file no
// longer at its name, and be lost. They are refused, saying why, and the
// file now at the name is left as it is.
void tst_store_files::fileGoneFromUnderTheProgramIsNotWritten()
{
    QFETCH(QString, how);
    const QString file = path("gone-" + how + ".kvr");
    RecordSession records;
    makeSample(records, file);
    addMember(records, 2, QStringLiteral("之前"));
    const QString copy = path("gone-" + how + "-copy.kvr");
    QFile::remove(copy);
    QVERIFY(QFile::copy(file, copy));
    if (how == "replaced")
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0);
    else if (how == "deleted")
        QVERIFY(QFile::remove(file));
    else
        QVERIFY(::rename(QFile::encodeName(file).constData(), QFile::encodeName(file + ".moved").constData())
                == 0);
    const QByteArray atName = fileBytes(file);

    UsersRecord r = FreshUsersRecord();
    r.ParentID = 2;
    r.Type = TypeMember;
    r.Name = QStringLiteral("之后");
    try {
        records.tdbMain.InsertRecord(r);
        QFAIL("a write to a file gone from its name was taken");
    } catch (const KeloError &e) {
        QCOMPARE(MessageOf(e), QStringLiteral("数据库文件“gone-%1.kvr”已被移走、删除或替换，修改没有保存。"
                                              "请重新打开数据库。")
                                   .arg(how));
    }
    QVERIFY(!records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
    QCOMPARE(fileBytes(file), atName);
    QVERIFY(!QFile::exists(file + ".rekey"));
}

void tst_store_files::rewrittenFileKeepsItsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("the user alone") << 0600;
    QTest::newRow("the user and the group") << 0640;
    QTest::newRow("everyone reads") << 0644;
}

// Protecting, unprotecting or making a new file over an old one rewrites
// the file through a copy: the file keeps the permissions it had, so a file
// only its owner may read never becomes readable by others, in plain text
// least of all.
void tst_store_files::rewrittenFileKeepsItsPermissions()
{
    QFETCH(int, mode);
    const QString file = freshFile(QStringLiteral("mode-%1.kvr").arg(mode, 0, 8));
    QVERIFY(!file.isEmpty());
    const QByteArray name = QFile::encodeName(file);
    QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
    auto modeOf = [&] {
        struct stat st {};
        return ::stat(name.constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(file, QString()));
        QVERIFY(store.ChangeEncryption(true, QStringLiteral("pw")));
        QCOMPARE(modeOf(), mode);
        QVERIFY(store.ChangeEncryption(false, QString()));
        QCOMPARE(modeOf(), mode);
    }
    QVERIFY(RecordStore::NewDatabase(file));
    QCOMPARE(modeOf(), mode);
}

void tst_store_files::idsBeyond32Bits()
{
    const QString file = freshFile("bigid.kvr");
    const qint64 big = qint64(1) << 40;
    QVERIFY(rawExec(
        file, QByteArray("INSERT INTO Users (ID, ParentID, Type, Name) VALUES (" + QByteArray::number(big)
                         + ", 2, 1, '大组'); INSERT INTO Users (ID, ParentID, Type, Name) VALUES ("
                         + QByteArray::number(big + 5) + ", " + QByteArray::number(big) + ", 0, '远号')")
                  .constData()));
    RecordSession records;
    QVERIFY(records.OpenDatabase(file, QString()));
    records.ApplyTreeFilter();
    QVERIFY(records.tdbMain.Key(big + 5));
    QCOMPARE(records.tdbMain.Key(big + 5)->parentId, big);
    QCOMPARE(records.tblTree.ChildIds(big), QList<RecordId>{big + 5});
    QVERIFY(records.tblTree.Locate(UsersField::ID, big + 5));
    records.ApplyGridFilter();
    QCOMPARE(records.tblGrid.CurrentID(), big + 5);
    // The next ID follows the highest given.
    QCOMPARE(addMember(records, big, QStringLiteral("下一个")), big + 6);
    QCOMPARE(records.tblTree.CopySubtree(big, 3), big + 7);
}

void tst_store_files::batchIsAllOrNothing()
{
    const QString file = freshFile("batch.kvr");
    RecordSession records;
    makeSample(records, file);
    RecordStore &store = records.tdbMain;
    try {
        RecordStore::Batch batch(store);
        UsersRecord a = FreshUsersRecord();
        a.ParentID = 2;
        a.Name = QStringLiteral("甲");
        store.InsertRecord(a);
        UsersRecord bad = FreshUsersRecord();
        bad.ParentID = 2;
        bad.Name = QStringLiteral("乙😀");  // GBK cannot write it: refused
        store.InsertRecord(bad);
        batch.commit();
        QFAIL("the batch was committed");
    } catch (const KeloError &) {
    }
    QCOMPARE(int(store.IdsById().size()), 8);
    QCOMPARE(kvrCount(store), 8);
    {
        RecordStore::Batch batch(store);
        for (const char *name : {"丙", "丁"}) {
            UsersRecord r = FreshUsersRecord();
            r.ParentID = 2;
            r.Name = QString::fromUtf8(name);
            store.InsertRecord(r);
        }
        batch.commit();
    }
    QCOMPARE(int(store.IdsById().size()), 10);
    records.CloseDatabase();
    QVERIFY(records.OpenDatabase(file, QString()));
    QCOMPARE(records.tblTree.RecordCount(), 10);
}

QTEST_GUILESS_MAIN(tst_store_files)
#include "tst_store_files.moc"
