// Rows of BirthFacts that another tool wrote past the table's checks: check
// names each with its ID and fails as for a damaged file, and export and the
// store read them as the defaults, never as a real place or convention.

#include "CliRun.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

namespace {

// Runs sql on file with the table's checks switched off, as a tool that
// does not know them would write.
bool writePastChecks(const QString &file, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char *error = nullptr;
    const QByteArray script = "PRAGMA ignore_check_constraints = ON; " + sql;
    const bool ok = sqlite3_exec(db, script.constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning("%s: %s", script.constData(), error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

}  // namespace

class TestCliBirthFacts : public QObject {
    Q_OBJECT
    CliFolder m_folder{u'f'};

    // A new file with member 9 born in 北京 at 116.4°E 39.9°N, cast by true
    // solar time, the 子 hour on the same day and a leap month as its own,
    // and member 10 with the default facts.
    QString fileWithFacts()
    {
        const QString file = m_folder.newFile();
        runCli({"add", file, "--name", "张三", "--sex", "M", "--birth", "1990-01-27 10:00"});
        runCli({"add", file, "--name", "李四", "--sex", "F", "--birth", "1985-05-05 05:05"});
        RecordStore store;
        if (!store.OpenDatabase(file, QString()))
            return {};
        UsersRecord zhang = store.ReadRecord(9);
        zhang.Facts.TrueSolarTime = true;
        zhang.Facts.HasPlace = true;
        zhang.Facts.Longitude = 116.4;
        zhang.Facts.Latitude = 39.9;
        zhang.Facts.ZiHour = ZiHourRule::SameDay;
        zhang.Facts.LeapMonth = LeapMonthRule::Own;
        store.UpdateRecord(zhang);
        return file;
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void checkPassesFactsTheProgramWrote()
    {
        const CliRun run = runCli({"check", fileWithFacts()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("ok\n"));
        QCOMPARE(run.exitCode, 0);
    }

    void checkNamesForbiddenFacts_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("problem");  // the line after the damage message
        QTest::newRow("longitude text")
            << QByteArray("UPDATE BirthFacts SET Longitude = 'abc' WHERE ID = 9")
            << "BirthFacts 中 ID 为 9 的行：Longitude 应为 -180 到 180 之间的度数，而不是“abc”";
        QTest::newRow("latitude blob")
            << QByteArray("UPDATE BirthFacts SET Latitude = x'0102' WHERE ID = 9")
            << "BirthFacts 中 ID 为 9 的行：Latitude 应为 -90 到 90 之间的度数，而不是“二进制数据”";
        QTest::newRow("longitude 180.5")
            << QByteArray("UPDATE BirthFacts SET Longitude = 180.5 WHERE ID = 9")
            << "BirthFacts 中 ID 为 9 的行：Longitude 应为 -180 到 180 之间的度数，而不是“180.5”";
        QTest::newRow("latitude -90.5")
            << QByteArray("UPDATE BirthFacts SET Latitude = -90.5 WHERE ID = 9")
            << "BirthFacts 中 ID 为 9 的行：Latitude 应为 -90 到 90 之间的度数，而不是“-90.5”";
        QTest::newRow("latitude alone")
            << QByteArray("UPDATE BirthFacts SET Longitude = NULL WHERE ID = 9")
            << "BirthFacts 中 ID 为 9 的行：Longitude 和 Latitude 应同时有值或同时为空";
        QTest::newRow("true solar time 2")
            << QByteArray("UPDATE BirthFacts SET TrueSolarTime = 2 WHERE ID = 9")
            << "BirthFacts 中 ID 为 9 的行：TrueSolarTime 应为 0 或 1，而不是“2”";
        QTest::newRow("zi hour 1.5") << QByteArray("UPDATE BirthFacts SET ZiHour = 1.5 WHERE ID = 9")
                                     << "BirthFacts 中 ID 为 9 的行：ZiHour 应为 0 或 1，而不是“1.5”";
        QTest::newRow("leap month 3") << QByteArray("UPDATE BirthFacts SET LeapMonth = 3 WHERE ID = 9")
                                      << "BirthFacts 中 ID 为 9 的行：LeapMonth 应为 0、1 或 2，而不是“3”";
        QTest::newRow("leap month text")
            << QByteArray("UPDATE BirthFacts SET LeapMonth = 'own' WHERE ID = 9")
            << "BirthFacts 中 ID 为 9 的行：LeapMonth 应为 0、1 或 2，而不是“own”";
        QTest::newRow("two values of one row")
            << QByteArray("UPDATE BirthFacts SET Longitude = 'abc', ZiHour = -1 WHERE ID = 9")
            << "BirthFacts 中 ID 为 9 的行：Longitude 应为 -180 到 180 之间的度数，而不是“abc”；"
               "ZiHour 应为 0 或 1，而不是“-1”";
        QTest::newRow("no such record")
            << QByteArray("INSERT INTO BirthFacts (ID, TrueSolarTime) VALUES (77, 1)")
            << "BirthFacts 中 ID 为 77 的行：没有 ID 为 77 的成员";
        QTest::newRow("a group") << QByteArray("INSERT INTO BirthFacts (ID, TrueSolarTime) VALUES (3, 1)")
                                 << "BirthFacts 中 ID 为 3 的行：ID 为 3 的记录不是成员";
    }
    void checkNamesForbiddenFacts()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, problem);
        const QString file = fileWithFacts();
        QVERIFY(writePastChecks(file, sql));
        const CliRun run = runCli({"check", file});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(
            linesOf(run.err),
            (QStringList{QStringLiteral("数据库文件“%1”已损坏。").arg(QFileInfo(file).fileName()), problem}));
    }

    void exportReadsForbiddenFactsAsTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("facts");  // TrueSolarTime to LeapMonth of member 9 in the CSV
        QTest::addColumn<QString>("reason");
        QTest::newRow("longitude text")
            << QByteArray("UPDATE BirthFacts SET Longitude = 'abc' WHERE ID = 9") << "1,,,same-day,own"
            << "Longitude 应为 -180 到 180 之间的度数，而不是“abc”";
        QTest::newRow("latitude blob")
            << QByteArray("UPDATE BirthFacts SET Latitude = x'00' WHERE ID = 9") << "1,,,same-day,own"
            << "Latitude 应为 -90 到 90 之间的度数，而不是“二进制数据”";
        QTest::newRow("zi hour 1.5") << QByteArray("UPDATE BirthFacts SET ZiHour = 1.5 WHERE ID = 9")
                                     << "1,116.4000,39.9000,next-day,own"
                                     << "ZiHour 应为 0 或 1，而不是“1.5”";
        QTest::newRow("leap month 2.5") << QByteArray("UPDATE BirthFacts SET LeapMonth = 2.5 WHERE ID = 9")
                                        << "1,116.4000,39.9000,same-day,next"
                                        << "LeapMonth 应为 0、1 或 2，而不是“2.5”";
        QTest::newRow("true solar time blob")
            << QByteArray("UPDATE BirthFacts SET TrueSolarTime = x'31' WHERE ID = 9")
            << "0,116.4000,39.9000,same-day,own"
            << "TrueSolarTime 应为 0 或 1，而不是“二进制数据”";
    }
    void exportReadsForbiddenFactsAsTheDefaults()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, facts);
        QFETCH(QString, reason);
        const QString file = fileWithFacts();
        QVERIFY(writePastChecks(file, sql));
        const CliRun run = runCli({"export", file, "--csv"});
        QCOMPARE(run.exitCode, 0);
        const QStringList rows = run.out.split(QStringLiteral("\r\n"));
        QVERIFY2(rows.value(1).startsWith("张三,") && rows.value(1).endsWith(",," + facts + ",,,0,"),
                 qPrintable(rows.value(1)));
        QVERIFY2(rows.value(2).startsWith("李四,") && rows.value(2).endsWith(",0,,,next-day,next,,,0,"),
                 qPrintable(rows.value(2)));
        QCOMPARE(linesOf(run.err),
                 QStringList{"警告：成员 9 的出生资料（BirthFacts）不合规定，按默认值导出：" + reason});
    }

    void exportSaysNothingOfARowOfNoMember()
    {
        const QString file = fileWithFacts();
        QVERIFY(writePastChecks(file, "INSERT INTO BirthFacts (ID, Longitude) VALUES (77, 'abc')"));
        const CliRun run = runCli({"export", file, "--csv"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        QCOMPARE(linesOf(run.out).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestCliBirthFacts)
#include "tst_cli_birthfacts.moc"
