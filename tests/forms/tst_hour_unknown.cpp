// "时辰不详" beside the birth time on the details page: ticked, the hour and
// minute are greyed and the member's facts say the hour is unknown, the
// birth kept as its day at 00:00; unticked, the hour and minute are entered
// as before. It is one of the record's facts: ticking it edits the record,
// a save stores it, a cancel drops it.

#include "InfoPageFixture.h"
#include "TrueSolarGroup.h"

class TestHourUnknown : public QObject {
    Q_OBJECT

private slots:
    // Ticked before the save: whatever the hour and minute boxes hold, the
    // birth is its day at 00:00 and the hour is unknown.
    void tickedIsStoredWithTheDayAt0000_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::newRow("a time") << "10"
                                << "30";
        QTest::newRow("no time") << "abc"
                                 << "";
    }

    void tickedIsStoredWithTheDayAt0000()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1975, 3, 8, 10, 30));
        TInfoPage &page = f.show(id);
        QVERIFY(page.cbHourUnknown->isEnabled());
        QVERIFY(!page.cbHourUnknown->isChecked());
        TypeInto(page.cbHour, hour);
        TypeInto(page.cbMinute, minute);
        QTest::mouseClick(page.cbHourUnknown, Qt::LeftButton);
        QVERIFY(!page.cbHour->isEnabled());
        QVERIFY(!page.cbMinute->isEnabled());
        QVERIFY(f.grid().Editing());
        QVERIFY(f.grid().Modified());  // so the save question asks
        QVERIFY(f.save());

        const UsersRecord stored = f.store.tdbMain.ReadRecord(id);
        QVERIFY(stored.Facts.HourUnknown);
        QCOMPARE(stored.Birthday, InstantOf(1975, 3, 8, 0, 0));
        QVERIFY(page.cbHourUnknown->isChecked());
        QVERIFY(!page.cbHour->isEnabled());
        QCOMPARE(f.birthShown(), QStringList({"公历", "1975", "3", "8", "0", "0", ""}));
    }

    // Unticked, the hour and minute typed before are entered again.
    void untickedRestoresTheEntry()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1975, 3, 8, 0, 0));
        f.rewrite(id, [](UsersRecord &r) { r.Facts.HourUnknown = true; });
        TInfoPage &page = f.show(id);
        QVERIFY(page.cbHourUnknown->isChecked());
        QVERIFY(!page.cbHour->isEnabled());
        QVERIFY(!page.cbMinute->isEnabled());
        QVERIFY(!f.grid().Editing());

        QTest::mouseClick(page.cbHourUnknown, Qt::LeftButton);
        QVERIFY(page.cbHour->isEnabled());
        QVERIFY(page.cbMinute->isEnabled());
        TypeInto(page.cbHour, QStringLiteral("23"));
        TypeInto(page.cbMinute, QStringLiteral("15"));
        QVERIFY(f.save());
        const UsersRecord stored = f.store.tdbMain.ReadRecord(id);
        QVERIFY(!stored.Facts.HourUnknown);
        QCOMPARE(stored.Birthday, InstantOf(1975, 3, 8, 23, 15));
    }

    // A cancel drops the tick with every other change.
    void cancelDropsIt()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1975, 3, 8, 10, 30));
        TInfoPage &page = f.show(id);
        QTest::mouseClick(page.cbHourUnknown, Qt::LeftButton);
        f.grid().Cancel();
        QVERIFY(!page.cbHourUnknown->isChecked());
        QVERIFY(page.cbHour->isEnabled());
        QCOMPARE(f.birthShown(), QStringList({"公历", "1975", "3", "8", "10", "30", ""}));
        QVERIFY(!f.store.tdbMain.ReadRecord(id).Facts.HourUnknown);
    }

    // The facts the page does not show (the table of the four
    // transformations) stay with the member through its edits.
    void factsNotShownStay()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1975, 3, 8, 10, 30));
        f.rewrite(id, [](UsersRecord &r) { r.Facts.Transformations = QStringLiteral("zhongzhou"); });
        TInfoPage &page = f.show(id);
        QTest::mouseClick(page.cbHourUnknown, Qt::LeftButton);
        QTest::mouseClick(page.grpTrueSolar->chkCorrect, Qt::LeftButton);
        QVERIFY(f.save());
        const BirthFacts stored = f.store.tdbMain.ReadRecord(id).Facts;
        QVERIFY(stored.HourUnknown);
        QVERIFY(stored.TrueSolarTime);
        QCOMPARE(stored.Transformations, QStringLiteral("zhongzhou"));
    }

    // Each member shows its own.
    void followsTheMember()
    {
        InfoPageFixture f;
        const RecordId unknown = f.addMember(QStringLiteral("甲"), InstantOf(1975, 3, 8, 0, 0));
        const RecordId known = f.addMember(QStringLiteral("乙"), InstantOf(1975, 3, 8, 10, 30));
        f.rewrite(unknown, [](UsersRecord &r) { r.Facts.HourUnknown = true; });
        TInfoPage &page = f.show(unknown);
        QVERIFY(page.cbHourUnknown->isChecked());
        f.grid().Locate(UsersField::ID, known);
        QVERIFY(!page.cbHourUnknown->isChecked());
        QVERIFY(page.cbHour->isEnabled());
        f.grid().Locate(UsersField::ID, unknown);
        QVERIFY(page.cbHourUnknown->isChecked());
        QVERIFY(!page.cbMinute->isEnabled());
    }
};

QTEST_MAIN(TestHourUnknown)
#include "tst_hour_unknown.moc"
