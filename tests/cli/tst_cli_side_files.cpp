// kelo-cli and what happens beside and under its file: an import whose file
// is replaced while it runs files nothing in either file, the private copies
// of killed reads are removed by the next run, and a named pipe at the
// journal's name is refused at once instead of holding the command for ever.

#include "../records/HotJournals.h"
#include "CliKills.h"
#include "CliRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestCliSideFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir temp;  // the commands' temporary folder

    QList<QPair<QString, QString>> tempEnv() const { return {{"TMPDIR", temp.path()}}; }
    // Whatever the commands left in their temporary folder.
    QStringList recoveryFolders() const
    {
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    void importIntoAReplacedFileFilesNothing_data();
    void importIntoAReplacedFileFilesNothing();
    void privateCopiesOfKilledReadsAreRemoved();
    void namedPipeAtTheJournalIsRefusedAtOnce();
};

void TestCliSideFiles::importIntoAReplacedFileFilesNothing_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("mv other.kvr over it") << false;
    QTest::newRow("cp other.kvr over it") << true;
}

// Another file put at the name while a long import writes: the import is
// refused as a whole, and the file at the name is the other file, byte for
// byte.
void TestCliSideFiles::importIntoAReplacedFileFilesNothing()
{
    QFETCH(bool, inPlace);
    const QString tag = inPlace ? "copied" : "renamed";
    const QString file = dir.filePath("import-" + tag + ".kvr");
    const QString other = dir.filePath("import-" + tag + "-other.kvr");
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    QCOMPARE(runCli({"new", other}).exitCode, 0);
    QCOMPARE(runCli({"add", other, "--name", "别的文件", "--sex", "F", "--birth", "1990-01-02 03:04",
                     "--parent", "2"})
                 .exitCode,
             0);
    const QByteArray otherBytes = fileBytes(other);
    QByteArray csv = "Name,Sex,Birthday\n";
    for (int i = 0; i < 20000; ++i)
        csv += "导入" + QByteArray::number(i) + ",1,1975-03-08 10:30\n";
    const QString data = dir.filePath("import-" + tag + ".csv");
    writeBytes(data, csv);

    QProcess import;
    import.start(QStringLiteral(KELO_CLI), {"import", file, data});
    import.closeWriteChannel();
    QVERIFY(import.waitForStarted());
    // The import's transaction has begun once its journal is there.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(file + "-journal") && import.state() == QProcess::Running
           && waited.elapsed() < 60000)
        QTest::qWait(2);
    QVERIFY2(import.state() == QProcess::Running, "the import ended before its file could be replaced");
    if (inPlace)
        writeBytes(file, otherBytes);
    else
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0);
    QVERIFY(import.waitForFinished(120000));
    const QString err = QString::fromUtf8(import.readAllStandardError());
    QVERIFY2(import.exitCode() != 0, qPrintable(err));
    QCOMPARE(import.readAllStandardOutput(), QByteArray());
    if (!inPlace)
        QVERIFY2(err.contains(QStringLiteral("已被移走、删除或替换")), qPrintable(err));
    QCOMPARE(fileBytes(file), otherBytes);
}

// A read killed while it recovered a private copy of a file with a journal
// beside it leaves that copy in the temporary folder; the next command
// removes it.
void TestCliSideFiles::privateCopiesOfKilledReadsAreRemoved()
{
    QVERIFY(temp.isValid());
    const QString source = dir.filePath("killed-source.kvr");
    QCOMPARE(runCli({"new", source}).exitCode, 0);
    QByteArray csv = "Name,Sex,Birthday\n";
    for (int i = 0; i < 2000; ++i)
        csv += "成员" + QByteArray::number(i) + ",1,1980-05-06 07:08\n";
    writeBytes(dir.filePath("killed.csv"), csv);
    QCOMPARE(runCli({"import", source, dir.filePath("killed.csv")}).exitCode, 0);
    const QString crashed = dir.filePath("killed.kvr");
    copyStoppedInsideSave(source, "DELETE FROM Users WHERE Type = 0", crashed);
    int left = 0;
    for (int round = 0; round < 30 && left == 0; ++round) {
        killDuring({"list", crashed}, 80, tempEnv());
        left = int(recoveryFolders().size());
    }
    qInfo("private folders left by the killed reads: %d", left);
    const CliRun run = runCli({"list", crashed}, tempEnv());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(recoveryFolders(), QStringList());
}

// A named pipe at the journal's name: every command that opens the file is
// refused at once, naming it, and no copy is made.
void TestCliSideFiles::namedPipeAtTheJournalIsRefusedAtOnce()
{
    const QString file = dir.filePath("pipe.kvr");
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    QCOMPARE(::mkfifo(QFile::encodeName(file + "-journal").constData(), 0600), 0);
    for (const QStringList &command : {QStringList{"check", file}, QStringList{"list", file},
                                       QStringList{"add", file, "--name", "甲", "--sex", "M", "--birth",
                                                   "1980-05-06 07:08", "--parent", "2"}}) {
        const CliRun run = runCli(command, tempEnv());
        QVERIFY2(run.exitCode != 0, qPrintable(command.first()));
        QVERIFY2(run.err.contains(QStringLiteral("pipe.kvr-journal：命名管道")), qPrintable(run.err));
    }
    QCOMPARE(recoveryFolders(), QStringList());
}

QTEST_GUILESS_MAIN(TestCliSideFiles)
#include "tst_cli_side_files.moc"
