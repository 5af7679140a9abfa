// A member's life events beside Users: the table comes to a file with its
// first event and never with an open, events are copied and deleted with
// their member and kept through a protection change, every write goes
// through the store's checks, and rows another tool wrote past the checks
// read as nothing and are listed with their member.

#include "EventsTable.h"
#include "StoreFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>

// Each test makes its own file under m_dir, and data-driven tests put the row's data tag in the
// file name. No test therefore reads or changes a file that another test or row wrote.
class TestEvents : public QObject {
    Q_OBJECT

private:
    // Holds every file the tests create; QTemporaryDir removes the directory and its contents when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Builds an unsaved event: eventId stays at its default until AddEvent fills it in, as the
    // first-event test checks. EventDate::Parse throws KeloError on text it refuses, so callers
    // pass only dates the parser accepts. Sub-kind and note default to empty.
    static LifeEvent event(RecordId member, const char *date, const char *kind, const char *subKind = "",
                           const char *note = "")
    {
        LifeEvent e;
        e.member = member;
        e.date = EventDate::Parse(QString::fromUtf8(date));
        e.kind = QString::fromUtf8(kind);
        e.subKind = QString::fromUtf8(subKind);
        e.note = QString::fromUtf8(note);
        return e;
    }

    // The names of the objects of a plain file, sorted.
    static QStringList objectsOf(const QString &file)
    {
        // Opens the file with SQLITE_OPEN_READONLY, so listing its objects never creates the file
        // or writes to it; sqlite_master names the file's tables, indexes and triggers alike.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *s = nullptr;
        QStringList names;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master ORDER BY name", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return names;
    }

