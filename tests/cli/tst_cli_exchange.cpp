// kelo-cli export and import: the CSV text written for known members, the
// round trip into a new file, columns taken by their names, and an import
// that stores all of its rows or none.

#include "BirthInstant.h"
#include "CliRun.h"

namespace {

// Runs kelo-cli through runCli to check what export writes and what import stores, then reads the
// stored records back through storedRecords or RecordStore. Each test makes its own database with
// m_folder.newFile(). The tests expect such a file to hold 8 records before anything is added, so
// the first new record gets ID 9, and counts are checked against that. The helpers build groups
// and members in memory, turn a parent chain into group names so records in two files can be
// compared without their IDs, and read raw file bytes. Header holds the 31 columns in the order
// CSV export writes them, and the JSON keys are checked against the same list.
const QString Header = QStringLiteral("Name,Nickname,Corporation,Job,Birthday,Sex,Province,City,Addr,Zip,Tel,"
                                      "HandTel,Fax,QQ,MSN,Email1,Email2,Come,Privacy,Fee,Memo,Group,"
                                      "TrueSolarTime,Longitude,Latitude,ZiHour,LeapMonth,Zone,Place,"
                                      "HourUnknown,Transformations");

// Gives the stored Birthday value: the KeloDate of the day plus the minutes past midnight as a
// fraction of 1440. For 1990-01-27 10:30 that adds 630/1440 = 0.4375 to the day's value. With hour
// and minute left at 0 the result is the bare day, which the tests use for births whose hour is
// unknown.
double instant(int year, int month, int day, int hour = 0, int minute = 0)
{
    return KeloDate(QDate(year, month, day)) + (hour * 60 + minute) / 1440.0;
}

// Callers read the group's ID only after InsertRecord(g), because the tests rely on the insert to
// fill it before the group is used as a parent.
UsersRecord group(const QString &name, RecordId parent)
{
    UsersRecord g = FreshUsersRecord();
    g.Type = TypeGroup;
    g.Name = name;
    g.ParentID = parent;
    return g;
}

// Only name, parent and birth are set here. Every other field keeps FreshUsersRecord's default, so
// tests change the returned copy before inserting it.
UsersRecord member(const QString &name, RecordId parent, double birthday)
{
    UsersRecord m = FreshUsersRecord();
    m.Name = name;
    m.ParentID = parent;
    m.Birthday = birthday;
    return m;
}

// The names of the groups above a record, from the root down.
QStringList groupPath(const QList<UsersRecord> &records, RecordId parent)
{
    // Searches the list for each parent and prepends that group's name, so the result reads from
    // the root down. For a member under 大学, whose parent is 朋友, the result is {朋友, 大学}, which CSV
    // export writes in the Group column as 朋友/大学.
    QStringList names;
    for (;;) {
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const UsersRecord &r) { return r.ID == parent; });
        // The walk stops at the first parent that is missing or is not a group. A member with
        // ParentID 1 therefore gets an empty list, which matches the empty Group exported for 王五.
        if (it == records.end() || it->Type != TypeGroup)
            return names;
        names.prepend(it->Name);
        parent = it->ParentID;
    }
}

// Keeps the members in their stored order, so the i-th member of two files can be paired only if
// import keeps the source's order.
QList<UsersRecord> membersOf(const QList<UsersRecord> &records)
{
    QList<UsersRecord> members;
    for (const UsersRecord &r : records)
        if (r.Type == TypeMember)
            members << r;
    return members;
}

// Returns an empty array when the file cannot be opened. importIsAllOrNothing compares these bytes
// before and after a refused import to show that the database file itself was not touched.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// m_folder hands out fresh database files and side files for the CSV or JSON text. Because every
// test opens a new database, all record counts start from the same 8.
class TestCliExchange : public QObject {
    Q_OBJECT
    CliFolder m_folder{u'x'};

