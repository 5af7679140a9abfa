// kelo-cli and members' life events: event add and events on real files,
// the refusals of a bad date, kind or ID (nothing written), export and
// import carrying the events (the round trip, all or nothing), and check
// listing rows another tool wrote past the program's checks.

#include "CliRun.h"

#include <sqlite3.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs SQL on a plain file as another tool would, the checks switched off.
bool rawExec(const QString &file, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK;
    ok = ok
         && sqlite3_exec(db, "PRAGMA ignore_check_constraints = ON;" + sql, nullptr, nullptr, nullptr)
                == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Every member's events as "name date title note", in the file's member
// order.
QStringList eventsOf(const QString &file)
{
    RecordStore store;
    QStringList lines;
    if (!store.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly))
        return {QStringLiteral("does not open")};
    for (const KeyEntry &e : store.Keys().ById())
        for (const LifeEvent &event : store.EventsOf(e.id))
            lines << QStringLiteral("%1 %2 %3/%4 %5")
                         .arg(e.name, event.date.text(), event.kind, event.subKind, event.note);
    return lines;
}

}  // namespace

class TestCliEvents : public QObject {
    Q_OBJECT

    CliFolder m_folder{u'e'};

    // A file with two members, 张三 (ID 9) and 李四 (ID 10).
    QString twoMembers()
    {
        const QString file = m_folder.newFile();
        for (const char *name : {"张三", "李四"})
            if (runCli({"add", file, "--name", QString::fromUtf8(name), "--sex", "M", "--birth",
                        "1980-03-05 10:30"})
                    .exitCode
                != 0)
                return {};
        return file;
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void eventsAddedAndListed()
    {
        const QString file = twoMembers();
        QVERIFY(!file.isEmpty());
        const CliRun first =
            runCli({"event", "add", file, "9", "2015", "离婚", "--note", "协议离婚，\t两人"});
        QCOMPARE(first.err, QString());
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.out, QStringLiteral("1\n"));
        QCOMPARE(runCli({"event", "add", file, "10", "1999-09", "学业"}).out, QStringLiteral("2\n"));
        QCOMPARE(runCli({"event", "add", file, "9", "2003-06-12", "结婚"}).out, QStringLiteral("3\n"));

        // By member, then by date; a note's tab shown as a blank.
        QCOMPARE(
            linesOf(runCli({"events", file}).out),
            (QStringList{"3\t9\t张三\t2003-06-12\t婚恋\t结婚\t",
                         "1\t9\t张三\t2015\t婚恋\t离婚\t协议离婚， 两人", "2\t10\t李四\t1999-09\t学业\t\t"}));
        const QList<QJsonObject> ofLi = jsonLines(runCli({"events", file, "10", "--json"}).out);
        QCOMPARE(ofLi.size(), 1);
        QCOMPARE(ofLi[0]["EventID"], QJsonValue(2));
        QCOMPARE(ofLi[0]["ID"], QJsonValue(10));
        QCOMPARE(ofLi[0]["Date"].toString(), QStringLiteral("1999-09"));
        QCOMPARE(ofLi[0]["Kind"].toString(), QStringLiteral("学业"));
        QCOMPARE(ofLi[0]["SubKind"], QJsonValue(QJsonValue::Null));
        QCOMPARE(eventsOf(file),
                 (QStringList{"张三 2003-06-12 婚恋/结婚 ", "张三 2015 婚恋/离婚 协议离婚，\t两人",
                              "李四 1999-09 学业/ "}));
    }

