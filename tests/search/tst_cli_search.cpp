// kelo-cli find and stats on real files: the IDs found one a line, the count
// and the JSON form, a group, conventions chosen for the search, the 2 × 2
// table and the distributions of a file worked by hand, and queries and
// options refused with exit status 2.

#include "CaseSearch.h"
#include "CliRun.h"
#include "SearchFixtures.h"

using namespace chartsearch;

class CliSearch : public QObject {
    Q_OBJECT

    CliFolder m_folder{u's'};
    QString m_small;   // the hand-worked file
    QString m_random;  // random members
    QList<UsersRecord> m_members;

    static QStringList ids(const std::vector<RecordId> &list)
    {
        QStringList out;
        for (RecordId id : list)
            out << QString::number(id);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_small = m_folder.path(QStringLiteral("kvr"));
        m_random = m_folder.path(QStringLiteral("kvr"));
        {
            RecordSession records;
            QVERIFY(RecordStore::NewDatabase(m_small));
            QVERIFY(records.OpenDatabase(m_small, QString()));
            fixtures::AddHandWorkedMembers(records.tdbMain);
        }
        RecordSession records;
        QVERIFY(RecordStore::NewDatabase(m_random));
        QVERIFY(records.OpenDatabase(m_random, QString()));
        m_members = fixtures::AddRandomMembers(records.tdbMain, 150, 7);
        // 二十人 holds the first ten members, its subgroup 十人 the next ten.
        auto group = [&](RecordId parent, const QString &name) {
            UsersRecord g = FreshUsersRecord();
            g.Type = TypeGroup;
            g.ParentID = parent;
            g.Name = name;
            return records.tdbMain.InsertRecord(g);
        };
        const RecordId twenty = group(1, QStringLiteral("二十人"));
        const RecordId ten = group(twenty, QStringLiteral("十人"));
        for (int i = 0; i < 20; ++i) {
            UsersRecord m = records.tdbMain.ReadRecord(m_members[i].ID);
            m.ParentID = i < 10 ? twenty : ten;
            records.tdbMain.UpdateRecord(m);
        }
    }