    // A file with the group 朋友/大学 (ID 9) holding one member with every
    // field set (10), and a member under the root (11).
    QString knownMembers()
    {
        // An empty second argument opens the file as the tests' other calls do. On failure an
        // empty path is returned, so the calling test then fails on the export's exit code or
        // output.
        const QString file = m_folder.newFile();
        RecordStore store;
        if (!store.OpenDatabase(file, QString()))
            return {};
        UsersRecord university = group("大学", 3);
        store.InsertRecord(university);
        // The comma and the quotes force CSV export to quote the field and double the inner
        // quotes, giving "Li, ""Bob""" in the expected text.
        UsersRecord bob = member("Li, \"Bob\"", university.ID, instant(1990, 1, 27, 10, 30));
        bob.Nickname = "bobby";
        bob.Corporation = "公司";
        bob.Job = "经理";
        bob.Sex = true;
        bob.Province = "北京";
        bob.City = "北京";
        // The CRLF inside Addr and the bare LF inside Memo must come out unchanged inside quoted
        // CSV fields, and must not be taken as record ends.
        bob.Addr = "一号\r\n二楼";
        bob.Zip = "100000";
        bob.Tel = "010-1";
        bob.HandTel = "138";
        bob.QQ = "12345";
        bob.MSN = "m@x";
        bob.Email1 = "a@b";
        bob.Come = KeloDate(QDate(2024, 3, 5));
        bob.Privacy = true;
        // 12.5 is exported as 12.5 with no padding, while coordinates are written with four
        // decimals (75.9900).
        bob.Fee = 12.5;
        bob.Memo = "第一行\n第二行";
        bob.Facts.TrueSolarTime = true;
        bob.Facts.HasPlace = true;
        bob.Facts.Longitude = 75.99;
        bob.Facts.Latitude = 39.47;
        // These are set away from the defaults. 王五 keeps the defaults, which export as next-day
        // and next.
        bob.Facts.ZiHour = ZiHourRule::SameDay;
        bob.Facts.LeapMonth = LeapMonthRule::Own;
        store.InsertRecord(bob);
        // Parent 1 puts 王五 outside every group, so its Group column is empty. 00:05 checks that
        // minutes below ten keep their leading zero.
        UsersRecord wang = member("王五", 1, instant(2001, 12, 31, 0, 5));
        wang.Come = KeloDate(QDate(2024, 1, 1));
        store.InsertRecord(wang);
        return file;
    }

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void exportWritesCsv()
    {
        const CliRun run = runCli({"export", knownMembers(), "--csv"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // Every record ends in CRLF, the last one too. Booleans are written as 1 or 0 and dates as
        // YYYY-MM-DD. A member without a place leaves Longitude and Latitude empty, while ZiHour
        // and LeapMonth still print their rule names and HourUnknown prints 0.
        const QString expected =
            Header + "\r\n"
            + "\"Li, \"\"Bob\"\"\",bobby,公司,经理,1990-01-27 "
              "10:30,1,北京,北京,\"一号\r\n二楼\",100000,010-1,138,,"
              "12345,m@x,a@b,,2024-03-05,1,12.5,\"第一行\n第二行\",朋友/大学,"
              "1,75.9900,39.4700,same-day,own,,,0,\r\n"
            + "王五,,,,2001-12-31 00:05,0,,,,,,,,,,,,2024-01-01,0,0,,,0,,,next-day,next,,,0,\r\n";
        QCOMPARE(run.out, expected);
    }

    void exportWritesJsonLines()
    {
        const CliRun run = runCli({"export", knownMembers(), "--json"});
        QCOMPARE(run.exitCode, 0);
        // jsonLines gives one object per output line, one for each member, in the same order as
        // the CSV.
        const QList<QJsonObject> members = jsonLines(run.out);
        QCOMPARE(members.size(), 2);
        // The key count equals the header's column count, and each header name is present, so the
        // first object has exactly the 31 columns, empty ones included.
        QCOMPARE(members[0].keys().size(), Header.split(',').size());
        for (const QString &column : Header.split(','))
            QVERIFY2(members[0].contains(column), qPrintable(column));
        QCOMPARE(members[0]["Name"].toString(), QStringLiteral("Li, \"Bob\""));
        QCOMPARE(members[0]["Birthday"].toString(), QStringLiteral("1990-01-27 10:30"));
        // Unlike CSV's 1 and 0, JSON carries Sex and Privacy as true/false and Fee as a number.
        QCOMPARE(members[0]["Sex"], QJsonValue(true));
        QCOMPARE(members[0]["Privacy"], QJsonValue(true));
        QCOMPARE(members[0]["Fee"], QJsonValue(12.5));
        QCOMPARE(members[0]["Memo"].toString(), QStringLiteral("第一行\n第二行"));
        QCOMPARE(members[0]["Group"].toString(), QStringLiteral("朋友/大学"));
        QCOMPARE(members[1]["Group"].toString(), QString());
        QCOMPARE(members[1]["Sex"], QJsonValue(false));
        QCOMPARE(members[0]["TrueSolarTime"], QJsonValue(true));
        QCOMPARE(members[0]["Longitude"], QJsonValue(75.99));
        QCOMPARE(members[0]["Latitude"], QJsonValue(39.47));
        QCOMPARE(members[0]["ZiHour"].toString(), QStringLiteral("same-day"));
        QCOMPARE(members[0]["LeapMonth"].toString(), QStringLiteral("own"));
        // With no place set, Longitude is a JSON null where CSV leaves the field empty, while
        // ZiHour still names the next-day rule.
        QCOMPARE(members[1]["Longitude"], QJsonValue(QJsonValue::Null));
        QCOMPARE(members[1]["ZiHour"].toString(), QStringLiteral("next-day"));
    }

    // The same round trip runs once with --csv and once with --json.
    void roundTripGivesTheSameMembers_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("CSV") << "csv";
        QTest::newRow("JSON lines") << "json";
    }
    void roundTripGivesTheSameMembers()
    {
        QFETCH(QString, format);
        // The first two members go through the add command so their births pass through its lunar
        // conversion. A new file's next ID is 9, so add prints 9 and then 10.
        const QString source = m_folder.newFile();
        // Births entered in the lunar calendar, as the details page takes them.
        QCOMPARE(
            runCli({"add", source, "--name", "农历", "--sex", "M", "--birth", "1984-01-01 08:30", "--lunar"})
                .out,
            QStringLiteral("9\n"));
        // --parent 8 files 闰月 under 其它, a group the new file already has. The final checks find
        // that group again in the target by its path.
        QCOMPARE(runCli({"add", source, "--name", "闰月", "--sex", "F", "--birth", "2020-04-01 23:59",
                         "--lunar", "--leap", "--parent", "8", "--private"})
                     .out,
                 QStringLiteral("10\n"));
        {
            RecordStore store;
            QVERIFY(store.OpenDatabase(source, QString()));
            UsersRecord university = group("大学", 3);  // under 朋友, which a new file has
            store.InsertRecord(university);
            UsersRecord home = group("同乡", 1);
            store.InsertRecord(home);
            UsersRecord town = group("镇上", home.ID);
            store.InsertRecord(town);
            // A name holding a slash and a backslash must come back as one group and must not be
            // split into a path. The groupPath comparison and the count of 4 made groups check
            // this.
            UsersRecord slash = group("甲/乙\\丙", 1);
            store.InsertRecord(slash);
            // This group holds no member, so it is not exported, and the target ends up without
            // it.
            UsersRecord empty = group("空组", 1);
            store.InsertRecord(empty);

            UsersRecord quoted = member("O'Neil, \"Jr\"", university.ID, instant(1950, 6, 1, 12, 0));
            // Quotes, commas and both line-end styles in Memo and Addr exercise quoting in both
            // directions.
            quoted.Memo = "第一行\n\"第二行\",\r\n第三行";
            quoted.Addr = "路, 1号\r\n2楼";
            quoted.Privacy = true;
            quoted.Sex = true;
            // 0.0001 is the smallest four-decimal step, the most the fee may have per
            // importTakesJsonValuesAsWritten. -3.25 below covers a negative fee.
            quoted.Fee = 0.0001;
            quoted.Come = KeloDate(QDate(2023, 12, 31));
            quoted.Facts.HasPlace = true;  // abroad: west and south
            quoted.Facts.Longitude = -58.3816;
            quoted.Facts.Latitude = -34.6037;
            quoted.Facts.LeapMonth = LeapMonthRule::Split;
            store.InsertRecord(quoted);
            // The last minute of Gregorian 2050, for a member two groups deep, under 同乡/镇上.
            UsersRecord full = member("全", town.ID, instant(2050, 12, 31, 23, 59));
            // Each text field gets its own field name followed by 值, so a column swapped with
            // another in export or import would show up as a mismatch.
            for (UsersField f :
                 {UsersField::Nickname, UsersField::Corporation, UsersField::Job, UsersField::Province,
                  UsersField::City, UsersField::Zip, UsersField::Tel, UsersField::HandTel, UsersField::Fax,
                  UsersField::QQ, UsersField::MSN, UsersField::Email1, UsersField::Email2})
                full.setValue(f, QStringLiteral("%1值").arg(FieldInfo(f).name));  // each fits its field
            full.Fee = -3.25;
            store.InsertRecord(full);
            // 1902-01-01 00:00 is the earliest birth import accepts; one minute earlier is refused
            // in importRefusesARow.
            UsersRecord underSlash = member("斜线", slash.ID, instant(1902, 1, 1));
            store.InsertRecord(underSlash);
            // Born abroad, read in the zone of the place from the world list.
            UsersRecord newYork = member("纽约人", home.ID, instant(1990, 5, 1, 10, 0));
            newYork.Facts.TrueSolarTime = true;
            newYork.Facts.HasPlace = true;
            newYork.Facts.Longitude = -74.0064;
            newYork.Facts.Latitude = 40.7142;
            newYork.Facts.Zone = "America/New_York";
            newYork.Facts.PlaceName = QStringLiteral("美国/纽约");
            newYork.Facts.Transformations = QStringLiteral("zhongzhou");
            store.InsertRecord(newYork);
            // The day known, the hour not: kept at 00:00.
            UsersRecord hourless = member("时辰不详", home.ID, instant(1975, 3, 6));
            hourless.Facts.HourUnknown = true;
            store.InsertRecord(hourless);
        }

        const CliRun exported = runCli({"export", source, "--" + format});
        QCOMPARE(exported.exitCode, 0);
        const QString file = m_folder.path(format);
        // The export goes to a side file, which is then imported into a fresh database. Import
        // prints the member count: 农历 and 闰月 plus the five inserted directly, 7 in all.
        writeBytes(file, exported.out.toUtf8());
        const QString target = m_folder.newFile();
        const CliRun imported = runCli({"import", target, file});
        QCOMPARE(imported.err, QString());
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(imported.out, QStringLiteral("7\n"));
        // The unknown hour is a day alone in the file, never 00:00.
        if (format == QLatin1String("csv")) {
            // In CSV the unknown hour shows as a bare date, with Nickname, Corporation and Job
            // empty before it. The New York member's row ends with its zone, place, HourUnknown 0
            // and the transformation text.
            QVERIFY(exported.out.contains(QStringLiteral("时辰不详,,,,1975-03-06,")));
            QVERIFY(exported.out.contains(QStringLiteral(",America/New_York,美国/纽约,0,zhongzhou\r\n")));
        } else {
            QVERIFY(exported.out.contains(QStringLiteral("\"Birthday\":\"1975-03-06\"")));
        }
        // list shows the same bare date for the source file, so the form without an hour is not
        // only a rule of export.
        QVERIFY(runCli({"list", source}).out.contains(QStringLiteral("1975-03-06 时辰不详")));

        const QList<UsersRecord> before = storedRecords(source);
        const QList<UsersRecord> after = storedRecords(target);
        const QList<UsersRecord> sourceMembers = membersOf(before);
        const QList<UsersRecord> targetMembers = membersOf(after);
        QCOMPARE(targetMembers.size(), sourceMembers.size());
        // Members are paired by position. IDs and parents differ between the files, so the group
        // chain is compared by names first, and then both fields are zeroed before the whole
        // records are compared.
        for (qsizetype i = 0; i < sourceMembers.size(); ++i) {
            UsersRecord was = sourceMembers[i];
            UsersRecord is = targetMembers[i];
            QCOMPARE(groupPath(after, is.ParentID), groupPath(before, was.ParentID));
            was.ID = is.ID = 0;
            was.ParentID = is.ParentID = 0;
            QVERIFY2(was == is, qPrintable(was.Name));
        }
        // 朋友 and 其它 are the new file's own groups; 大学, 同乡, 镇上 and
        // 甲/乙\丙 are made once; the empty group is not.
        QCOMPARE(after.size(), 8 + 4 + 7);
        QCOMPARE(groupPath(after, targetMembers[1].ParentID), QStringList{"其它"});
        // 闰月 went into the target's own 其它 with ID 8, not into a new copy of that group.
        QCOMPARE(targetMembers[1].ParentID, 8);
    }

    void roundTripKeepsBirthsOfTheWholeSpan()
    {
        // Every month of lunar 2050 (its leap month is the 3rd) on its first
        // and last day, entered as the details page takes lunar dates; the
        // months from the 11th on end in Gregorian 2051. Then the first
        // instant a birth may have and the last minute of lunar 2050.
        struct LunarMonth {
            int month;
            bool leap;
            int days;
        };
        // The length of each lunar month of 2050, as the test gives them. The loop adds day 1 and
        // the last day of each month: 13 × 2 = 26 members.
        const LunarMonth months[] = {{1, false, 29}, {2, false, 30}, {3, false, 29},  {3, true, 30},
                                     {4, false, 29}, {5, false, 30}, {6, false, 29},  {7, false, 30},
                                     {8, false, 30}, {9, false, 29}, {10, false, 30}, {11, false, 30},
                                     {12, false, 29}};
        const QString source = m_folder.newFile();
        for (const LunarMonth &m : months)
            for (int day : {1, m.days}) {
                QStringList add{
                    "add",    source, "--name",  QStringLiteral("农历%1月%2日").arg(m.month).arg(day),
                    "--sex",  "M",    "--birth", QStringLiteral("2050-%1-%2 12:00").arg(m.month).arg(day),
                    "--lunar"};
                if (m.leap)
                    add << "--leap";
                const CliRun run = runCli(add);
                // If add refuses a date, the failing command and its stderr are shown.
                QVERIFY2(run.exitCode == 0, qPrintable(add.join(' ') + ": " + run.err));
            }
        // With 最早 and 最晚 the source holds 28 members, the count that import must print.
        QCOMPARE(
            runCli({"add", source, "--name", "最早", "--sex", "F", "--birth", "1902-01-01 00:00"}).exitCode,
            0);
        QCOMPARE(
            runCli({"add", source, "--name", "最晚", "--sex", "F", "--birth", "2050-12-29 23:59", "--lunar"})
                .exitCode,
            0);

        const CliRun exported = runCli({"export", source, "--csv"});
        QCOMPARE(exported.exitCode, 0);
        // The published dates: lunar 2050 begins on 2050-01-23 and ends on
        // 2051-02-10.
        QVERIFY(exported.out.contains("\r\n农历1月1日,,,,2050-01-23 12:00,"));
        QVERIFY(exported.out.contains("\r\n最晚,,,,2051-02-10 23:59,"));
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv, exported.out.toUtf8());
        const QString target = m_folder.newFile();
        const CliRun imported = runCli({"import", target, csv});
        QCOMPARE(imported.err, QString());
        QCOMPARE(imported.out, QStringLiteral("28\n"));

        const QList<UsersRecord> sourceMembers = membersOf(storedRecords(source));
        const QList<UsersRecord> targetMembers = membersOf(storedRecords(target));
        QCOMPARE(targetMembers.size(), sourceMembers.size());
        // Here the whole records are compared, IDs and parents included, so import must give each
        // member the same ID and parent it had in the source.
        for (qsizetype i = 0; i < sourceMembers.size(); ++i)
            QVERIFY2(sourceMembers[i] == targetMembers[i], qPrintable(sourceMembers[i].Name));
        // Exporting the target yields the same text, so a second pass changes nothing.
        QCOMPARE(runCli({"export", target, "--csv"}).out, exported.out);
    }

