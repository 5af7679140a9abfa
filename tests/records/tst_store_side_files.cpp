// What stands beside a records file and what SQLite makes of it: the journal
// played into the file is the one checked, even when another one takes its
// name during the open; a file replaced or overwritten during a long write
// takes none of it; side files that are no regular files are refused before
// anything reads them; only the copies the program made are removed beside
// the file and in the temporary folder; a temporary folder that cannot be
// written is named.

#include "ErrorPath.h"
#include "KeloError.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int memberCount(RecordStore &store)
{
    return sqlText(store.handle(), "SELECT count(*) FROM Users WHERE Type = 0").toInt();
}

bool renameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QStringList recoveryFolders(const QString &temp)
{
    return QDir(temp).entryList({QStringLiteral("kelo-recovery-*")}, QDir::Dirs | QDir::Hidden);
}

UsersRecord member(const QString &name)
{
    UsersRecord r = FreshUsersRecord();
    r.ParentID = 2;
    r.Type = TypeMember;
    r.Name = name;
    return r;
}

}  // namespace

class tst_store_side_files : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_temp;  // the program's temporary folder in these tests
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid() && m_temp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_temp.path()).canonicalPath());
    }
    void journalPlayedIsTheOneChecked();
    void fileReplacedDuringALongWriteTakesNoneOfIt_data();
    void fileReplacedDuringALongWriteTakesNoneOfIt();
    void sideFilesThatAreNoFilesAreRefusedAtOnce_data();
    void sideFilesThatAreNoFilesAreRefusedAtOnce();
    void foreignJournalPutBesideAnOpenFileIsNeverPlayed();
    void onlyTheProgramsOwnCopiesAreRemoved();
    void privateFoldersOfAKilledProgramAreRemoved();
    void unwritableTemporaryFolderIsNamed();
};

// A sync client or a backup tool restoring files one by one can put another
// journal at the journal's name while the program opens the file. What
// SQLite plays into the file must be what was checked: a journal of the
// file's own save (which brings back the file as saved), never the other
// one (which would leave it malformed). Every open either refuses, the file
// untouched, or opens the file whole, as the checked journal leaves it.
void tst_store_side_files::journalPlayedIsTheOneChecked()
{
    const QString source = path("swap-source.kvr");
    QVERIFY(RecordStore::NewDatabase(source));
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(source, QString()));
        for (int i = 0; i < 40; ++i) {
            UsersRecord r = member(QStringLiteral("成员%1").arg(i));
            store.InsertRecord(r);
        }
    }
    // The file half written inside a save, and its own hot journal: played
    // back, the file holds its 40 members again.
    const QString crashed = path("swap-crashed.kvr");
    copyStoppedInsideSave(source, "DELETE FROM Users WHERE Type = 0 AND ID % 2 = 0", crashed);
    const QByteArray crashedBytes = fileBytes(crashed);
    const QByteArray ownJournal = fileBytes(crashed + "-journal");
    // Another journal, valid by its own checksums, whose pages are garbage
    // for this file: played back, the file is malformed.
    const QString other = path("swap-other.kvr");
    QByteArray garbage = crashedBytes;
    for (qsizetype i = 4096; i < garbage.size(); ++i)
        garbage[i] = char(0xA5 ^ (i & 0xff));
    writeBytes(other, crashedBytes);
    writeHotJournal(other, garbage);
    const QByteArray otherJournal = fileBytes(other + "-journal");
    writeBytes(path("own.journal"), ownJournal);
    writeBytes(path("other.journal"), otherJournal);

    const QString journal = crashed + "-journal";
    int opened = 0, refused = 0;
    for (int round = 0; round < 150; ++round) {
        writeBytes(crashed, crashedBytes);
        writeBytes(journal, ownJournal);
        std::atomic<bool> stop{false};
        // The other tool: one journal, then the other, renamed into place.
        std::thread swapper([&] {
            for (int i = 0; !stop; ++i) {
                const QString staged = path(QStringLiteral("staged-%1").arg(i % 2));
                QFile::remove(staged);
                QFile::copy(path(i % 2 ? "own.journal" : "other.journal"), staged);
                renameFile(staged, journal);
            }
        });
        RecordStore store;
        StoreError error;
        QTest::qWait(round % 3);
        const bool ok = store.OpenDatabase(crashed, QString(), RecordStore::OpenMode::ReadWrite, &error);
        stop = true;
        swapper.join();
        if (ok) {
            ++opened;
            QCOMPARE(sqlText(store.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
            QCOMPARE(memberCount(store), 40);
        } else {
            ++refused;
            QCOMPARE(error.kind, StoreError::Kind::SideFile);
            QCOMPARE(fileBytes(crashed), crashedBytes);
        }
    }
    qInfo("%d opened, %d refused", opened, refused);
    QVERIFY(opened > 0);
}

void tst_store_side_files::fileReplacedDuringALongWriteTakesNoneOfIt_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("another file renamed over it") << false;
    QTest::newRow("another file copied over it in place") << true;
}

