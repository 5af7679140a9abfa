// The birth facts a member carries beside Users (true solar time, the
// birthplace's coordinates, the 子-hour and leap-month conventions): stored
// with the record, copied and deleted with it, kept through a protection
// change; the table comes to an older file with its first write and never
// with an open; values only another tool could write read as the defaults.

#include "BirthFactsTable.h"
#include "StoreFixtures.h"

#include <QTemporaryDir>

class TestBirthFacts : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    static BirthFacts Kashgar()
    {
        BirthFacts f;
        f.TrueSolarTime = true;
        f.HasPlace = true;
        f.Longitude = 75.99;
        f.Latitude = 39.47;
        f.ZiHour = ZiHourRule::SameDay;
        f.LeapMonth = LeapMonthRule::Split;
        return f;
    }

    static RecordId addWithFacts(RecordSession &records, RecordId parent, const QString &name,
                                 const BirthFacts &facts)
    {
        records.tblGrid.Append();
        records.tblGrid.SetFieldValue(UsersField::ParentID, parent);
        records.tblGrid.SetFieldValue(UsersField::Type, int(TypeMember));
        records.tblGrid.SetFieldValue(UsersField::Name, name);
        records.tblGrid.SetFacts(facts);
        records.SaveRecord();
        return records.tblGrid.LastPostedID();
    }

    static qint64 factRows(const QString &file)
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const QString n = sqlText(db, "SELECT count(*) FROM BirthFacts");
        sqlite3_close(db);
        return n.isEmpty() ? -1 : n.toLongLong();  // -1: no such table
    }

    // A file without the table: made before it existed, or whose members
    // all keep the defaults.
    void makeOlderFile(const QString &file)
    {
        QVERIFY(RecordStore::NewDatabase(file));
        QCOMPARE(factRows(file), qint64(-1));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void factsTravelWithTheRecord()
    {
        const QString file = path("travel.kvr");
        RecordSession records;
        makeSample(records, file);
        const RecordId plain = addMember(records, 2, QStringLiteral("张三"));
        QCOMPARE(factRows(file), qint64(-1));
        const RecordId kashgar = addWithFacts(records, 2, QStringLiteral("李四"), Kashgar());
        // Only facts that differ from the defaults take a row.
        QCOMPARE(factRows(file), qint64(1));

        records.CloseDatabase();
        QVERIFY(records.OpenDatabase(file, QString()));
        QCOMPARE(records.tdbMain.ReadRecord(kashgar).Facts, Kashgar());
        QVERIFY(records.tdbMain.ReadRecord(plain).Facts.IsDefault());

        // A copy of the group copies the member's facts.
        const RecordId copy = records.tdbMain.CopySubtree(2, 1, nullptr);
        RecordId copiedKashgar = 0;
        for (RecordId child : records.tdbMain.Keys().ChildrenOf(copy))
            if (records.tdbMain.Key(child)->name == QStringLiteral("李四"))
                copiedKashgar = child;
        QVERIFY(copiedKashgar != 0 && copiedKashgar != kashgar);
        QCOMPARE(records.tdbMain.ReadRecord(copiedKashgar).Facts, Kashgar());
        QCOMPARE(factRows(file), qint64(2));

        // Facts set back to the defaults leave no row; a delete takes the row.
        UsersRecord r = records.tdbMain.ReadRecord(copiedKashgar);
        r.Facts = BirthFacts{};
        records.tdbMain.UpdateRecord(r);
        QCOMPARE(factRows(file), qint64(1));
        records.tdbMain.DeleteRecords({kashgar});
        QCOMPARE(factRows(file), qint64(0));
    }

    void olderFileGetsTheTableWithTheFirstFactsOnly()
    {
        const QString file = path("older.kvr");
        makeOlderFile(file);
        const QByteArray before = fileBytes(file);
        {
            RecordSession records;
            QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
            QVERIFY(records.tdbMain.ReadRecord(2).Facts.IsDefault());
        }
        {
            // Opened for writing, and closed without a write: the file is as it was.
            RecordSession records;
            QVERIFY(records.OpenDatabase(file, QString()));
            records.ApplyGridFilter();
            records.ApplyTreeFilter();
        }
        QCOMPARE(fileBytes(file), before);

        RecordSession records;
        QVERIFY(records.OpenDatabase(file, QString()));
        records.ApplyGridFilter();
        records.ApplyTreeFilter();
        // Members with the default facts leave the file as programs made
        // before the table read it.
        addMember(records, 2, QStringLiteral("赵六"));
        QCOMPARE(factRows(file), qint64(-1));
        const RecordId id = addWithFacts(records, 2, QStringLiteral("王五"), Kashgar());
        QCOMPARE(factRows(file), qint64(1));
        QCOMPARE(records.tdbMain.ReadRecord(id).Facts, Kashgar());
    }

    // A place abroad (its name, coordinates and zone) and an unknown hour:
    // the table gets their columns only when a record first uses one, as
    // SQLite writes them, and the file still opens as the program's.
    void placeAbroadAndUnknownHourTravelWithTheRecord()
    {
        const QString file = path("abroad.kvr");
        RecordSession records;
        makeSample(records, file);
        addWithFacts(records, 2, QStringLiteral("喀什"), Kashgar());
        auto columns = [&] {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            const QString names = columnNames(db, "PRAGMA table_info(BirthFacts)");
            sqlite3_close(db);
            return names;
        };
        QCOMPARE(columns(), QStringLiteral("ID,TrueSolarTime,Longitude,Latitude,ZiHour,LeapMonth"));
        BirthFacts newYork;
        newYork.TrueSolarTime = true;
        newYork.HasPlace = true;
        newYork.Longitude = -74.006;
        newYork.Latitude = 40.7128;
        newYork.Zone = "America/New_York";
        newYork.PlaceName = QStringLiteral("美国/纽约");
        newYork.Transformations = QStringLiteral("zhongzhou");
        BirthFacts unknownHour;
        unknownHour.HourUnknown = true;
        // A table of one's own: 中州派's 戊 with the system's 庚 壬 癸.
        unknownHour.Transformations =
            QStringLiteral("甲:廉破武阳,乙:机梁紫阴,丙:同机昌廉,丁:阴同机巨,戊:贪阴阳机,"
                           "己:武贪梁曲,庚:阳武同阴,辛:巨阳曲昌,壬:梁紫左武,癸:破巨阴贪");
        const RecordId abroad = addWithFacts(records, 2, QStringLiteral("纽约人"), newYork);
        const RecordId hourless = addWithFacts(records, 2, QStringLiteral("不知时"), unknownHour);
        QCOMPARE(columns(),
                 QStringLiteral("ID,TrueSolarTime,Longitude,Latitude,ZiHour,LeapMonth,Zone,PlaceName,"
                                "HourUnknown,Transformations"));
        records.CloseDatabase();
        for (const auto mode : {RecordStore::OpenMode::ReadOnly, RecordStore::OpenMode::ReadWrite}) {
            StoreError error;
            QVERIFY2(records.OpenDatabase(file, QString(), mode, &error), qPrintable(error.cause));
            QCOMPARE(records.tdbMain.ReadRecord(abroad).Facts, newYork);
            QCOMPARE(records.tdbMain.ReadRecord(hourless).Facts, unknownHour);
            records.CloseDatabase();
        }
        const BirthPlace place = PlaceOf(newYork, QStringLiteral("北京"), QStringLiteral("北京"));
        QVERIFY(place.known && place.abroad);
        QCOMPARE(place.name, QStringLiteral("美国/纽约"));
        QCOMPARE(place.zone, QByteArray("America/New_York"));
        // Through a protection change, and to its default again.
        QVERIFY(records.OpenDatabase(file, QString()));
        QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("pw")));
        QCOMPARE(records.tdbMain.ReadRecord(abroad).Facts, newYork);
        UsersRecord r = records.tdbMain.ReadRecord(hourless);
        r.Facts = BirthFacts{};
        records.tdbMain.UpdateRecord(r);
        QVERIFY(records.tdbMain.ReadRecord(hourless).Facts.IsDefault());
    }

    // Values another tool wrote into the new columns past their checks read
    // as the defaults: a zone the system does not know, a place name
    // without coordinates, an unknown hour of 2.
    void forbiddenZoneAndHourReadAsDefaults()
    {
        const QString file = path("forbidden-zone.kvr");
        RecordSession records;
        makeSample(records, file);
        BirthFacts f;
        f.HourUnknown = true;
        const RecordId id = addWithFacts(records, 2, QStringLiteral("某人"), f);
        records.CloseDatabase();
        QVERIFY(rawExec(file, QByteArray("PRAGMA ignore_check_constraints = ON; UPDATE BirthFacts SET"
                                         " Zone = 'Mars/Olympus', PlaceName = '火星', HourUnknown = 2,"
                                         " Transformations = '甲:紫紫紫紫' WHERE ID = "
                                         + QByteArray::number(id))
                                  .constData()));
        QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        QVERIFY(records.tdbMain.ReadRecord(id).Facts.IsDefault());
        const auto forbidden = kvr::FindForbiddenBirthFacts(records.tdbMain.handle());
        QCOMPARE(int(forbidden.size()), 1);
        QCOMPARE(
            forbidden.front().reasons,
            (QStringList{QStringLiteral("Zone 应为 时区名称，而不是“Mars/Olympus”"),
                         QStringLiteral("PlaceName 应为 有经纬度的地名，而不是“火星”"),
                         QStringLiteral("HourUnknown 应为 0 或 1，而不是“2”"),
                         QStringLiteral("Transformations 应为 四化表的名称或整张表，而不是“甲:紫紫紫紫”")}));
    }

    void protectionChangeKeepsTheFacts()
    {
        const QString file = path("protected.kvr");
        RecordSession records;
        makeSample(records, file);
        const RecordId id = addWithFacts(records, 3, QStringLiteral("赵六"), Kashgar());
        QVERIFY(records.tdbMain.ChangeEncryption(true, QStringLiteral("秘密")));
        records.CloseDatabase();
        QVERIFY(records.OpenDatabase(file, QStringLiteral("秘密")));
        QCOMPARE(records.tdbMain.ReadRecord(id).Facts, Kashgar());
        QVERIFY(records.tdbMain.ChangeEncryption(false, QString()));
        QCOMPARE(factRows(file), qint64(1));
    }

    // Values the table's checks keep out, written by a tool that switched
    // the checks off, read as the defaults; the rest of the row stands.
    void valuesOutOfRangeReadAsDefaults()
    {
        const QString file = path("strange.kvr");
        QVERIFY(RecordStore::NewDatabase(file));
        QVERIFY(rawExec(file, kvr::CreateBirthFactsSql().constData()));
        QVERIFY(rawExec(file, "PRAGMA ignore_check_constraints = 1;"
                              "INSERT INTO BirthFacts VALUES (2, 1, 999, 39.5, 7, 1);"
                              "INSERT INTO BirthFacts VALUES (3, 5, 75.9, -95, 1, 9);"));
        RecordSession records;
        QVERIFY(records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadOnly));
        const BirthFacts two = records.tdbMain.ReadRecord(2).Facts;
        QVERIFY(two.TrueSolarTime);
        QVERIFY(!two.HasPlace);
        QCOMPARE(two.ZiHour, ZiHourRule::NextDay);
        QCOMPARE(two.LeapMonth, LeapMonthRule::Split);
        const BirthFacts three = records.tdbMain.ReadRecord(3).Facts;
        QVERIFY(!three.TrueSolarTime);
        QVERIFY(!three.HasPlace);
        QCOMPARE(three.ZiHour, ZiHourRule::SameDay);
        QCOMPARE(three.LeapMonth, LeapMonthRule::Next);
    }

    // The place a member's true solar time goes by, and the zone whose
    // summer times its clock followed.
    void placeOfTheFacts()
    {
        BirthFacts typed;
        typed.HasPlace = true;
        typed.Longitude = 87.62;
        typed.Latitude = 43.8;
        BirthPlace p = PlaceOf(typed, QStringLiteral("北京"), QStringLiteral("北京"));
        QVERIFY(p.known);
        QCOMPARE(p.longitude, 87.62);
        QCOMPARE(p.name, QStringLiteral("87.62°E 43.80°N"));
        QCOMPARE(p.zone, QByteArray("Asia/Shanghai"));
        typed.Longitude = -58.3816;
        typed.Latitude = -34.6037;
        QCOMPARE(PlaceOf(typed, {}, {}).name, QStringLiteral("58.38°W 34.60°S"));

        const BirthFacts address;
        p = PlaceOf(address, QStringLiteral("北京"), QStringLiteral("北京"));
        QVERIFY(p.known);
        QCOMPARE(p.name, QStringLiteral("北京/北京"));
        QCOMPARE(p.zone, QByteArray("Asia/Shanghai"));
        p = PlaceOf(address, QStringLiteral("台湾"), QStringLiteral("台北"));
        QCOMPARE(p.longitude, 121.5);
        QCOMPARE(p.zone, QByteArray("Asia/Taipei"));
        QVERIFY(!PlaceOf(address, QStringLiteral("北京"), QStringLiteral("伦敦")).known);
        QVERIFY(!PlaceOf(address, {}, {}).known);
    }

    // City keeps 10 bytes of GBK; a county of the place table with a longer
    // name is stored cut, and still found by the cut when it is the only one
    // of its province to cut so (data/places.tsv: 阿鲁科尔沁旗 120.08°E
    // 43.88°N; 察哈尔右翼前旗, 中旗 and 后旗 all cut to 察哈尔右翼).
    void placeOfACountyNameStoredCut()
    {
        const QString file = m_dir.filePath("cut-city.kvr");
        QVERIFY(RecordStore::NewDatabase(file));
        RecordStore store;
        QVERIFY(store.OpenDatabase(file, QString()));
        UsersRecord r = FreshUsersRecord();
        r.ParentID = 2;
        r.Name = QStringLiteral("旗人");
        r.Province = QStringLiteral("内蒙古");
        r.City = QStringLiteral("阿鲁科尔沁旗");
        store.InsertRecord(r);
        const UsersRecord stored = store.ReadRecord(r.ID);
        QCOMPARE(stored.City, QStringLiteral("阿鲁科尔沁"));
        const BirthPlace p = PlaceOf(stored.Facts, stored.Province, stored.City);
        QVERIFY(p.known);
        QCOMPARE(p.longitude, 120.08);
        QCOMPARE(p.latitude, 43.88);
        QVERIFY(!PlaceOf({}, QStringLiteral("内蒙古"), QStringLiteral("察哈尔右翼")).known);
        QVERIFY(!PlaceOf({}, QStringLiteral("辽宁"), QStringLiteral("阿鲁科尔沁")).known);
    }

    // A table of that name in another shape is not the program's.
    void anotherBirthFactsTableIsRefused()
    {
        const QString file = path("shaped.kvr");
        makeOlderFile(file);
        QVERIFY(rawExec(file, "CREATE TABLE BirthFacts (ID INTEGER PRIMARY KEY, Script TEXT)"));
        const QByteArray before = fileBytes(file);
        RecordSession records;
        StoreError error;
        QVERIFY(!records.OpenDatabase(file, QString(), RecordStore::OpenMode::ReadWrite, &error));
        QCOMPARE(error.kind, StoreError::Kind::NotKelo);
        QCOMPARE(fileBytes(file), before);
    }
};

QTEST_GUILESS_MAIN(TestBirthFacts)
#include "tst_birth_facts.moc"
