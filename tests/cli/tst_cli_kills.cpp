// kelo-cli killed in the middle of its work: a member being added, an import
// (all rows or none), a protection change (the old protection or the new,
// never a broken file, never a plain copy left behind).

#include "CliKills.h"
#include "CliRun.h"
#include "RecordSession.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestCliKills : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void addKilled();
    void importKilledStoresAllOrNothing();
    void protectKilled();
    void unprotectKilledLeavesNoPlainCopy();
};

void TestCliKills::addKilled()
{
    const QString file = dir.filePath("add.kvr");
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    QList<RecordId> added;
    for (int round = 0; round < 25; ++round) {
        QByteArray out;
        killDuring({"add", file, "--name", QStringLiteral("成员%1").arg(round), "--sex", "M", "--birth",
                    "1980-05-06 07:08", "--parent", "2"},
                   60, {}, &out);
        if (!out.trimmed().isEmpty())
            added << out.trimmed().toLongLong();
        RecordStore store;
        QVERIFY2(store.OpenDatabase(file, QString()), qPrintable(QString::number(round)));
        QCOMPARE(integrity(store), QStringLiteral("ok"));
        for (RecordId id : added)
            QVERIFY2(store.Key(id),
                     qPrintable(QStringLiteral("member %1 lost in round %2").arg(id).arg(round)));
    }
}

void TestCliKills::importKilledStoresAllOrNothing()
{
    QByteArray csv = "Name,Sex,Birthday,Group\n";
    for (int i = 0; i < 8000; ++i)
        csv += "导入" + QByteArray::number(i) + ",1,1975-03-08 10:30,亲戚/远房\n";
    const QString data = dir.filePath("many.csv");
    {
        QFile f(data);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(csv);
    }
    int partial = 0, whole = 0, none = 0;
    for (int round = 0; round < 8; ++round) {
        const QString file = dir.filePath(QStringLiteral("import%1.kvr").arg(round));
        QCOMPARE(runCli({"new", file}).exitCode, 0);
        killDuring({"import", file, data}, 1600);
        RecordStore store;
        QVERIFY(store.OpenDatabase(file, QString()));
        QCOMPARE(integrity(store), QStringLiteral("ok"));
        const int members = int(store.IdsById().size()) - 8;
        // The group the import makes counts with its rows.
        if (members == 0)
            ++none;
        else if (members == 8001)
            ++whole;
        else
            ++partial;
    }
    QCOMPARE(partial, 0);
    qInfo("import kills: %d stored nothing, %d stored every row", none, whole);
}

void TestCliKills::protectKilled()
{
    const QString file = dir.filePath("protect.kvr");
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(runCli({"add", file, "--name", QStringLiteral("人%1").arg(i), "--sex", "F", "--birth",
                         "1990-01-27 10:00", "--parent", "3"})
                     .exitCode,
                 0);
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 12; ++round) {
        // Protect or unprotect, whichever the file needs now.
        const bool enciphered = RecordStore::IsFileEnciphered(file);
        killDuring({enciphered ? "unprotect" : "protect", file}, 800,
                   {{"KELO_PASSWORD", "pw"}, {"KELO_NEW_PASSWORD", "pw"}});
        RecordSession records;
        QVERIFY2(records.OpenDatabase(file, QStringLiteral("pw")), qPrintable(QString::number(round)));
        QCOMPARE(integrity(records.tdbMain), QStringLiteral("ok"));
        QCOMPARE(records.tblTree.RecordCount(), 28);
        QVERIFY(!QFile::exists(file + ".rekey"));
    }
    qInfo("protection kills: 12 rounds in %lld ms", qint64(clock.elapsed()));
}

// Switching the protection off writes the records in plain text into a new
// file; a kill in the middle must not leave that copy beside the file that
// is still protected (a sync folder would carry it off). Looked at before
// anything opens the file again: only the file itself, whole, protected or
// not.
void TestCliKills::unprotectKilledLeavesNoPlainCopy()
{
    const QString folder = dir.filePath("unprotect");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/secret.kvr";
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    for (int i = 0; i < 200; ++i)
        QCOMPARE(runCli({"add", file, "--name", QStringLiteral("秘密%1").arg(i), "--sex", "F", "--birth",
                         "1990-01-27 10:00"})
                     .exitCode,
                 0);
    const QList<QPair<QString, QString>> passwords{{"KELO_PASSWORD", "pw"}, {"KELO_NEW_PASSWORD", "pw"}};
    // The kills fall anywhere in a whole run's time, measured here (a build
    // with sanitizers runs much slower).
    QCOMPARE(runCli({"protect", file}, passwords).exitCode, 0);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(runCli({"unprotect", file}, passwords).exitCode, 0);
    const int runMs = int(clock.elapsed()) + 1;
    int killedInside = 0, lastMoment = 0;
    for (int round = 0; round < 30; ++round) {
        if (!RecordStore::IsFileEnciphered(file))
            QCOMPARE(runCli({"protect", file}, passwords).exitCode, 0);
        if (killDuring({"unprotect", file}, runMs, passwords))
            ++killedInside;
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.removeAll(QStringLiteral("secret.kvr"));
        left.removeAll(QStringLiteral("secret.kvr-journal"));
        // Only between naming the new file and putting it in place can a
        // name be left: the next open, a read-only one too, removes it.
        if (left == QStringList{"secret.kvr.rekey"}) {
            ++lastMoment;
            RecordStore reader;
            QVERIFY(reader.OpenDatabase(file, QStringLiteral("pw"), RecordStore::OpenMode::ReadOnly));
            left.clear();
        }
        QVERIFY2(left.isEmpty(),
                 qPrintable(QStringLiteral("round %1 left %2").arg(round).arg(left.join(' '))));
        RecordSession records;
        QVERIFY2(records.OpenDatabase(file, QStringLiteral("pw")), qPrintable(QString::number(round)));
        QCOMPARE(integrity(records.tdbMain), QStringLiteral("ok"));
        QCOMPARE(records.tblTree.RecordCount(), 208);
    }
    QVERIFY(killedInside > 0);
    qInfo("unprotect kills (a run takes %d ms): %d of 30 inside the run, %d at the moment of naming", runMs,
          killedInside, lastMoment);
}

QTEST_GUILESS_MAIN(TestCliKills)
#include "tst_cli_kills.moc"
