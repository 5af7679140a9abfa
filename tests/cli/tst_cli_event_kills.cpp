// kelo-cli killed (SIGKILL) at random moments while it stores life events:
// an event being added, the first of a file among them (the table and its
// index come together or not at all), and an import with events (every
// member and event, or none). The file always opens, whole, and holds no
// half of anything.

#include "CliKills.h"
#include "CliRun.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace {

qint64 count(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
}

// The rows of Events, every one of them readable: -1 when one is not.
qint64 wholeEvents(RecordStore &store)
{
    if (count(store.handle(), "SELECT count(*) FROM sqlite_master WHERE name = 'Events'") == 0)
        return 0;
    qint64 readable = 0;
    for (const KeyEntry &e : store.Keys().ById())
        readable += qint64(store.EventsOf(e.id).size());
    return readable == count(store.handle(), "SELECT count(*) FROM Events") ? readable : -1;
}

}  // namespace

class TestCliEventKills : public QObject {
    Q_OBJECT

    CliFolder m_folder{u'k'};

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void eventAddKilled()
    {
        const QString file = m_folder.newFile();
        QCOMPARE(runCli({"add", file, "--name", "张三", "--sex", "M", "--birth", "1980-03-05 10:30"}).out,
                 QStringLiteral("9\n"));
        // The kills fall anywhere in a whole run's time, measured here.
        QElapsedTimer clock;
        clock.start();
        const QString measured = m_folder.newFile();
        QCOMPARE(
            runCli({"add", measured, "--name", "李四", "--sex", "M", "--birth", "1980-03-05 10:30"}).exitCode,
            0);
        QCOMPARE(runCli({"event", "add", measured, "9", "2015", "离婚"}).exitCode, 0);
        const int runMs = int(clock.elapsed() / 2) + 1;
        // Some kills come after the run, so that stored events are checked too.
        const int killWithin = runMs * 3 / 2;
        QList<qint64> printed;
        int inside = 0;
        for (int round = 0; round < 30; ++round) {
            QByteArray out;
            inside += killDuring({"event", "add", file, "9", QStringLiteral("20%1").arg(10 + round), "升职",
                                  "--note", QStringLiteral("第 %1 次").arg(round)},
                                 killWithin, {}, &out)
                          ? 1
                          : 0;
            if (!out.trimmed().isEmpty())
                printed << out.trimmed().toLongLong();
            RecordStore store;
            QVERIFY2(store.OpenDatabase(file, QString()), qPrintable(QString::number(round)));
            QCOMPARE(integrity(store), QStringLiteral("ok"));
            QVERIFY2(wholeEvents(store) >= printed.size(), qPrintable(QString::number(round)));
            QList<qint64> stored;
            for (const LifeEvent &e : store.EventsOf(9))
                stored << e.eventId;
            for (qint64 id : printed)
                QVERIFY2(stored.contains(id),
                         qPrintable(QStringLiteral("event %1 lost in round %2").arg(id).arg(round)));
        }
        QVERIFY(inside > 0);
        qInfo("event add kills (a run takes about %d ms): %d of 30 inside the run, %lld events stored", runMs,
              inside, qint64(printed.size()));
    }

    void importWithEventsKilledStoresAllOrNothing()
    {
        constexpr int members = 3000;
        QByteArray csv = "Name,Sex,Birthday,Group\n";
        for (int i = 0; i < members; ++i)
            csv += "导入" + QByteArray::number(i) + ",1,1975-03-08 10:30,亲戚/远房\n";
        csv += "Member,Name,Date,Kind,SubKind,Note\n";
        for (int i = 1; i <= members; ++i)
            csv += QByteArray::number(i) + ",导入" + QByteArray::number(i - 1) + ",2001-0"
                   + QByteArray::number(1 + i % 9) + ",婚恋,结婚,第一次\n";
        const QString data = m_folder.path(QStringLiteral("csv"));
        writeBytes(data, csv);
        QElapsedTimer clock;
        clock.start();
        const QString measured = m_folder.newFile();
        QCOMPARE(runCli({"import", measured, data}).out, QStringLiteral("%1\n事件 %1\n").arg(members));
        const int runMs = int(clock.elapsed()) + 1;
        int none = 0, whole = 0, partial = 0;
        for (int round = 0; round < 8; ++round) {
            const QString file = m_folder.newFile();
            killDuring({"import", file, data}, runMs * 3 / 2);
            RecordStore store;
            QVERIFY(store.OpenDatabase(file, QString()));
            QCOMPARE(integrity(store), QStringLiteral("ok"));
            // The group the import makes counts with its rows.
            const qint64 records = qint64(store.IdsById().size()) - 8;
            const qint64 events = wholeEvents(store);
            if (records == 0 && events == 0)
                ++none;
            else if (records == members + 1 && events == members)
                ++whole;
            else
                ++partial;
        }
        QCOMPARE(partial, 0);
        qInfo("import kills (a run takes %d ms): %d stored nothing, %d stored every member and event", runMs,
              none, whole);
    }
};

QTEST_GUILESS_MAIN(TestCliEventKills)
#include "tst_cli_event_kills.moc"