    // JSON lines are read as written: a number keeps its digits, in a text
    // column too, and in the events' columns; a member whose texts name the
    // events' columns stays a member; the fee's checks are the CSV's. Other
    // keys are ignored.
    void importTakesJsonValuesAsWritten()
    {
        const QString file = m_folder.newFile();
        const QString json = m_folder.path(QStringLiteral("json"));
        // Zip, Tel and QQ come as JSON numbers. The 20-digit QQ is more than a double holds
        // exactly, so storing it unchanged needs the digits as written. Other is an unknown key
        // and has to be skipped without error.
        writeBytes(json,
                   "{\"Name\":\"甲\",\"Birthday\":\"1990-01-27 10:00\",\"Sex\":true,\"Zip\":200000,"
                   "\"Tel\":13800000000,\"QQ\":12345678901234567890,\"Fee\":99999999999.9999,\"Other\":[1]}\n"
                   "{\"Addr\":\"Member\",\"Job\":\"Date\",\"Memo\":\"Kind\",\"Name\":\"Member\","
                   "\"Birthday\":\"1990-01-27 10:00\",\"Events\":[{\"Date\":\"2015\",\"Kind\":\"婚恋\"}]}\n");
        const CliRun run = runCli({"import", file, json});
        QCOMPARE(run.err, QString());
        // Two members and one event. records[8] and records[9] are the first two new records, with
        // IDs 9 and 10.
        QCOMPARE(run.out, QStringLiteral("2\n事件 1\n"));
        const QList<UsersRecord> records = storedRecords(file);
        QCOMPARE(records[8].Zip, QStringLiteral("200000"));
        QCOMPARE(records[8].Tel, QStringLiteral("13800000000"));
        QCOMPARE(records[8].QQ, QStringLiteral("12345678901234567890"));
        QCOMPARE(records[8].Fee, 99999999999.9999);
        QCOMPARE(records[9].Name, QStringLiteral("Member"));
        // Inside Events as well: a note, a sub-kind and a date given as numbers.
        writeBytes(json, "{\"Name\":12345678901234567890,\"Birthday\":\"1990-01-27 10:00\",\"Events\":["
                         "{\"Date\":2015,\"Kind\":\"其他\",\"SubKind\":1.50,\"Note\":12345678901234567890},"
                         "{\"Date\":\"2016\",\"Kind\":\"其他\",\"Note\":-0.000000000000000000001}]}\n");
        // The file already holds IDs 9 and 10, so this single member gets ID 11, which is read
        // back below.
        const CliRun events = runCli({"import", file, json});
        QCOMPARE(events.err, QString());
        QCOMPARE(events.out, QStringLiteral("1\n事件 2\n"));
        RecordStore store;
        QVERIFY(store.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        QCOMPARE(store.ReadRecord(11).Name, QStringLiteral("12345678901234567890"));
        const std::vector<LifeEvent> stored = store.EventsOf(11);
        QCOMPARE(stored.size(), size_t(2));
        QCOMPARE(stored[0].date.text(), QStringLiteral("2015"));
        // The trailing zero of 1.50 survives, so the value stays text and is not turned into a
        // number.
        QCOMPARE(stored[0].subKind, QStringLiteral("1.50"));
        QCOMPARE(stored[0].note, QStringLiteral("12345678901234567890"));
        // The tiny negative value keeps its full decimal form and is not rewritten with an
        // exponent.
        QCOMPARE(stored[1].note, QStringLiteral("-0.000000000000000000001"));

        // A fee of five decimals, or of more digits than the store keeps.
        for (const auto &[fee, reason] :
             {std::pair{"12.34567", "Fee 最多有四位小数，而不是“12.34567”"},
              std::pair{"99999999999999.99", "Fee “99999999999999.99”的有效数字太多，无法按原值保存"}}) {
            writeBytes(json, QByteArray("\n{\"Name\":\"乙\",\"Birthday\":\"1990-01-27 10:00\",\"Fee\":") + fee
                                 + "}\n");
            const CliRun refused = runCli({"import", file, json});
            QCOMPARE(refused.exitCode, 2);
            QCOMPARE(linesOf(refused.err),
                     (QStringList{QStringLiteral("第2行：") + reason, "有 1 行被拒绝，没有导入任何成员。"}));
        }
        // 8 + 2 + 1 records: neither refused import stored anything.
        QCOMPARE(storedRecords(file).size(), 11);
    }

    // A refused member keeps its place: the events after it are read under
    // their own members, not told as under a member number out of range.
    void aRefusedMemberKeepsItsEventsPlace()
    {
        const QString file = m_folder.newFile();
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv, "Name,Birthday\n甲,1990-13-01 00:00\n乙,1991-01-01 00:00\n\n"
                        "Member,Name,Date,Kind\n1,甲,2015,婚恋\n2,乙,2016,婚恋\n2,乙,2016,无此类\n");
        const CliRun run = runCli({"import", file, csv});
        QCOMPARE(run.exitCode, 2);
        const QStringList told = linesOf(run.err);
        QCOMPARE(told.size(), 3);
        QCOMPARE(told[0], QStringLiteral("第2行：无效的日期"));
        QVERIFY2(told[1].startsWith(QStringLiteral("第8行：")), qPrintable(told[1]));
        QCOMPARE(told[2], QStringLiteral("有 2 行被拒绝，没有导入任何成员。"));
    }

