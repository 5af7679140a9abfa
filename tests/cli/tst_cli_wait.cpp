// kelo-cli --wait: a command that finds the file held by another Kelo
// program tries again for the seconds given, so that scripts writing to one
// file at once all get their turn.

#include "CliRun.h"

#include <QRegularExpression>
#include <QSet>
#include <QThread>

namespace {

const QString InUse = QStringLiteral("正在被另一个 Kelo 程序使用");

QStringList addArguments(const QString &file, const QString &name)
{
    return {"add", file, "--name", name, "--sex", "F", "--birth", "1990-01-01 00:00"};
}

// A shell loop of `count` adds to file, each waiting up to 10 seconds; it
// stops at the first add that fails, with that add's exit status.
void startAddLoop(QProcess &loop, const QString &file, const QString &namePrefix, int count)
{
    loop.setProgram(QStringLiteral("/bin/sh"));
    loop.setArguments({"-c",
                       "i=1; while [ $i -le \"$3\" ]; do"
                       " \"$0\" --wait 10 add \"$1\" --name \"$2$i\" --sex M --birth '1990-01-01 00:00'"
                       " || exit $?; i=$((i + 1)); done",
                       QStringLiteral(KELO_CLI), file, namePrefix, QString::number(count)});
    loop.start();
}

}  // namespace

class TestCliWait : public QObject {
    Q_OBJECT
    CliFolder m_folder{u'w'};

    QString newFile() { return m_folder.newFile(); }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void twoScriptsAddingAtOnceBothFinish()
    {
        const QString file = newFile();
        constexpr int each = 200;
        QProcess first, second;
        startAddLoop(first, file, QStringLiteral("甲"), each);
        startAddLoop(second, file, QStringLiteral("乙"), each);
        QVERIFY(first.waitForFinished(-1));
        QVERIFY(second.waitForFinished(-1));
        QCOMPARE(QString::fromUtf8(first.readAllStandardError()), QString());
        QCOMPARE(QString::fromUtf8(second.readAllStandardError()), QString());
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);

