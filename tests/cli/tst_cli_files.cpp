// kelo-cli on names and files other programs left: names that are no file
// (refused at once, never waited on), paths longer than SQLite opens, a log
// beside the file that SQLite would play in, and a file whose IDs are all
// given.

#include "CliRun.h"
#include "RecordSession.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Runs kelo-cli, killing it after timeoutMs: a command that waits on a
// named pipe would otherwise never end.
CliRun runCliWithin(const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(QStringLiteral(KELO_CLI), arguments);
    process.closeWriteChannel();
    CliRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList AddArguments{"--name", "张三", "--sex", "M", "--birth", "1980-05-06 07:08"};

}  // namespace

class tst_cli_files : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void namesThatAreNoFile_data();
    void namesThatAreNoFile();
    void pathTooLongForSQLite();
    void logThatWouldChangeTheFile();
    void exhaustedIds();
    void readingWhileAnotherProgramWrites();
};

void tst_cli_files::namesThatAreNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString fifo = dir.filePath("pipe.kvr");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("named pipe") << fifo << QStringLiteral("“%1”是命名管道，不是数据库文件。").arg(fifo);
    QTest::newRow("device") << "/dev/zero" << QStringLiteral("“/dev/zero”是设备，不是数据库文件。");
    const QString folder = dir.filePath("folder.kvr");
    QDir().mkpath(folder);
    QTest::newRow("folder") << folder << QStringLiteral("“%1”是文件夹，不是数据库文件。").arg(folder);
    const QString loop = dir.filePath("loop.kvr");
    QFile::link(dir.filePath("loop2.kvr"), loop);
    QFile::link(loop, dir.filePath("loop2.kvr"));
    QTest::newRow("link loop")
        << loop << QStringLiteral("“%1”是一个绕回自身的符号链接，找不到它指向的文件。").arg(loop);
    const QString missing = dir.filePath("missing.kvr");
    QTest::newRow("missing") << missing << QStringLiteral("找不到数据库文件“%1”。").arg(missing);
}

// Every command that opens a file says at once what the name is instead.
void tst_cli_files::namesThatAreNoFile()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    for (const QStringList &command :
         {QStringList{"check", name}, QStringList{"list", name}, QStringList{"export", name, "--csv"},
          QStringList{"add", name} + AddArguments, QStringList{"protect", name}}) {
        const CliRun run = runCliWithin(command, 10000);
        QVERIFY2(run.exitCode == 1, qPrintable(command.join(' ') + " did not end with status 1"));
        QCOMPARE(run.err.trimmed(), message);
        QCOMPARE(run.out, QString());
    }
}

void tst_cli_files::pathTooLongForSQLite()
{
    QString folder = QFileInfo(dir.path()).canonicalFilePath() + "/deep";
    while (QFile::encodeName(folder).size() < 440)
        folder += "/" + QString(60, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/"
                         + QString(505 - 1 - 4 - int(QFile::encodeName(folder).size()), QLatin1Char('f'))
                         + ".kvr";
    QCOMPARE(QFile::encodeName(file).size(), 505);
    CliRun run = runCli({"new", file});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("路径太长")), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(file));
    // Made elsewhere and moved there, it exists, and is still too long.
    const QString shortName = dir.filePath("short.kvr");
    QCOMPARE(runCli({"new", shortName}).exitCode, 0);
    QVERIFY(QFile::rename(shortName, file));
    for (const QStringList &command : {QStringList{"check", file}, QStringList{"add", file} + AddArguments}) {
        run = runCli(command);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("路径太长")), qPrintable(run.err));
        QVERIFY(!run.err.contains(QStringLiteral("找不到")));
    }
}

// A log of another run with a trigger that deletes every member: check does
// not call the file "ok", add stores nothing and prints no ID, and the file
// and the log are left as they were.
void tst_cli_files::logThatWouldChangeTheFile()
{
    const QString file = dir.filePath("logged.kvr");
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    QCOMPARE(runCli(QStringList{"add", file} + AddArguments).exitCode, 0);
    const QString other = dir.filePath("logged-other.kvr");
    QVERIFY(QFile::copy(file, other));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
    QCOMPARE(
        sqlite3_exec(db,
                     "PRAGMA page_size = 1024; VACUUM; PRAGMA journal_mode = WAL;"
                     " PRAGMA wal_autocheckpoint = 0;"
                     " CREATE TRIGGER t AFTER INSERT ON Users BEGIN DELETE FROM Users WHERE Type = 0; END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    QVERIFY(QFile::copy(other + "-wal", file + "-wal"));
    sqlite3_close(db);
    const QByteArray before = bytesOf(file), log = bytesOf(file + "-wal");
    const QString refusal =
        QStringLiteral("数据库文件“logged.kvr”旁有不属于它的日志文件（logged.kvr-wal），无法安全打开。"
                       "两个文件都没有改动；把这个日志文件移到别处，就能打开上次保存的数据库。");
    for (const QStringList &command :
         {QStringList{"check", file}, QStringList{"add", file} + AddArguments, QStringList{"list", file}}) {
        const CliRun run = runCli(command);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.trimmed(), refusal);
    }
    QCOMPARE(bytesOf(file), before);
    QCOMPARE(bytesOf(file + "-wal"), log);
    QVERIFY(QFile::remove(file + "-wal"));
    QCOMPARE(runCli({"check", file}).out, QStringLiteral("ok\n"));
    QCOMPARE(linesOf(runCli({"list", file}).out).size(), 9);
}

void tst_cli_files::exhaustedIds()
{
    const QString file = dir.filePath("ids.kvr");
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(
                 db,
                 "INSERT INTO Users (ID, ParentID, Type, Name) VALUES (9223372036854775807, 2, 0, '末号')",
                 nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    const CliRun run = runCli(QStringList{"add", file} + AddArguments);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err.trimmed(),
             QStringLiteral("数据库的记录编号已经用完（最大的编号 9223372036854775807 已经给出），"
                            "不能再添加记录。"));
}

// A file read while another program adds members: its journal beside the
// file is that program's, in use, not one left behind; every read sees the
// file whole, as it stands between two saves.
void tst_cli_files::readingWhileAnotherProgramWrites()
{
    const QString file = dir.filePath("busy.kvr");
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    QProcess writer;
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("for i in $(seq 200); do \"$0\" --wait 10 add \"$1\" --name 写$i --sex F"
                                 " --birth '1990-01-27 10:00' --parent 2 >/dev/null || exit 1; done"),
                  QStringLiteral(KELO_CLI), file});
    QVERIFY(writer.waitForStarted());
    int reads = 0, lastCount = 0;
    while (writer.state() == QProcess::Running) {
        RecordStore reader;
        StoreError error;
        QVERIFY2(reader.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly, &error),
                 qPrintable(error.message() + " / " + error.cause));
        const int count = int(reader.IdsById().size());
        QVERIFY(count >= lastCount);
        lastCount = count;
        ++reads;
        writer.waitForFinished(20);
    }
    QCOMPARE(writer.exitCode(), 0);
    QVERIFY(reads > 0);
    RecordStore reader;
    QVERIFY(reader.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
    QCOMPARE(int(reader.IdsById().size()), 208);
    qInfo("%d reads while 200 members were added", reads);
}

QTEST_GUILESS_MAIN(tst_cli_files)
#include "tst_cli_files.moc"