    void importTakesColumnsByName()
    {
        const QString file = m_folder.newFile();
        const QString csv = m_folder.path(QStringLiteral("csv"));
        // A byte-order mark, bare LF line ends, columns in another order, an
        // unknown column, and no Come, Fee or Privacy.
        writeBytes(csv, "\xEF\xBB\xBFMemo,Extra,Sex,Birthday,Name,Group\n"
                        "\"a, b\",x,1,1990-01-27 10:00,甲,亲戚\n"
                        ",y,,2000-02-29 23:59,乙,新组/子组\n"
                        ",z,0,1902-01-01 00:00,丙,/新组//子组/\n");
        // 丙's path /新组//子组/ must land in the same group as 乙's 新组/子组, so empty path parts are
        // passed over rather than made into groups.
        const CliRun run = runCli({"import", file, csv});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("3\n"));

        const QList<UsersRecord> records = storedRecords(file);
        // 亲戚 already exists with ID 2, so the only new groups are 新组 and 子组: 8 + 2 + 3 records.
        QCOMPARE(records.size(), 8 + 2 + 3);
        // Records in the order the rows made them: 甲, then the two groups
        // of 乙's path, 乙, and 丙 in the same group.
        UsersRecord first = FreshUsersRecord();  // Come today, Fee 0, not private
        first.ID = 9;
        first.ParentID = 2;  // 亲戚
        first.Name = "甲";
        first.Sex = true;
        first.Birthday = instant(1990, 1, 27, 10, 0);
        first.Memo = "a, b";
        // Whole-record equality shows that the absent Come, Fee and Privacy columns took
        // FreshUsersRecord's defaults.
        QCOMPARE(records[8], first);
        QCOMPARE(records[9].Name, QStringLiteral("新组"));
        QCOMPARE(records[9].Type, int(TypeGroup));
        QCOMPARE(records[9].ParentID, RecordId(1));
        QCOMPARE(records[10].Name, QStringLiteral("子组"));
        QCOMPARE(records[10].ParentID, records[9].ID);
        QCOMPARE(records[11].Name, QStringLiteral("乙"));
        // An empty Sex field is stored as false.
        QCOMPARE(records[11].Sex, false);
        QCOMPARE(records[11].ParentID, records[10].ID);
        QCOMPARE(records[12].Name, QStringLiteral("丙"));
        QCOMPARE(records[12].Birthday, instant(1902, 1, 1));
        QCOMPARE(records[12].ParentID, records[10].ID);
    }

    void importIsAllOrNothing()
    {
        const QString file = m_folder.newFile();
        const QByteArray before = fileBytes(file);
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv, "Name,Birthday,Sex,Memo,Group\r\n"
                        "好人,1990-01-01 00:00,1,\"两\r\n行\",新组\r\n"
                        ",1990-01-01 00:00,1,,新组\r\n"
                        "好人二,1990-01-01 00:00,0,,\r\n"
                        "坏年,2051-02-11 00:00,0,,\r\n"
                        "\r\n"
                        "坏性别,1990-01-01 00:00,X,,\r\n"
                        "坏日,1999-02-29 00:00,1,,\r\n"
                        "少字段,1990-01-01 00:00\r\n");
        const CliRun run = runCli({"import", file, csv});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        // Every bad row is reported, not only the first, followed by one summary line with the
        // count of 5.
        QCOMPARE(
            linesOf(run.err),
            (QStringList{"第4行：姓名不可为空", "第6行：本软件有效工作范围为1902年－2050年",
                         "第8行：Sex 应为 1（男）或 0（女），而不是“X”", "第9行：无效的日期",
                         "第10行：这一行有 2 个字段，表头有 5 个", "有 5 行被拒绝，没有导入任何成员。"}));
        // A refused import leaves the database file byte for byte as it was, not merely holding
        // the same records.
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(storedRecords(file).size(), 8);
    }

    void importRefusesARow_data()
    {
        QTest::addColumn<QByteArray>("row");  // under the header Name,Birthday,Come,Fee,Privacy,Group
        QTest::addColumn<QString>("reason");
        // Each row has the header's six fields, so five commas, with the field under test filled
        // in.
        QTest::newRow("birth of a day alone") << QByteArray("甲,1990-01-01,,,,")
                                              << "Birthday 缺少时刻“HH:MM”（时辰不详时 HourUnknown 填 1）："
                                                 "“1990-01-01”";
        QTest::newRow("birth of another shape") << QByteArray("甲,1990/01/01 10:00,,,,")
                                                << "Birthday 应写作 YYYY-MM-DD "
                                                   "HH:MM，而不是“1990/01/01 10:00”";
        QTest::newRow("no birth") << QByteArray("甲,,,,,") << "缺少出生时间（Birthday 为空）";
        // 2051-02-10 23:59 is accepted in the span test, so this is the first day past lunar 2050.
        // The next row is the minute before the earliest accepted birth.
        QTest::newRow("day after lunar 2050")
            << QByteArray("甲,2051-02-11 00:00,,,,") << "本软件有效工作范围为1902年－2050年";
        QTest::newRow("day before 1902")
            << QByteArray("甲,1901-12-31 23:59,,,,") << "本软件有效工作范围为1902年－2050年";
        QTest::newRow("visit on 30 February") << QByteArray("甲,1990-01-01 00:00,2024-02-30,,,")
                                              << "Come 应为日期 YYYY-MM-DD，而不是“2024-02-30”";
        QTest::newRow("fee with a comma")
            << QByteArray("甲,1990-01-01 00:00,,\"12,5\",,") << "Fee 应为十进制数，而不是“12,5”";
        QTest::newRow("privacy yes") << QByteArray("甲,1990-01-01 00:00,,,yes,")
                                     << "Privacy 应为 1 或 0，而不是“yes”";
        // Characters that GBK cannot represent are refused both in a path part of Group and in a
        // text field such as Name.
        QTest::newRow("group GBK cannot write")
            << QByteArray("甲,1990-01-01 00:00,,,,朋友/😀") << "分组名“😀”含有 GBK 无法表示的字符“😀”";
        QTest::newRow("name GBK cannot write")
            << QByteArray("😀,1990-01-01 00:00,,,,") << "字段 Name 含有 GBK 无法表示的字符“😀”，不能保存";
    }
    void importRefusesARow()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, reason);
        const QString file = m_folder.newFile();
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv, "Name,Birthday,Come,Fee,Privacy,Group\r\n" + row + "\r\n");
        const CliRun run = runCli({"import", file, csv});
        QCOMPARE(run.exitCode, 2);
        // Only the first stderr line is checked. The store still holds its 8 records.
        QCOMPARE(linesOf(run.err).value(0), "第2行：" + reason);
        QCOMPARE(storedRecords(file).size(), 8);
    }

    void importRefusesBadBirthFacts_data()
    {
        QTest::addColumn<QByteArray>("facts");  // TrueSolarTime,Longitude,Latitude,ZiHour,LeapMonth
        QTest::addColumn<QString>("reason");
        QTest::newRow("correction yes") << QByteArray("yes,,,,") << "TrueSolarTime 应为 1 或 0，而不是“yes”";
        // Longitude and Latitude must be filled together or left empty together.
        QTest::newRow("longitude alone")
            << QByteArray("1,116.4,,,") << "Longitude 和 Latitude 应同时填写或同时留空";
        QTest::newRow("longitude 400")
            << QByteArray("1,400,39.9,,") << "Longitude 应在 -180 到 180 度之间，而不是“400”";
        QTest::newRow("longitude NaN") << QByteArray("1,nan,39.9,,") << "Longitude 应为十进制数，而不是“nan”";
        QTest::newRow("latitude 91") << QByteArray("0,116.4,91,,")
                                     << "Latitude 应在 -90 到 90 度之间，而不是“91”";
        QTest::newRow("zi hour") << QByteArray("0,,,tomorrow,")
                                 << "ZiHour 应为 next-day 或 same-day，而不是“tomorrow”";
        QTest::newRow("leap month") << QByteArray("0,,,,half")
                                    << "LeapMonth 应为 next、split 或 own，而不是“half”";
        QTest::newRow("zone unknown to the system")
            << QByteArray("0,,,,,Mars/Olympus,,,")
            << "Zone 应为系统认识的时区名称（如 America/New_York），而不是“Mars/Olympus”";
        QTest::newRow("place without coordinates")
            << QByteArray("0,,,,,America/New_York,美国/纽约,,") << "Place 需要同时填写 Longitude 和 Latitude";
        QTest::newRow("hour unknown 2")
            << QByteArray("0,,,,,,,2,") << "HourUnknown 应为 1（时辰不详）或 0，而不是“2”";
    }
    void importRefusesBadBirthFacts()
    {
        QFETCH(QByteArray, facts);
        QFETCH(QString, reason);
        const QString file = m_folder.newFile();
        const QString csv = m_folder.path(QStringLiteral("csv"));
        writeBytes(csv,
                   "Name,Birthday,TrueSolarTime,Longitude,Latitude,ZiHour,LeapMonth"
                       + QByteArray(facts.count(',') > 4 ? ",Zone,Place,HourUnknown,Transformations" : "")
                       + "\r\n甲,1990-01-01 00:00," + facts + "\r\n");
        const CliRun run = runCli({"import", file, csv});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(linesOf(run.err).value(0), "第2行：" + reason);
        QCOMPARE(storedRecords(file).size(), 8);
    }

    // New York's clocks went from 02:00 to 03:00 on 2021-03-14 (the second
    // Sunday of March): a birth there at 02:30 never happened on its clock
    // and is refused; 03:30 is taken, and so is that day of unknown hour.
    void importRefusesAClockTimeNeverShown()
    {
        const QString file = m_folder.newFile();
        const QString csv = m_folder.path(QStringLiteral("csv"));
        // 丙 has only a date and HourUnknown 1, so the skipped hour does not touch it.
        writeBytes(csv, "Name,Birthday,Zone,HourUnknown\n甲,2021-03-14 02:30,America/New_York,0\n"
                        "乙,2021-03-14 03:30,America/New_York,0\n丙,2021-03-14,America/New_York,1\n");
        const CliRun refused = runCli({"import", file, csv});
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(linesOf(refused.err),
                 (QStringList{"第2行：出生时间 2021-03-14 02:30 在时区 America/New_York 不存在："
                              "那时钟表向前拨（如夏令时开始），跳过了这段时间",
                              "有 1 行被拒绝，没有导入任何成员。"}));
        // Without 甲 the same two rows import, so they were refused above only because import takes
        // all rows or none.
        writeBytes(csv, "Name,Birthday,Zone,HourUnknown\n乙,2021-03-14 03:30,America/New_York,0\n"
                        "丙,2021-03-14,America/New_York,1\n");
        QCOMPARE(runCli({"import", file, csv}).out, QStringLiteral("2\n"));
    }

    void importRefusesAFileItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("content");  // "-" for no file at all
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");  // %1 the CSV file
        QTest::newRow("quote not closed")
            << QByteArray("Name,Birthday\r\n\"甲,1990-01-01 00:00\r\n") << 2 << "“%1”：第2行的引号没有结束。";
        QTest::newRow("not UTF-8") << QByteArray("Name,Birthday\r\n\xD5\xC5,1990-01-01 00:00\r\n") << 2
                                   << "“%1”不是 UTF-8 文本";
        QTest::newRow("empty") << QByteArray() << 2 << "“%1”没有表头";
        QTest::newRow("column twice")
            << QByteArray("Name,Birthday,Name\r\n") << 2 << "“%1”：表头中的列“Name”出现了不止一次";
        // The exit code is 1 rather than 2 here. Only the start of the message is matched, since
        // the system's reason follows it.
        QTest::newRow("missing") << QByteArray("-") << 1 << "无法读取文件“%1”：";
        // JSON lines: a line cut short, a line that is a list, a list where
        // a column's text belongs, events that are not a list.
        QTest::newRow("JSON cut short") << QByteArray("{\"Name\":\"甲\",\"Sex\":true}\n{\"Name\":\"乙\"\n")
                                        << 2 << "“%1”：第2行不是 JSON：在第 12 个字符处读不下去";
        QTest::newRow("JSON list") << QByteArray(
            "{\"Name\":\"甲\",\"Birthday\":\"1990-01-01 00:00\"}\n\n[1,2]\n")
                                   << 2 << "“%1”：第3行不是一个 JSON 对象";
        QTest::newRow("JSON list as a value")
            << QByteArray("{\"Name\":[\"甲\"],\"Birthday\":\"1990-01-01 00:00\"}\n") << 2
            << "“%1”：第1行：Name 应为文字、数、true、false 或 null";
        QTest::newRow("JSON key twice")
            << QByteArray("{\"Name\":\"甲\",\"Name\":\"乙\",\"Birthday\":\"1990-01-01 00:00\"}\n") << 2
            << "“%1”：第1行：键“Name”出现了不止一次";
        QTest::newRow("JSON events not a list")
            << QByteArray("{\"Name\":\"甲\",\"Birthday\":\"1990-01-01 00:00\",\"Events\":\"离婚\"}\n") << 2
            << "“%1”：第1行：Events 应为事件的列表";
        QTest::newRow("JSON event's key twice")
            << QByteArray("{\"Name\":\"甲\",\"Birthday\":\"1990-01-01 00:00\",\"Events\":[{\"Date\":\"2015\","
                          "\"Kind\":\"婚恋\"},{\"Date\":\"2015\",\"Kind\":\"婚恋\",\"Date\":\"2016\"}]}\n")
            << 2 << "“%1”：第1行：Events 的第 2 个事件中，键“Date”出现了不止一次";
        // A file that is one JSON list (of members, or empty) is no JSON
        // lines and no CSV: it is refused, not read as a CSV of no rows.
        for (const char *list : {"[{\"Name\":\"甲\",\"Birthday\":\"1990-01-01 00:00\"}]\n", "[]",
                                 "\n[\n  {\"Name\": \"甲\",\n   \"Birthday\": \"1990-01-01 00:00\"}\n]\n"})
            QTest::addRow("JSON list file %d", int(qstrlen(list)))
                << QByteArray(list) << 2
                << "“%1”：整个文件是一个 JSON 列表；import 读的是每行一个成员的 JSON 对象（export --json "
                   "所写的格式）";
    }
    void importRefusesAFileItCannotRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString file = m_folder.newFile();
        const QString csv = m_folder.path(QStringLiteral("csv"));
        // In the missing-file case nothing is written to the path.
        if (content != "-")
            writeBytes(csv, content);
        const CliRun run = runCli({"import", file, csv});
        QTEST(run.exitCode, "exitCode");
        // %1 is filled with the CSV path, so each message names the file. Exactly one stderr line
        // is expected, with no summary line, and the store keeps its 8 records.
        QVERIFY2(run.err.startsWith(message.arg(csv)), qPrintable(run.err));
        QCOMPARE(linesOf(run.err).size(), 1);
        QCOMPARE(storedRecords(file).size(), 8);
    }
};

// Runs the test object without creating a GUI application.
QTEST_GUILESS_MAIN(TestCliExchange)
#include "tst_cli_exchange.moc"