    // The IDs of the members whose board shows 化忌 in 夫妻, one a line;
    // with --count "found/searched".
    void findPrintsTheMembersTheBoardShows()
    {
        std::vector<RecordId> want;
        for (const UsersRecord &m : m_members) {
            CastSettings s = fixtures::SettingsOf(m);
            bool always = true;
            for (int hour = 0; hour < (m.Facts.HourUnknown ? 12 : 1) && always; ++hour) {
                s.candidateHour = hour;
                const fixtures::Reading r =
                    fixtures::ReadChart(PlanCast(m.Birthday, s), m.Sex, s.transformations);
                always = r.transformed(3) == r.named(QStringLiteral("夫妻"));
            }
            if (always)
                want.push_back(m.ID);
        }
        const CliRun run = runCli({"find", m_random, "化忌@夫妻"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(linesOf(run.out), ids(want));
        const CliRun count = runCli({"find", m_random, "化忌@夫妻", "--count"});
        QCOMPARE(count.out, QStringLiteral("%1/150\n").arg(want.size()));
    }

    // The hand-worked file: 命宫=寅 holds for members 1, 2, 3 and 8 (IDs 9,
    // 10, 11, 16); member 10 (ID 18) has an unknown hour, the 1901 birth (ID
    // 19) is not cast.
    void findJson()
    {
        const CliRun run = runCli({"find", m_small, "命宫=寅", "--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("{\"query\":\"命宫=寅\",\"searched\":10,\"found\":[9,10,11,16],"
                                         "\"undetermined\":[18],\"uncast\":[19]}\n"));
        const CliRun count = runCli({"find", m_small, "命宫=寅", "--json", "--count"});
        QCOMPARE(count.out, QStringLiteral("{\"query\":\"命宫=寅\",\"searched\":10,\"found\":4,"
                                           "\"undetermined\":1,\"uncast\":1}\n"));
    }

    // --undetermined lists the members the query cannot decide with the
    // 时辰 it holds in. Member 10 (ID 18) is born on the 15th of the 4th
    // month: 命宫 counts forward from 寅 to 巳, then back by the hour, so it
    // stands on 寅 at 卯 only and on 子 at 巳 only.
    void undeterminedWithTheirHours()
    {
        const CliRun one = runCli({"find", m_small, "命宫=寅", "--undetermined"});
        QCOMPARE(one.exitCode, 0);
        QCOMPARE(one.out, QStringLiteral("18\t卯\n"));
        const CliRun two = runCli({"find", m_small, "命宫=寅 或 命宫=子", "--undetermined"});
        QCOMPARE(two.out, QStringLiteral("18\t卯 巳\n"));
        QCOMPARE(runCli({"find", m_small, "命宫=寅", "--undetermined", "--count"}).out,
                 QStringLiteral("1/10\n"));
        const CliRun json = runCli({"find", m_small, "命宫=寅 或 命宫=子", "--undetermined", "--json"});
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(json.out,
                 QStringLiteral("{\"query\":\"命宫=寅 或 命宫=子\",\"searched\":10,\"found\":[9,10,11,13,16],"
                                "\"undetermined\":[18],\"uncast\":[19],"
                                "\"undeterminedHours\":[{\"ID\":18,\"hours\":[\"卯\",\"巳\"]}]}\n"));
    }

    // The random file: each member of unknown hour whose board shows 化忌 in
    // 夫妻 in some 时辰 and not in others is listed with exactly those.
    void undeterminedHoursAsTheBoardShows()
    {
        static const QString hours = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
        QStringList want;
        for (const UsersRecord &m : m_members) {
            if (!m.Facts.HourUnknown)
                continue;
            CastSettings s = fixtures::SettingsOf(m);
            QStringList holds;
            for (int hour = 0; hour < 12; ++hour) {
                s.candidateHour = hour;
                const fixtures::Reading r =
                    fixtures::ReadChart(PlanCast(m.Birthday, s), m.Sex, s.transformations);
                if (r.transformed(3) == r.named(QStringLiteral("夫妻")))
                    holds << hours.mid(hour, 1);
            }
            if (!holds.isEmpty() && holds.size() < 12)
                want << QString::number(m.ID) + u'\t' + holds.join(u' ');
        }
        QVERIFY(want.size() >= 2);
        const CliRun run = runCli({"find", m_random, "化忌@夫妻", "--undetermined"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(linesOf(run.out), want);
    }

    // --group searches the members beneath a group, its subgroups' too;
    // conventions chosen for the search replace each member's own.
    void groupAndConventions()
    {
        QStringList first;
        for (int i = 0; i < 20; ++i)
            first << QString::number(m_members[i].ID);
        QCOMPARE(linesOf(runCli({"find", m_random, "全部", "--group", "二十人"}).out), first);
        QCOMPARE(linesOf(runCli({"find", m_random, "全部", "--group", "二十人/十人"}).out), first.mid(10));

        // Under one school for all, 化忌 goes where that school's table puts it.
        std::vector<RecordId> want;
        for (const UsersRecord &m : m_members) {
            if (m.Facts.HourUnknown)
                continue;
            CastSettings s = fixtures::SettingsOf(m);
            s.transformations = QStringLiteral("ziyun");
            const fixtures::Reading r =
                fixtures::ReadChart(PlanCast(m.Birthday, s), m.Sex, s.transformations);
            if (r.mark.value(QStringLiteral("太阳")) == QStringLiteral("忌"))
                want.push_back(m.ID);
        }
        const CliRun school = runCli({"find", m_random, "太阳化忌", "--transformations", "ziyun"});
        QCOMPARE(school.exitCode, 0);
        // A member with an unknown hour counts when 太阳化忌 holds all day.
        QStringList found = linesOf(school.out);
        for (const UsersRecord &m : m_members)
            if (m.Facts.HourUnknown)
                found.removeAll(QString::number(m.ID));
        QCOMPARE(found, ids(want));
    }

    void statsByHand()
    {
        const CliRun table = runCli({"stats", m_small, "命宫=寅", "--by", "事件=离婚"});
        QCOMPARE(table.exitCode, 0);
        QCOMPARE(table.out, QStringLiteral("A：命宫=寅\n"
                                           "B：事件=离婚\n"
                                           "\n"
                                           "                 B      非 B      合计   B 所占\n"
                                           "A                2         2         4    50.0 %\n"
                                           "非 A             2         3         5    40.0 %\n"
                                           "合计             4         5         9    44.4 %\n"
                                           "\n"
                                           "时辰不详、无法判定的 1 人不计入。\n"));
        const CliRun csv = runCli({"stats", m_small, "命宫=寅", "--by", "事件=离婚", "--csv"});
        QCOMPARE(linesOf(csv.out).value(1), QStringLiteral("\"A：命宫=寅\",\"2\",\"2\",\"4\",\"50.0 %\""));

        const CliRun all = runCli({"stats", m_small, "全部"});
        QCOMPARE(all.exitCode, 0);
        const QStringList lines = linesOf(all.out);
        QCOMPARE(lines.first(), QStringLiteral("全部：10 / 10，100.0 %"));
        QVERIFY(lines.contains(QStringLiteral("五行局（9 人，时辰不详、无法判定的 1 人不计）")));
        QVERIFY(lines.contains(QStringLiteral("土五局         5    55.6 %")));
        QVERIFY(lines.contains(QStringLiteral("寅             4    44.4 %")));
    }

    // The mark stands under the faulty character as a terminal shows the
    // two lines: a tab to the next multiple of 8, a Chinese character two
    // columns, an en space one.
    void markUnderTheFault_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("fault");  // the text from the faulty character on
        QTest::newRow("tab") << QStringLiteral("紫微@命宫\t且 化忌@夫妇") << QStringLiteral("夫妇");
        QTest::newRow("two tabs") << QStringLiteral("紫微@命宫\t且\t化忌@夫妇") << QStringLiteral("夫妇");
        QTest::newRow("en space") << QStringLiteral("紫微@命宫\u2002且 化忌@夫妇") << QStringLiteral("夫妇");
        QTest::newRow("fullwidth") << QStringLiteral("紫微＠命宫　且　化忌＠夫妇") << QStringLiteral("夫妇");
    }
    void markUnderTheFault()
    {
        QFETCH(QString, query);
        QFETCH(QString, fault);
        // The columns a terminal takes for text from column 0.
        const auto columns = [](const QString &text) {
            int column = 0;
            for (QChar c : text)
                column = c == u'\t'
                             ? (column / 8 + 1) * 8
                             : column + (c.script() == QChar::Script_Han || c == u'＠' || c == u'　' ? 2 : 1);
            return column;
        };
        const CliRun run = runCli({"find", m_small, query});
        QCOMPARE(run.exitCode, 2);
        const QStringList lines = run.err.split(u'\n');
        QVERIFY2(lines.size() >= 3, qPrintable(run.err));
        const QString shown = lines[1], mark = lines[2];
        QCOMPARE(shown, QStringLiteral("  ") + query);
        QVERIFY2(mark.endsWith(u'^'), qPrintable(mark));
        QCOMPARE(columns(mark.chopped(1)), columns(shown.left(shown.size() - fault.size())));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown palace")
            << QStringList{"find", "FILE", "化忌@夫妇"}
            << QStringLiteral("查询有误：第 4 个字符：不认识的宫名“夫妇”（宫名如 命宫 "
                              "夫妻 财帛，地支如 子 午，或 身宫）\n  化忌@夫妇\n       ^\n");
        QTest::newRow("event not in the file") << QStringList{"find", "FILE", "事件=离昏"}
                                               << QStringLiteral("查询有误：第 4 个字符：没有这种事件“离昏”");
        QTest::newRow("stats by")
            << QStringList{"stats", "FILE", "命宫=寅", "--by", "命宫=寅 且"}
            << QStringLiteral("查询有误：第 6 个字符：“且”后面缺少条件\n  命宫=寅 且\n          ^\n");
        QTest::newRow("zi hour") << QStringList{"find", "FILE", "全部", "--zi-hour", "late"}
                                 << QStringLiteral("--zi-hour 应为 next-day 或 same-day，而不是“late”\n");
        QTest::newRow("solar time") << QStringList{"find", "FILE", "全部", "--solar-time", "yes"}
                                    << QStringLiteral("--solar-time 应为 on 或 off，而不是“yes”\n");
        QTest::newRow("group") << QStringList{"find", "FILE", "全部", "--group", "亲戚/远房"}
                               << QStringLiteral("没有分组“亲戚/远房”\n");
        QTest::newRow("no query")
            << QStringList{"find", "FILE"}
            << QStringLiteral(
                   "缺少参数，应写作 kelo-cli find FILE QUERY [--json] [--count] [--undetermined]\n");
    }

    // Refused with exit status 2 and the message first, nothing on standard
    // output.
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        arguments.replace(1, m_small);
        const CliRun run = runCli(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(CliSearch)
#include "tst_cli_search.moc"