// An import is one transaction. Another file put at the name while it runs,
// by a rename or by a copy that overwrites the file in place, is the file
// the user now has: the commit is refused with the file's message, nothing
// of the import is filed, and the other file keeps every byte.
void tst_store_side_files::fileReplacedDuringALongWriteTakesNoneOfIt()
{
    QFETCH(bool, inPlace);
    const QString tag = inPlace ? "copied" : "renamed";
    const QString file = path("long-" + tag + ".kvr");
    const QString other = path("long-" + tag + "-other.kvr");
    QVERIFY(RecordStore::NewDatabase(file) && RecordStore::NewDatabase(other));
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(other, QString()));
        UsersRecord r = member(QStringLiteral("别的文件"));
        store.InsertRecord(r);
    }
    const QByteArray otherBytes = fileBytes(other);

    RecordStore store;
    QVERIFY(store.OpenDatabase(file, QString()));
    {
        RecordStore::Batch batch(store);
        for (int i = 0; i < 3000; ++i) {
            UsersRecord r = member(QStringLiteral("导入%1").arg(i));
            store.InsertRecord(r);
        }
        if (inPlace)
            writeBytes(file, otherBytes);
        else
            QVERIFY(renameFile(other, file));
        try {
            batch.commit();
            QFAIL("the import was committed into a file no longer the one opened");
        } catch (const KeloError &e) {
            QCOMPARE(MessageOf(e),
                     QStringLiteral("数据库文件“long-%1.kvr”已被移走、删除或替换，修改没有保存。"
                                    "请重新打开数据库。")
                         .arg(tag));
        }
    }
    QCOMPARE(fileBytes(file), otherBytes);
    QVERIFY(!QFile::exists(file + "-journal"));
    // A later write is refused too, until the file is opened again.
    UsersRecord later = member(QStringLiteral("之后"));
    QVERIFY_THROWS_EXCEPTION(KeloError, store.InsertRecord(later));
    store.CloseDatabase();
    QCOMPARE(fileBytes(file), otherBytes);
    RecordStore again;
    QVERIFY(again.OpenDatabase(file, QString()));
    QCOMPARE(memberCount(again), 1);
}

void tst_store_side_files::sideFilesThatAreNoFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("kind");  // pipe, folder, dangling, link-to-pipe
    QTest::addColumn<QString>("told");
    QTest::newRow("journal a named pipe") << "-journal"
                                          << "pipe"
                                          << "命名管道";
    QTest::newRow("log a named pipe") << "-wal"
                                      << "pipe"
                                      << "命名管道";
    QTest::newRow("index a named pipe") << "-shm"
                                        << "pipe"
                                        << "命名管道";
    QTest::newRow("journal a folder") << "-journal"
                                      << "folder"
                                      << "文件夹";
    QTest::newRow("journal a link to nothing") << "-journal"
                                               << "dangling"
                                               << "指向不存在文件的链接";
    QTest::newRow("log a link to a pipe") << "-wal"
                                          << "link-to-pipe"
                                          << "链接，指向命名管道";
}