    // Renders each event as its date text, a space, then its title, e.g. "2015 离婚". The expected
    // lists below show the title is the sub-kind when one is set, and the kind otherwise ("1990
    // 其他").
    static QStringList titles(const std::vector<LifeEvent> &events)
    {
        QStringList t;
        for (const LifeEvent &e : events)
            t << e.date.text() + u' ' + e.title();
        return t;
    }

private slots:
    // If the temporary directory could not be made, the whole run stops here rather than failing
    // later in each test.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A row with an empty "stored" value must be refused, and its "message" is the exact refusal
    // text; other rows give the text Parse must store.
    void datesAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("year") << "2015"
                              << "2015"
                              << "";
        QTest::newRow("month") << "2015-06"
                               << "2015-06"
                               << "";
        // The spaces around the date show that Parse trims the text before checking it.
        QTest::newRow("day") << " 2015-06-12 "
                             << "2015-06-12"
                             << "";
        QTest::newRow("leap day") << "2016-02-29"
                                  << "2016-02-29"
                                  << "";
        QTest::newRow("no leap day") << "2015-02-29"
                                     << ""
                                     << "2015 年 2 月没有 29 日";
        QTest::newRow("31 June") << "2015-06-31"
                                 << ""
                                 << "2015 年 6 月没有 31 日";
        QTest::newRow("month 13") << "2015-13"
                                  << ""
                                  << "事件日期的月份应在 1 到 12 之间，而不是 13";
        QTest::newRow("month 0") << "2015-00-10"
                                 << ""
                                 << "事件日期的月份应在 1 到 12 之间，而不是 00";
        QTest::newRow("before 1900") << "1899-12-31"
                                     << ""
                                     << "事件日期的年份应在 1900 到 2100 之间，而不是 1899";
        QTest::newRow("one digit month") << "2015-6"
                                         << ""
                                         << "事件日期应写作 YYYY、YYYY-MM 或 YYYY-MM-DD（如 2015、2015-06、"
                                            "2015-06-12），而不是“2015-6”";
        QTest::newRow("slashes") << "2015/06/12"
                                 << ""
                                 << "事件日期应写作 YYYY、YYYY-MM 或 YYYY-MM-DD（如 2015、2015-06、"
                                    "2015-06-12），而不是“2015/06/12”";
        // Text that is only spaces counts as no date at all, which gets its own message rather
        // than the format message.
        QTest::newRow("empty")
            << "  "
            << ""
            << "请填写事件的日期：YYYY、YYYY-MM 或 YYYY-MM-DD（如 2015、2015-06、2015-06-12）";
    }
    // An accepted date must store the expected text. A thrown KeloError on a row meant to be
    // accepted fails through QVERIFY2 and shows the refusal's message. A row meant to be refused
    // but accepted fails at QCOMPARE, since the stored text is then not empty.
    void datesAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        try {
            const EventDate d = EventDate::Parse(text);
            QCOMPARE(d.text(), stored);
        } catch (const KeloError &e) {
            QVERIFY2(stored.isEmpty(), qPrintable(e.message()));
            QCOMPARE(e.message(), message);
        }
    }

    // A month covers its days, a year its months; the days of a Gregorian
    // month and year as the calendar has them.
    void datesCoverTheirDays()
    {
        // 2016 is a leap year, so its February ends on the 29th.
        QCOMPARE(EventDate::Parse("2016-02").lastDay(), QDate(2016, 2, 29));
        QCOMPARE(EventDate::Parse("2015-02").firstDay(), QDate(2015, 2, 1));
        QCOMPARE(EventDate::Parse("2015").lastDay(), QDate(2015, 12, 31));
        // A full date covers a single day, so its first and last day are the same.
        QCOMPARE(EventDate::Parse("2015-06-12").firstDay(), EventDate::Parse("2015-06-12").lastDay());
        // Date texts compare as plain strings: "2015" is a prefix of "2015-01" and so sorts first.
        // "2015-12-31" sorts before "2016" because they differ at the fourth character. This is
        // the order the event lists below rely on.
        QVERIFY(EventDate::Parse("2015").text() < EventDate::Parse("2015-01").text());
        QVERIFY(EventDate::Parse("2015-12-31").text() < EventDate::Parse("2016").text());
    }

    // An older file opens and closes as it was; the table and its index come
    // with the first event, not with a member.
    void olderFileGetsTheTableWithTheFirstEventOnly()
    {
        const QString file = path("older.kvr");
        RecordSession records;
        makeSample(records, file);
        const RecordId id = addMember(records, 2, QStringLiteral("张三"));
        records.CloseDatabase();
        // The bytes are taken after the member was added and the file closed. Opening, reading
        // events and kinds, and closing must leave them identical, which shows that reads never
        // create the table.
        const QByteArray before = fileBytes(file);
        QVERIFY(records.OpenDatabase(file, QString()));
        QVERIFY(records.tdbMain.EventsOf(id).empty());
        QVERIFY(records.tdbMain.EventKindsByMember().isEmpty());
        records.CloseDatabase();
        QCOMPARE(fileBytes(file), before);
        QVERIFY(!objectsOf(file).contains("Events"));

        QVERIFY(records.OpenDatabase(file, QString()));
        // The spy is attached before the first write, so exactly one eventsChanged is expected,
        // and its first argument is the member's RecordId.
        QSignalSpy changed(&records.tdbMain, &RecordStore::eventsChanged);
        LifeEvent divorce = event(id, "2015", "婚恋", "离婚", "协议离婚");
        const qint64 eventId = records.tdbMain.AddEvent(divorce);
        QCOMPARE(divorce.eventId, eventId);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.front().front().value<RecordId>(), id);
        // Both the table and its index appear only now that an event was written.
        QVERIFY(objectsOf(file).contains("Events") && objectsOf(file).contains("EventsByMember"));
        records.CloseDatabase();
        // Reopening read-only and comparing the whole event, eventId included, shows the row was
        // stored as given.
        QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        QCOMPARE(records.tdbMain.EventsOf(id), std::vector<LifeEvent>{divorce});
    }

    // Events come back by date whatever the order they were added in; an
    // edit and a delete touch one event only.
    void eventsByDateEditedAndDeleted()
    {
        const QString file = path("order.kvr");
        RecordSession records;
        makeSample(records, file);
        const RecordId a = addMember(records, 2, QStringLiteral("甲"));
        const RecordId b = addMember(records, 2, QStringLiteral("乙"));
        RecordStore &store = records.tdbMain;
        // The events are added out of date order, and b's event sits among a's to show that
        // EventsOf keeps to one member.
        std::vector<LifeEvent> added{event(a, "2016-01", "事业", "升职"),
                                     event(a, "2015-06-12", "健康", "手术"), event(a, "2015", "婚恋", "离婚"),
                                     event(b, "1999", "其他", "", "乙的"),
                                     event(a, "2015-06", "迁移", "出国")};
        for (LifeEvent &e : added)
            store.AddEvent(e);
        // The order is that of the date text: the year, then its month, then the day in that
        // month, then 2016.
        QCOMPARE(titles(store.EventsOf(a)),
                 (QStringList{"2015 离婚", "2015-06 出国", "2015-06-12 手术", "2016-01 升职"}));

        // The copy keeps the eventId AddEvent gave, and that ID is what picks the row that
        // UpdateEvent rewrites.
        LifeEvent surgery = added[1];
        surgery.date = EventDate::Parse("2014-03-02");
        surgery.subKind = QStringLiteral("心脏搭桥");  // the user's own words
        store.UpdateEvent(surgery);
        QCOMPARE(titles(store.EventsOf(a)),
                 (QStringList{"2014-03-02 心脏搭桥", "2015 离婚", "2015-06 出国", "2016-01 升职"}));
        // DeleteEvent takes the member as well as the eventId. Below, a member that does not own
        // the event throws, and a's three events stay.
        store.DeleteEvent(a, added[2].eventId);
        QCOMPARE(titles(store.EventsOf(a)),
                 (QStringList{"2014-03-02 心脏搭桥", "2015-06 出国", "2016-01 升职"}));
        QCOMPARE(store.EventsOf(b), std::vector<LifeEvent>{added[3]});
        // An event of another member is not found under this one.
        QVERIFY_THROWS_EXCEPTION(KeloError, store.DeleteEvent(b, added[0].eventId));
        QCOMPARE(store.EventsOf(a).size(), size_t(3));

        // Kinds are keyed by member. b's event had no sub-kind, so it comes back as an empty
        // string.
        const auto kinds = store.EventKindsByMember();
        QCOMPARE(kinds.size(), 2);
        QCOMPARE(kinds[b].size(), size_t(1));
        QCOMPARE(kinds[b].front().kind, QStringLiteral("其他"));
        QCOMPARE(kinds[b].front().subKind, QString());
        // The deleted 婚恋/离婚 is gone and the edited sub-kind shows, here in the order of the
        // events' dates.
        QStringList ofA;
        for (const auto &k : kinds[a])
            ofA << k.kind + u'/' + k.subKind;
        QCOMPARE(ofA, (QStringList{"健康/心脏搭桥", "迁移/出国", "事业/升职"}));
    }

    void eventsTravelWithTheMember()
    {
        const QString file = path("travel.kvr");
        RecordSession records;
        makeSample(records, file);
        RecordStore &store = records.tdbMain;
        const RecordId a = addMember(records, 2, QStringLiteral("甲"));
        const RecordId b = addMember(records, 2, QStringLiteral("乙"));
        // Record 2 is the parent both members were added under, so the copy of record 2 below
        // carries both of them.
        LifeEvent e1 = event(a, "2015", "婚恋", "离婚"), e2 = event(a, "2019-05-01", "家庭", "生子", "长子"),
                  e3 = event(b, "2001", "学业", "毕业");
        for (LifeEvent *e : {&e1, &e2, &e3})
            store.AddEvent(*e);

        // A copy of the group copies each member's events under new EventIDs.
        const RecordId copy = store.CopySubtree(2, 1, nullptr);
        RecordId copiedA = 0;
        for (RecordId child : store.Keys().ChildrenOf(copy))
            if (store.Key(child)->name == QStringLiteral("甲"))
                copiedA = child;
        QVERIFY(copiedA != 0 && copiedA != a);
        const std::vector<LifeEvent> copied = store.EventsOf(copiedA);
        QCOMPARE(titles(copied), titles(store.EventsOf(a)));
        // copied[1] is the 2019 event, because copies come back sorted by date like any list, and
        // its note went along with it.
        QCOMPARE(copied[1].note, QStringLiteral("长子"));
        for (const LifeEvent &e : copied)
            QVERIFY(e.eventId > e3.eventId && e.member == copiedA);

        // A delete takes the member's events and no other's.
        store.DeleteRecords({a});
        QVERIFY(store.EventsOf(a).empty());
        records.CloseDatabase();
        // The count is read straight from the file, past the store, so rows the store might skip
        // when reading would still be counted.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Of the six events, 甲's two and 乙's one, their copies, those of 甲 went.
        QCOMPARE(sqlText(db, "SELECT count(*) FROM Events"), QStringLiteral("4"));
        QCOMPARE(sqlText(db, QByteArray("SELECT count(*) FROM Events WHERE ID = " + QByteArray::number(a))),
                 QStringLiteral("0"));
        sqlite3_close(db);
    }

    void protectionChangeKeepsTheEvents()
    {
        const QString file = path("protected.kvr");
        RecordSession records;
        makeSample(records, file);
        // Unlike a sub-kind, a note may hold a line break; this one must survive the encryption
        // and the reopen unchanged.
        const RecordId id = addMember(records, 3, QStringLiteral("赵六"));
        LifeEvent e = event(id, "2020-02", "健康", "住院", "第一行\n第二行");
        records.tdbMain.AddEvent(e);
        QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("秘密")));
        records.CloseDatabase();
        QVERIFY(records.OpenDatabase(file, QStringLiteral("秘密")));
        QCOMPARE(records.tdbMain.EventsOf(id), std::vector<LifeEvent>{e});
        // The next EventID goes on from the last one given.
        LifeEvent next = event(id, "2021", "其他");
        // AddEvent returns the new EventID. After protection was turned on and the file reopened,
        // numbering goes on at the last ID plus one.
        QCOMPARE(records.tdbMain.AddEvent(next), e.eventId + 1);
        // Turning protection off again keeps both events.
        QVERIFY(records.tdbMain.ChangeEncryption(false, QString()));
        records.CloseDatabase();
        QVERIFY(records.OpenDatabase(file, QString()));
        QCOMPARE(records.tdbMain.EventsOf(id).size(), size_t(2));
    }

    // What the checks refuse is never stored: the file is as it was.
    void refusedEventsStoreNothing_data()
    {
        // The value 2 is record 2, which the expected message reports as not a member. 999 is an
        // ID with no record at all.
        QTest::addColumn<int>("member");  // 0: the member; else that ID
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("subKind");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("message");
        QTest::newRow("kind")
            << 0 << "婚姻"
            << ""
            << ""
            << "事件类别应为 婚恋、家庭、事业、学业、财务、健康、意外、迁移、官非、其他 之一，"
               "而不是“婚姻”";
        QTest::newRow("sub-kind of another kind") << 0 << "事业"
                                                  << "离婚"
                                                  << ""
                                                  << "“离婚”属于婚恋，不属于事业";
        // Seventeen characters against a limit of 16; the note row below is 1001 against 1000.
        QTest::newRow("sub-kind too long") << 0 << "其他" << QString(17, u'字') << ""
                                           << "事件细类太长：17 个字符，最多 16 个";
        QTest::newRow("sub-kind on two lines") << 0 << "其他"
                                               << "a\nb"
                                               << ""
                                               << "事件细类含有控制字符 U+000A，不能保存";
        QTest::newRow("note too long")
            << 0 << "其他"
            << "" << QString(1001, u'x') << "事件备注太长：1001 个字符，最多 1000 个";
        QTest::newRow("a group") << 2 << "其他"
                                 << ""
                                 << ""
                                 << "ID 为 2 的记录“亲戚”不是成员，不能记事件";
        QTest::newRow("no record") << 999 << "其他"
                                   << ""
                                   << ""
                                   << "没有 ID 为 999 的成员";
    }
    void refusedEventsStoreNothing()
    {
        QFETCH(int, member);
        QFETCH(QString, kind);
        QFETCH(QString, subKind);
        QFETCH(QString, note);
        QFETCH(QString, message);
        const QString file = path(QStringLiteral("refused-%1.kvr").arg(QTest::currentDataTag()));
        RecordSession records;
        makeSample(records, file);
        const RecordId id = addMember(records, 2, QStringLiteral("某人"));
        LifeEvent first = event(id, "2000", "其他");
        records.tdbMain.AddEvent(first);
        // The bytes are taken after a first event exists, so the table is already in the file. Any
        // later change to the file would come from the refused write.
        const QByteArray before = fileBytes(file);
        LifeEvent e = event(member ? member : id, "2015", "其他");
        e.kind = kind;
        e.subKind = subKind;
        e.note = note;
        // Each row is tried as an add (eventId 0) and as an update of the first event. Both paths
        // must throw the same message.
        for (bool update : {false, true}) {
            e.eventId = update ? first.eventId : 0;
            try {
                // The void cast gives both branches of the conditional the same type, since
                // AddEvent returns a value and UpdateEvent does not.
                update ? records.tdbMain.UpdateEvent(e) : void(records.tdbMain.AddEvent(e));
                QFAIL("the event was taken");
            } catch (const KeloError &refused) {
                QCOMPARE(refused.message(), message);
            }
        }
        // Neither refusal changed a byte of the file.
        QCOMPARE(fileBytes(file), before);
    }

    // A file opened read-only, or changed by another program, takes no
    // event; the file is left as it is.
    void writesGoThroughTheStoreChecks()
    {
        const QString file = path("checked.kvr");
        const QString other = path("checked-other.kvr");
        // A fresh database whose bytes later replace the open file.
        QVERIFY(RecordStore::NewDatabase(other));
        RecordSession records;
        makeSample(records, file);
        const RecordId id = addMember(records, 2, QStringLiteral("某人"));
        LifeEvent e = event(id, "2015", "其他");
        records.CloseDatabase();
        QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        // A read-only open refuses the add by throwing.
        QVERIFY_THROWS_EXCEPTION(KeloError, records.tdbMain.AddEvent(e));
        records.CloseDatabase();

        QVERIFY(records.OpenDatabase(file, QString()));
        // The file is overwritten while the store still has it open; the store must notice and
        // refuse before writing anything.
        writeBytes(file, fileBytes(other));  // in place, as a restore tool writes
        const QByteArray written = fileBytes(file);
        try {
            records.tdbMain.AddEvent(e);
            QFAIL("an event went into a file another program wrote");
        } catch (const KeloError &refused) {
            QVERIFY(refused.message().startsWith(QStringLiteral("数据库文件“checked.kvr”已被移走")));
        }
        // The file still holds exactly the bytes written from outside, so nothing was added to it.
        QCOMPARE(fileBytes(file), written);
    }

    // A member has at most MemberEventsMax events: one short of it takes
    // one more, then none, and the refusal names the member. A long list
    // is read a page at a time, in date order.
    void aMembersEventsAreLimited()
    {
        const QString file = path("limit.kvr");
        RecordSession records;
        makeSample(records, file);
        const RecordId id = addMember(records, 2, QStringLiteral("某人"));
        const RecordId other = addMember(records, 2, QStringLiteral("别人"));
        LifeEvent first = event(id, "1990", "其他");
        records.tdbMain.AddEvent(first);
        records.CloseDatabase();
        // Day after day from 1990-01-01 after the first, one short of the most.
        QVERIFY(rawExec(file,
                        QByteArray("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i + 1 < "
                                   + QByteArray::number(MemberEventsMax - 2)
                                   + ") INSERT INTO Events (ID, Date, Kind) SELECT " + QByteArray::number(id)
                                   + ", date('1990-01-01', '+' || i || ' days'), '其他' FROM n")
                            .constData()));
        QVERIFY(records.OpenDatabase(file, QString()));
        RecordStore &store = records.tdbMain;
        QCOMPARE(store.EventCountOf(id), qint64(MemberEventsMax - 1));
        LifeEvent last = event(id, "2100", "其他");
        // This add reaches the limit exactly; the next one must be refused and leave the count
        // where it is.
        store.AddEvent(last);
        QCOMPARE(store.EventCountOf(id), qint64(MemberEventsMax));
        LifeEvent more = event(id, "2100-12", "其他");
        try {
            store.AddEvent(more);
            QFAIL("a member took more events than it may have");
        } catch (const KeloError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("“某人”已有 10000 个事件，一位成员最多记 10000 个事件，不能再添加"));
        }
        QCOMPARE(store.EventCountOf(id), qint64(MemberEventsMax));
        LifeEvent ofOther = event(other, "2100-12", "其他");
        // The limit is per member: another member still takes an event.
        store.AddEvent(ofOther);

        // Pages: "1990" before its days, the day after day, "2100" last.
        QCOMPARE(titles(store.EventsOf(id, 0, 3)),
                 (QStringList{"1990 其他", "1990-01-01 其他", "1990-01-02 其他"}));
        // At offset MemberEventsMax minus 2 (9998): index 0 is "1990", indices 1 to 9998 are the
        // days, and index 9999 is "2100". So the page starts at the last day, 1990-01-01 plus 9997
        // days, and holds two events.
        const QString day = QDate(1990, 1, 1).addDays(MemberEventsMax - 3).toString(Qt::ISODate);
        QCOMPARE(titles(store.EventsOf(id, MemberEventsMax - 2, 200)),
                 (QStringList{day + " 其他", "2100 其他"}));
        // An offset at the count is past the end and gives an empty page.
        QVERIFY(store.EventsOf(id, MemberEventsMax, 200).empty());
        // EventPlaceOf gives an event's index in its member's date order, and -1 when the event is
        // not that member's.
        QCOMPARE(store.EventPlaceOf(id, last.eventId), qint64(MemberEventsMax - 1));
        QCOMPARE(store.EventPlaceOf(id, first.eventId), qint64(0));
        QCOMPARE(store.EventPlaceOf(other, last.eventId), qint64(-1));
        QCOMPARE(store.EventCountOf(other), qint64(1));
    }

    // The last EventID SQLite can give was given: no event can be added,
    // and the user is told that, not that the disk is full; a copy of the
    // member, which copies its events, is refused the same way.
    void exhaustedEventIdsAreToldAsSuch()
    {
        const QString file = path("event-ids.kvr");
        RecordSession records;
        makeSample(records, file);
        const RecordId id = addMember(records, 2, QStringLiteral("某人"));
        LifeEvent first = event(id, "2015", "其他");
        records.tdbMain.AddEvent(first);
        records.CloseDatabase();
        // 9223372036854775807 is the largest signed 64-bit integer. Once an EventID of that value
        // is given, SQLite cannot pick a larger one for the next row.
        QVERIFY(rawExec(file, QByteArray("INSERT INTO Events (EventID, ID, Date, Kind) VALUES "
                                         "(9223372036854775807, "
                                         + QByteArray::number(id) + ", '2016', '其他')")
                                  .constData()));
        QVERIFY(records.OpenDatabase(file, QString()));
        const QString told =
            QStringLiteral("数据库的事件编号已经用完（最大的编号 9223372036854775807 已经给出），"
                           "不能再添加事件。");
        // Adding an event and copying the member (which copies its events) go through the same
        // refusal, and both must give the same message.
        for (const auto &attempt : {std::function<void()>([&] {
                                        LifeEvent next = event(id, "2017", "其他");
                                        records.tdbMain.AddEvent(next);
                                    }),
                                    std::function<void()>([&] {
                                        records.tdbMain.CopySubtree(id, 3, [](RecordId) { return true; });
                                    })}) {
            try {
                attempt();
                QFAIL("an event was added after the last EventID");
            } catch (const KeloError &e) {
                QCOMPARE(e.message(), told);
            }
        }
        // Only the two events remain, so neither refused attempt left a row behind.
        QCOMPARE(titles(records.tdbMain.EventsOf(id)), (QStringList{"2015 其他", "2016 其他"}));
        // The record count is checked too, so the refused copy must not leave a copied member
        // behind.
        QCOMPARE(records.tdbMain.IdsById().size(), size_t(9));
    }

    // Rows written by a tool that switched the checks off, or of an ID that
    // is no member, read as nothing; each is listed with its member.
    void valuesPastTheChecksReadAsNothing()
    {
        const QString file = path("strange.kvr");
        RecordSession records;
        makeSample(records, file);
        const RecordId id = addMember(records, 2, QStringLiteral("某人"));
        LifeEvent kept = event(id, "2015-06-12", "婚恋", "结婚");
        records.tdbMain.AddEvent(kept);
        records.CloseDatabase();
        const QByteArray member = QByteArray::number(id);
        // With CHECK constraints switched off, rows go in that the store's checks refuse: an
        // impossible day, an unknown kind, a sub-kind of another kind, a binary note, an event of
        // record 2, and a binary date under an ID with no record.
        QVERIFY(rawExec(file,
                        QByteArray("PRAGMA ignore_check_constraints = ON;"
                                   "INSERT INTO Events (ID, Date, Kind) VALUES ("
                                   + member
                                   + ", '2015-02-30', '婚恋');"
                                     "INSERT INTO Events (ID, Date, Kind) VALUES ("
                                   + member
                                   + ", '2015', '婚姻');"
                                     "INSERT INTO Events (ID, Date, Kind, SubKind) VALUES ("
                                   + member
                                   + ", '2015', '事业', '离婚');"
                                     "INSERT INTO Events (ID, Date, Kind, Note) VALUES ("
                                   + member
                                   + ", '2015', '其他', x'00ff');"
                                     "INSERT INTO Events (ID, Date, Kind) VALUES (2, '2015', '其他');"
                                     "INSERT INTO Events (ID, Date, Kind) VALUES (777, x'32303135', '其他');")
                            .constData()));
        QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        // Only the event written through the store reads back; the strange rows of the same member
        // read as nothing.
        QCOMPARE(records.tdbMain.EventsOf(id), std::vector<LifeEvent>{kept});
        QVERIFY(records.tdbMain.EventsOf(2).empty());
        // The strange rows add no member to the kinds either.
        QCOMPARE(records.tdbMain.EventKindsByMember().size(), 1);
        // Each listed row gives its EventID, the ID it names, 1 or 0 for whether that ID is a
        // member, and its reasons joined. The EventIDs 2 to 7 follow the stored event's 1 in
        // insert order. The last row carries two reasons.
        const auto forbidden = kvr::FindForbiddenEvents(records.tdbMain.handle());
        QStringList listed;
        for (const kvr::ForbiddenEvent &f : forbidden)
            listed << QStringLiteral("%1 %2 %3: %4")
                          .arg(f.eventId)
                          .arg(f.member)
                          .arg(f.ofMember)
                          .arg(f.reasons.join(u'；'));
        const QString date =
            QStringLiteral("Date 应为 YYYY、YYYY-MM 或 YYYY-MM-DD 的日期（1900 到 2100 年），");
        QCOMPARE(listed, (QStringList{
                             QStringLiteral("2 %1 1: %2而不是“2015-02-30”").arg(id).arg(date),
                             QStringLiteral("3 %1 1: Kind 应为事件类别之一，而不是“婚姻”").arg(id),
                             QStringLiteral("4 %1 1: SubKind：“离婚”属于婚恋，不属于事业").arg(id),
                             QStringLiteral("5 %1 1: Note 应为文字或空值，而不是“二进制数据”").arg(id),
                             QStringLiteral("6 2 0: ID 为 2 的记录不是成员"),
                             QStringLiteral("7 777 0: 没有 ID 为 777 的成员；%1而不是“二进制数据”").arg(date),
                         }));
    }

    // Only the program's own table and index of those names are accepted:
    // another shape of either, or another object beside them, is refused.
    void otherEventObjectsAreRefused_data()
    {
        // Each row runs its SQL on a fresh database made by NewDatabase.
        QTest::addColumn<QByteArray>("sql");
        QTest::newRow("another table")
            << QByteArray("CREATE TABLE Events (EventID INTEGER PRIMARY KEY, ID, Date)");
        QTest::newRow("another index")
            << kvr::CreateEventsSql() + ";CREATE INDEX EventsByMember ON Events (Date)";
        QTest::newRow("an index more") << kvr::CreateEventsSql() + ";" + kvr::CreateEventsIndexSql()
                                              + ";CREATE INDEX EventsByKind ON Events (Kind)";
        QTest::newRow("a trigger") << kvr::CreateEventsSql() + ";" + kvr::CreateEventsIndexSql()
                                          + ";CREATE TRIGGER Spy AFTER INSERT ON Events BEGIN SELECT 1; END";
    }
    void otherEventObjectsAreRefused()
    {
        // The open fails with NotKelo and leaves the file byte for byte as it was.
        QFETCH(QByteArray, sql);
        const QString file = path(QStringLiteral("shaped-%1.kvr").arg(QTest::currentDataTag()));
        QVERIFY(RecordStore::NewDatabase(file));
        QVERIFY(rawExec(file, sql.constData()));
        const QByteArray before = fileBytes(file);
        RecordSession records;
        StoreError error;
        QVERIFY(!records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadWrite, &error));
        QCOMPARE(error.kind, StoreError::Kind::NotKelo);
        QCOMPARE(fileBytes(file), before);
        // The program's own form opens.
        const QString own = path(QStringLiteral("own-%1.kvr").arg(QTest::currentDataTag()));
        QVERIFY(RecordStore::NewDatabase(own));
        QVERIFY(rawExec(own, (kvr::CreateEventsSql() + ";" + kvr::CreateEventsIndexSql()).constData()));
        QVERIFY(records.OpenDatabase(own, QString()));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEvents)
#include "tst_events.moc"