    // What is refused leaves the file as it was, with exit status 2.
    void refusedEventsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");  // after "event add FILE"
        QTest::addColumn<QString>("message");
        QTest::newRow("no such day") << QStringList{"9", "2015-02-29", "离婚"} << "2015 年 2 月没有 29 日";
        QTest::newRow("date shape")
            << QStringList{"9", "2015/2", "离婚"}
            << "事件日期应写作 YYYY、YYYY-MM 或 YYYY-MM-DD（如 2015、2015-06、2015-06-12），"
               "而不是“2015/2”";
        QTest::newRow("kind")
            << QStringList{"9", "2015", "婚姻"}
            << "事件类别“婚姻”不在列表中；可用的类别（括号里是细类）：婚恋（恋爱 订婚 结婚 分手 离婚 "
               "再婚）、家庭（生子 丧亲 分居）、事业（升职 降职 失业 创业 换工作 退休）、学业（升学 "
               "毕业 落榜）、财务（得财 破财 负债）、健康（手术 重病 住院）、意外（车祸 受伤 失窃）、"
               "迁移（搬迁 出国 移民）、官非（诉讼 牢狱）、其他";
        QTest::newRow("a group") << QStringList{"2", "2015", "离婚"}
                                 << "ID 为 2 的记录“亲戚”不是成员，不能记事件";
        QTest::newRow("no record") << QStringList{"99", "2015", "离婚"} << "没有 ID 为 99 的成员";
        QTest::newRow("no number") << QStringList{"张三", "2015", "离婚"}
                                   << "ID 应为成员的 ID（整数），而不是“张三”";
        QTest::newRow("missing kind")
            << QStringList{"9", "2015"}
            << "缺少参数，应写作 kelo-cli event add FILE ID DATE KIND [--note TEXT]";
        QTest::newRow("note too long") << QStringList{"9", "2015", "离婚", "--note", QString(1001, u'长')}
                                       << "事件备注太长：1001 个字符，最多 1000 个";
    }
    void refusedEventsWriteNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const QString file = twoMembers();
        QCOMPARE(runCli({"event", "add", file, "9", "2000", "其他"}).exitCode, 0);
        const QByteArray before = fileBytes(file);
        const CliRun run = runCli(QStringList{"event", "add", file} + arguments);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(linesOf(run.err).value(0), message);
        QCOMPARE(run.out, QString());
        QCOMPARE(fileBytes(file), before);
    }

    // The last EventID SQLite can give was given: told as such, not as a
    // full disk, and nothing written.
    void exhaustedEventIds()
    {
        const QString file = twoMembers();
        QCOMPARE(runCli({"event", "add", file, "9", "2015", "离婚"}).exitCode, 0);
        QVERIFY(rawExec(file, "INSERT INTO Events (EventID, ID, Date, Kind) "
                              "VALUES (9223372036854775807, 10, '2016', '其他');"));
        const QByteArray before = fileBytes(file);
        const CliRun run = runCli({"event", "add", file, "9", "2017", "其他"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.trimmed(),
                 QStringLiteral("数据库的事件编号已经用完（最大的编号 9223372036854775807 已经给出），"
                                "不能再添加事件。"));
        QCOMPARE(fileBytes(file), before);
    }

    // Export writes the events after the members, import reads them back
    // under the new members, and the file exported again is the same text.
    void exportAndImportCarryTheEvents()
    {
        const QString source = twoMembers();
        QCOMPARE(
            runCli({"add", source, "--name", "王五", "--sex", "F", "--birth", "1990-01-27 08:00"}).exitCode,
            0);
        for (const QStringList &e :
             {QStringList{"11", "2019-05", "生子", "--note", "女儿, \"小名\"\n第二行"},
              QStringList{"9", "2015", "离婚"}, QStringList{"11", "2010-01-01", "毕业"}})
            QCOMPARE(runCli(QStringList{"event", "add", source} + e).exitCode, 0);

        const CliRun exported = runCli({"export", source, "--csv"});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY(exported.out.endsWith(
            QStringLiteral("\r\nMember,Name,Date,Kind,SubKind,Note\r\n"
                           "1,张三,2015,婚恋,离婚,\r\n"
                           "3,王五,2010-01-01,学业,毕业,\r\n"
                           "3,王五,2019-05,家庭,生子,\"女儿, \"\"小名\"\"\n第二行\"\r\n")));
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv, exported.out.toUtf8());
        const QString target = m_folder.newFile();
        // An event already there stays, under its member.
        QCOMPARE(
            runCli({"add", target, "--name", "早先", "--sex", "M", "--birth", "1970-01-01 00:00"}).exitCode,
            0);
        QCOMPARE(runCli({"event", "add", target, "9", "1990", "出国"}).exitCode, 0);
        const CliRun imported = runCli({"import", target, csv});
        QCOMPARE(imported.err, QString());
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(imported.out, QStringLiteral("3\n事件 3\n"));
        QCOMPARE(eventsOf(target), QStringList{"早先 1990 迁移/出国 "} + eventsOf(source));

        const QList<QJsonObject> json = jsonLines(runCli({"export", source, "--json"}).out);
        QCOMPARE(json.size(), 3);
        QVERIFY(!json[1].contains("Events"));  // 李四 has none
        const QJsonArray wang = json[2]["Events"].toArray();
        QCOMPARE(wang.size(), 2);
        QCOMPARE(wang[1].toObject()["Date"].toString(), QStringLiteral("2019-05"));
        QCOMPARE(wang[1].toObject()["SubKind"].toString(), QStringLiteral("生子"));
        QCOMPARE(wang[1].toObject()["Note"].toString(), QStringLiteral("女儿, \"小名\"\n第二行"));
        QCOMPARE(wang[0].toObject()["Note"], QJsonValue(QJsonValue::Null));

        // A file made only of the import exports the same text.
        const QString copy = m_folder.newFile();
        QCOMPARE(runCli({"import", copy, csv}).exitCode, 0);
        QCOMPARE(runCli({"export", copy, "--csv"}).out, exported.out);

        // The JSON lines import as well, the events with their members.
        const QString lines = m_folder.path(QStringLiteral("json"));
        writeBytes(lines, runCli({"export", source, "--json"}).out.toUtf8());
        const QString fromJson = m_folder.newFile();
        const CliRun jsonImported = runCli({"import", fromJson, lines});
        QCOMPARE(jsonImported.err, QString());
        QCOMPARE(jsonImported.out, QStringLiteral("3\n事件 3\n"));
        QCOMPARE(runCli({"export", fromJson, "--csv"}).out, exported.out);
    }

    // One bad row of either section, and nothing is imported.
    void importStoresAllOrNothing_data()
    {
        QTest::addColumn<QByteArray>("events");  // the rows after the events header
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << QByteArray("1,甲,2015-13,婚恋,离婚,\n")
                              << "第5行：事件日期的月份应在 1 到 12 之间，而不是 13";
        QTest::newRow("member number")
            << QByteArray("3,,2015,婚恋,离婚,\n") << "第5行：Member 应为成员行的序号（1 到 2），而不是“3”";
        QTest::newRow("member's name")
            << QByteArray("2,甲,2015,婚恋,离婚,\n") << "第5行：第 2 个成员是“乙”，不是“甲”";
        QTest::newRow("sub-kind of another kind")
            << QByteArray("1,甲,2015,事业,离婚,\n") << "第5行：“离婚”属于婚恋，不属于事业";
        QTest::newRow("fields") << QByteArray("1,甲,2015\n") << "第5行：这一行有 3 个字段，表头有 6 个";
    }
    void importStoresAllOrNothing()
    {
        QFETCH(QByteArray, events);
        QFETCH(QString, message);
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv, "Name,Sex,Birthday\n甲,1,1980-01-01 10:00\n乙,0,1981-02-02 11:00\n"
                        "Member,Name,Date,Kind,SubKind,Note\n"
                            + events + "2,乙,2001,健康,手术,\n");
        const QString file = m_folder.newFile();
        const QByteArray before = fileBytes(file);
        const CliRun run = runCli({"import", file, csv});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(linesOf(run.err), (QStringList{message, "有 1 行被拒绝，没有导入任何成员。"}));
        QCOMPARE(fileBytes(file), before);
    }

    // A member has at most MemberEventsMax events: event add takes one
    // short of it one more, then refuses, naming the member; import refuses
    // a member given more, at the row past the most (in JSON lines, the
    // member's line), and stores nothing.
    void eventsOfAMemberAreLimited()
    {
        const QString file = twoMembers();
        QCOMPARE(runCli({"event", "add", file, "9", "1990", "其他"}).exitCode, 0);
        QVERIFY(rawExec(file, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
                                  + QByteArray::number(MemberEventsMax - 2)
                                  + ") INSERT INTO Events (ID, Date, Kind)"
                                    " SELECT 9, date('1990-01-01', '+' || i || ' days'), '其他' FROM n;"));
        QCOMPARE(runCli({"event", "add", file, "9", "2015", "离婚"}).out,
                 QString::number(MemberEventsMax) + u'\n');
        const QByteArray before = fileBytes(file);
        const CliRun refused = runCli({"event", "add", file, "9", "2016", "结婚"});
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(refused.out, QString());
        QCOMPARE(refused.err.trimmed(),
                 QStringLiteral("“张三”已有 10000 个事件，一位成员最多记 10000 个事件，不能再添加"));
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(runCli({"event", "add", file, "10", "2016", "结婚"}).exitCode, 0);

        // Import: the most a member may have, and one more.
        const QString csv = m_folder.path(QStringLiteral("csv"));
        const QString json = m_folder.path(QStringLiteral("json"));
        for (const int given : {MemberEventsMax, MemberEventsMax + 1}) {
            QByteArray rows = "Name,Sex,Birthday\n甲,1,1980-01-01 10:00\n乙,0,1981-02-02 11:00\n"
                              "Member,Name,Date,Kind\n2,乙,2001,健康\n";
            QByteArray line = "{\"Name\":\"甲\",\"Sex\":true,\"Birthday\":\"1980-01-01 10:00\",\"Events\":[";
            for (int e = 0; e < given; ++e) {
                rows += "1,甲,2015,其他\n";
                line += QByteArray(e ? "," : "") + "{\"Date\":\"2015\",\"Kind\":\"其他\"}";
            }
            writeBytes(csv, rows);
            writeBytes(json, line + "]}\n");
            for (const QString &from : {csv, json}) {
                const QString target = m_folder.newFile();
                const QByteArray empty = fileBytes(target);
                const CliRun run = runCli({"import", target, from});
                if (given == MemberEventsMax) {
                    QCOMPARE(run.err, QString());
                    QCOMPARE(run.out, from == csv ? QStringLiteral("2\n事件 10001\n")
                                                  : QStringLiteral("1\n事件 10000\n"));
                    continue;
                }
                QCOMPARE(run.exitCode, 2);
                QCOMPARE(linesOf(run.err),
                         (QStringList{QStringLiteral("第%1行：第 1 个成员“甲”的事件多于 10000 个："
                                                     "一位成员最多记 10000 个事件")
                                          .arg(from == csv ? 6 + MemberEventsMax : 1),
                                      "有 1 行被拒绝，没有导入任何成员。"}));
                QCOMPARE(fileBytes(target), empty);
            }
        }
    }

    // Rows another tool wrote past the checks: export leaves them out with a
    // warning, check names each with its member.
    void checkListsEventsPastTheChecks()
    {
        const QString file = twoMembers();
        QCOMPARE(runCli({"event", "add", file, "9", "2015", "离婚"}).exitCode, 0);
        QCOMPARE(runCli({"check", file}).out, QStringLiteral("ok\n"));
        QVERIFY(rawExec(file, "INSERT INTO Events (ID, Date, Kind) VALUES (10, '2015-02-30', '婚恋');"
                              "INSERT INTO Events (ID, Date, Kind) VALUES (3, '2015', '其他');"));
        const CliRun checked = runCli({"check", file});
        QCOMPARE(checked.exitCode, 1);
        const QStringList lines = linesOf(checked.err);
        QCOMPARE(lines.mid(1),
                 (QStringList{
                     "Events 中编号为 2 的事件（成员 ID 10）：Date 应为 YYYY、YYYY-MM 或 YYYY-MM-DD 的日期"
                     "（1900 到 2100 年），而不是“2015-02-30”",
                     "Events 中编号为 3 的事件（成员 ID 3）：ID 为 3 的记录不是成员"}));
        const CliRun exported = runCli({"export", file, "--csv"});
        QCOMPARE(exported.exitCode, 0);
        QCOMPARE(
            linesOf(exported.err),
            QStringList{"警告：Events 中编号为 2 的事件（成员 ID 10）：Date 应为 YYYY、YYYY-MM 或 YYYY-MM-DD "
                        "的日期（1900 到 2100 年），而不是“2015-02-30”，没有导出"});
        QVERIFY(exported.out.endsWith("Member,Name,Date,Kind,SubKind,Note\r\n1,张三,2015,婚恋,离婚,\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliEvents)
#include "tst_cli_events.moc"