// A named pipe at a side file's name would hold every read of it for ever
// (and the program at its start, with the file last used); a folder, a
// device or a link to one is no journal either. The open is refused at once,
// naming it, whether for writing or read-only, and nothing is copied.
void tst_store_side_files::sideFilesThatAreNoFilesAreRefusedAtOnce()
{
    QFETCH(QString, suffix);
    QFETCH(QString, kind);
    QFETCH(QString, told);
    const QString file = path("odd" + suffix + "-" + kind + ".kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    const QByteArray bytes = fileBytes(file);
    const QByteArray side = QFile::encodeName(file + suffix);
    const QByteArray pipe = QFile::encodeName(path("a-pipe-" + kind + suffix));
    if (kind == "pipe")
        QCOMPARE(::mkfifo(side.constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(file + suffix));
    else if (kind == "dangling")
        QCOMPARE(::symlink(QFile::encodeName(path("nowhere")).constData(), side.constData()), 0);
    else {
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        QCOMPARE(::symlink(pipe.constData(), side.constData()), 0);
    }
    for (const auto mode : {RecordStore::OpenMode::ReadWrite, RecordStore::OpenMode::ReadOnly}) {
        RecordStore store;
        StoreError error;
        QVERIFY(!store.OpenDatabase(file, QString(), mode, &error));
        QCOMPARE(error.kind, StoreError::Kind::OddSideFile);
        QCOMPARE(error.message(),
                 QStringLiteral("数据库文件“%1”旁的“%2：%3”不是普通文件，无法安全打开。"
                                "没有读取或改动任何文件；把它移到别处后再打开。")
                     .arg(QFileInfo(file).fileName(), QFileInfo(file + suffix).fileName(), told));
    }
    QCOMPARE(fileBytes(file), bytes);
    QVERIFY(QFileInfo(file + suffix).isSymLink() || QFileInfo::exists(file + suffix));
    QCOMPARE(recoveryFolders(m_temp.path()), QStringList());
}

// While the program has the file open, a journal put beside it by another
// tool is not SQLite's to play: the next read and write go on with the file
// as the program wrote it.
void tst_store_side_files::foreignJournalPutBesideAnOpenFileIsNeverPlayed()
{
    const QString file = path("planted.kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    RecordStore store;
    QVERIFY(store.OpenDatabase(file, QString()));
    UsersRecord first = member(QStringLiteral("甲"));
    store.InsertRecord(first);
    // A journal that would turn the file into garbage if played.
    QByteArray garbage = fileBytes(file);
    for (qsizetype i = 4096; i < garbage.size(); ++i)
        garbage[i] = char(0x5A);
    writeHotJournal(file, garbage);
    QCOMPARE(sqlText(store.handle(), "SELECT Name FROM Users WHERE ID = 9"), QStringLiteral("甲"));
    UsersRecord second = member(QStringLiteral("乙"));
    store.InsertRecord(second);
    QCOMPARE(sqlText(store.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    QCOMPARE(memberCount(store), 2);
}

// A file the user keeps under a name the program writes its new copies
// under ("x.kvr.new", "x.kvr.rekey") is not the program's: opening leaves
// it, and making a file or changing the protection, which need the name,
// refuse, naming it. What the program left there itself is still removed.
void tst_store_side_files::onlyTheProgramsOwnCopiesAreRemoved()
{
    const QString file = path("names.kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    const QByteArray note = "我的笔记\n第二行\n";
    for (const char *suffix : {".new", ".rekey"})
        writeBytes(file + QLatin1String(suffix), note);
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(file, QString()));
        QCOMPARE(fileBytes(file + ".new"), note);
        QCOMPARE(fileBytes(file + ".rekey"), note);
        StoreError error;
        QVERIFY(!store.ChangeEncryption(true, QStringLiteral("pw"), &error));
        QCOMPARE(error.kind, StoreError::Kind::NameTaken);
        QCOMPARE(error.message(), QStringLiteral("“names.kvr.rekey”不是 Kelo 留下的文件，没有删除它，"
                                                 "所以“names.kvr”没有改动。请把它移到别处再试。"));
        QVERIFY(!store.IsEnciphered());
        UsersRecord r = member(QStringLiteral("仍可写"));
        store.InsertRecord(r);
    }
    StoreError error;
    QVERIFY(!RecordStore::NewDatabase(file, &error));
    QCOMPARE(error.kind, StoreError::Kind::NameTaken);
    QCOMPARE(error.detail, QStringLiteral("names.kvr.new"));
    QCOMPARE(fileBytes(file + ".new"), note);
    QCOMPARE(fileBytes(file + ".rekey"), note);

    // The program's own leftovers: an empty file, and an enciphered copy.
    QVERIFY(QFile::remove(file + ".new") && QFile::remove(file + ".rekey"));
    writeBytes(file + ".new", {});
    {
        RecordStore protector;
        const QString enciphered = path("names-enciphered.kvr");
        QVERIFY(RecordStore::NewDatabase(enciphered));
        QVERIFY(protector.OpenDatabase(enciphered, QString()));
        QVERIFY(protector.ChangeEncryption(true, QStringLiteral("pw")));
        protector.CloseDatabase();
        QVERIFY(QFile::copy(enciphered, file + ".rekey"));
    }
    RecordStore store;
    QVERIFY(store.OpenDatabase(file, QString()));
    QVERIFY(!QFile::exists(file + ".new"));
    QVERIFY(!QFile::exists(file + ".rekey"));
}

// A program killed while it read a file with a side file leaves its private
// folder (a whole copy of the file) in the temporary folder. The next open
// removes the folders of programs that are gone, and only what a recovery
// makes in them; a folder in use and anything else stay.
void tst_store_side_files::privateFoldersOfAKilledProgramAreRemoved()
{
    const QString temp = m_temp.path();
    auto makeFolder = [&](const QString &name, bool withLock) {
        QDir(temp).mkdir(name);
        const QString folder = temp + u'/' + name;
        writeBytes(folder + "/copy.kvr", "SQLite format 3");
        writeBytes(folder + "/recovered.kvr", "SQLite format 3");
        if (withLock)
            writeBytes(folder + "/lock", {});
        return folder;
    };
    const QString dead = makeFolder("kelo-recovery-AAAAAA", true);
    const QString alive = makeFolder("kelo-recovery-BBBBBB", true);
    const QString mixed = makeFolder("kelo-recovery-CCCCCC", true);
    writeBytes(mixed + "/mine.txt", "not the program's");
    const QString another = makeFolder("other-program-DDDDDD", true);
    const int held = ::open(QFile::encodeName(alive + "/lock").constData(), O_RDONLY);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);

    const QString file = path("leftovers.kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
    }
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo::exists(alive + "/copy.kvr"));
    QVERIFY(QFileInfo::exists(mixed + "/mine.txt"));
    QVERIFY(!QFileInfo::exists(mixed + "/copy.kvr"));
    QVERIFY(QFileInfo::exists(another + "/copy.kvr"));

    // A recovery of the program's own leaves nothing once it is done.
    const QString crashed = path("leftovers-crashed.kvr");
    copyStoppedInsideSave(file, "DELETE FROM Users WHERE ID = 8", crashed);
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(crashed, QString(), RecordStore::OpenMode::ReadOnly));
        QCOMPARE(recoveryFolders(temp).size(), 3);  // alive, mixed and its own
    }
    {
        RecordStore store;
        QVERIFY(store.OpenDatabase(crashed, QString()));
    }
    QCOMPARE(recoveryFolders(temp), QStringList({"kelo-recovery-BBBBBB", "kelo-recovery-CCCCCC"}));
    ::close(held);
}