        // Each add printed the ID it gave; together they are the 400 members
        // of the file, none twice.
        QSet<RecordId> printed;
        for (QProcess *loop : {&first, &second})
            for (const QString &id : linesOf(QString::fromUtf8(loop->readAllStandardOutput())))
                printed.insert(id.toLongLong());
        QCOMPARE(printed.size(), 2 * each);
        QSet<RecordId> members;
        QSet<QString> names;
        for (const UsersRecord &r : storedRecords(file))
            if (r.Type == TypeMember) {
                members.insert(r.ID);
                names.insert(r.Name);
            }
        QCOMPARE(members, printed);
        for (int i = 1; i <= each; ++i) {
            QVERIFY(names.contains(QStringLiteral("甲%1").arg(i)));
            QVERIFY(names.contains(QStringLiteral("乙%1").arg(i)));
        }
    }

    void waitingAddGetsTheFileWhenItIsReleased()
    {
        const QString file = newFile();
        auto holder = std::make_unique<RecordStore>();
        QVERIFY(holder->OpenDatabase(file, QString()));

        QProcess waiting;
        waiting.start(QStringLiteral(KELO_CLI), QStringList{"--wait", "60"} + addArguments(file, "等待者"));
        QVERIFY(waiting.waitForStarted());
        QThread::msleep(500);  // the add finds the file held at first
        holder.reset();
        QVERIFY(waiting.waitForFinished(-1));
        QCOMPARE(QString::fromUtf8(waiting.readAllStandardError()), QString());
        QCOMPARE(waiting.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(waiting.readAllStandardOutput()), QStringLiteral("9\n"));
        QCOMPARE(storedRecords(file).value(8).Name, QStringLiteral("等待者"));
    }

    void waitingEndsWithTheRefusalWhileTheFileStaysHeld_data()
    {
        QTest::addColumn<QStringList>("arguments");  // %1 the file
        QTest::newRow("add") << QStringList{"--wait", "0.5",   "add", "%1",      "--name",
                                            "甲",     "--sex", "F",   "--birth", "1990-01-01 00:00"};
        QTest::newRow("new --force") << QStringList{"new", "%1", "--force", "--wait=0.5"};
        QTest::newRow("protect") << QStringList{"protect", "%1", "--wait", "0.5"};
    }
    void waitingEndsWithTheRefusalWhileTheFileStaysHeld()
    {
        QFETCH(QStringList, arguments);
        const QString file = newFile();
        arguments.replaceInStrings(QStringLiteral("%1"), file);
        RecordStore holder;
        QVERIFY(holder.OpenDatabase(file, QString()));
        const CliRun run = runCli(arguments, {{"KELO_NEW_PASSWORD", "x"}});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(InUse), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    void everyCommandTakesTheWait_data()
    {
        QTest::addColumn<QStringList>("arguments");  // %1 the file, %2 a CSV file
        QTest::addColumn<QString>("out");            // a pattern of standard output
        QTest::newRow("new, after") << QStringList{"new", "%1", "--force", "--wait", "3"} << "^$";
        QTest::newRow("check, before") << QStringList{"--wait", "3", "check", "%1"} << "^ok\n$";
        QTest::newRow("check, before with =") << QStringList{"--wait=3", "check", "%1"} << "^ok\n$";
        QTest::newRow("add, among the options")
            << QStringList{"add", "%1",    "--name", "甲",      "--wait",
                           "2.5", "--sex", "F",      "--birth", "1990-01-01 00:00"}
            << "^9\n$";
        QTest::newRow("list, after") << QStringList{"list", "%1", "--wait", "0"} << "^1\t-1\t";
        QTest::newRow("export, before") << QStringList{"--wait", "1", "export", "%1", "--csv"} << "^Name,";
        QTest::newRow("import, after") << QStringList{"import", "%1", "%2", "--wait", "1"} << "^1\n$";
        QTest::newRow("protect, before") << QStringList{"--wait", "1", "protect", "%1"} << "^$";
        QTest::newRow("unprotect, after") << QStringList{"unprotect", "%1", "--wait", "1"} << "^$";
    }
    void everyCommandTakesTheWait()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        const QString file = newFile();
        const QString csv = m_folder.filePath(QStringLiteral("one.csv"));
        writeBytes(csv, "Name,Birthday\r\n王五,1990-01-01 00:00\r\n");
        arguments.replaceInStrings(QStringLiteral("%1"), file).replaceInStrings(QStringLiteral("%2"), csv);
        const CliRun run = runCli(arguments, {{"KELO_NEW_PASSWORD", "x"}, {"KELO_PASSWORD", "x"}});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(QRegularExpression(out).match(run.out).hasMatch(), qPrintable(run.out));
    }

    void badWaitIsBadUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");  // %1 the file
        QTest::addColumn<QString>("message");
        QTest::newRow("no number") << QStringList{"--wait", "abc", "list", "%1"}
                                   << "--wait 应为 0 到 86400 之间的秒数，而不是“abc”";
        QTest::newRow("negative") << QStringList{"list", "%1", "--wait", "-1"}
                                  << "--wait 应为 0 到 86400 之间的秒数，而不是“-1”";
        QTest::newRow("empty") << QStringList{"list", "%1", "--wait="}
                               << "--wait 应为 0 到 86400 之间的秒数，而不是“”";
        QTest::newRow("beyond a day") << QStringList{"--wait=86401", "list", "%1"}
                                      << "--wait 应为 0 到 86400 之间的秒数，而不是“86401”";
        QTest::newRow("no value") << QStringList{"--wait"} << "选项 --wait 缺少它的值";
        QTest::newRow("before and after")
            << QStringList{"--wait", "1", "list", "%1", "--wait", "2"} << "选项 --wait 给了不止一次";
    }
    void badWaitIsBadUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const QString file = newFile();
        arguments.replaceInStrings(QStringLiteral("%1"), file);
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(linesOf(run.err).value(0), message);
        QVERIFY(run.err.contains("usage: kelo-cli"));
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestCliWait)
#include "tst_cli_wait.moc"