// A file with a side file is recovered in the temporary folder; when that
// folder cannot be written the user reads which folder and why, not a
// general failure.
void tst_store_side_files::unwritableTemporaryFolderIsNamed()
{
    const QString file = path("temp-full.kvr");
    QVERIFY(RecordStore::NewDatabase(file));
    const QString crashed = path("temp-full-crashed.kvr");
    copyStoppedInsideSave(file, "DELETE FROM Users WHERE ID = 8", crashed);
    const QByteArray bytes = fileBytes(crashed);
    // A file where the folder should be: no folder can be made in it, as
    // on a full or read-only disk.
    const QString notAFolder = path("not-a-folder");
    writeBytes(notAFolder, "x");
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    RecordStore store;
    StoreError error;
    const bool ok = store.OpenDatabase(crashed, QString(), RecordStore::OpenMode::ReadWrite, &error);
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    QVERIFY(!ok);
    QCOMPARE(error.kind, StoreError::Kind::TempFolder);
    QVERIFY2(error.message().startsWith(QStringLiteral("临时文件夹已满或不可写：")),
             qPrintable(error.message()));
    QVERIFY2(error.message().contains(QStringLiteral("not-a-folder")), qPrintable(error.message()));
    QCOMPARE(fileBytes(crashed), bytes);
}

QTEST_GUILESS_MAIN(tst_store_side_files)
#include "tst_store_side_files.moc"
