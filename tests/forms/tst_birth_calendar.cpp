// The calendar of the birth controls on the details page: switching between
// "公历" and "阴历" shows the same day in the other calendar, so that a save
// keeps the birth; a birth late in lunar 2050, which falls in Gregorian 2051,
// is shown so that it can be saved again unchanged.
//
// The lunar dates are hand-worked from the new moons and principal terms in
// Beijing time (an ephemeris, not the program's engine), and agree with the
// published New Year dates: 1975-02-11, 2000-02-05, 2023-01-22, 2051-02-11.
// Lunar 1975 month 1 begins 1975-02-11; lunar 2020 month 4 begins 2020-04-23
// and its leap month 2020-05-23; lunar 2023 month 2 begins 2023-02-20 and,
// holding no principal term, the leap month 2023-03-22; lunar 2050 month 11
// (holding the winter solstice of 2050-12-22) begins 2050-12-14, month 12
// (holding 大寒, 2051-01-20) 2051-01-13 and lasts 29 days to 2051-02-10.

#include "BirthEntry.h"
#include "InfoPageFixture.h"

class TestBirthCalendar : public QObject {
    Q_OBJECT

private slots:
    void switchingShowsTheSameDay_data()
    {
        QTest::addColumn<double>("birthday");
        QTest::addColumn<QStringList>("gregorian");  // as shown in "公历"
        QTest::addColumn<QStringList>("lunar");      // as shown after the switch to "阴历"

        QTest::newRow("1975-03-08: 1975 month 1 day 26")
            << InstantOf(1975, 3, 8, 10, 30) << QStringList{"公历", "1975", "3", "8", "10", "30", ""}
            << QStringList{"阴历", "1975", "1", "26", "10", "30", ""};
        QTest::newRow("2000-02-05: New Year's day")
            << InstantOf(2000, 2, 5, 0, 0) << QStringList{"公历", "2000", "2", "5", "0", "0", ""}
            << QStringList{"阴历", "2000", "1", "1", "0", "0", ""};
        QTest::newRow("2020-05-22: day 30 of month 4")
            << InstantOf(2020, 5, 22, 23, 59) << QStringList{"公历", "2020", "5", "22", "23", "59", ""}
            << QStringList{"阴历", "2020", "4", "30", "23", "59", ""};
        QTest::newRow("2020-05-23: the leap month 4")
            << InstantOf(2020, 5, 23, 12, 30) << QStringList{"公历", "2020", "5", "23", "12", "30", ""}
            << QStringList{"阴历", "2020", "4", "1", "12", "30", "leap"};
        QTest::newRow("2023-04-05: day 15 of the leap month 2")
            << InstantOf(2023, 4, 5, 6, 5) << QStringList{"公历", "2023", "4", "5", "6", "5", ""}
            << QStringList{"阴历", "2023", "2", "15", "6", "5", "leap"};
        QTest::newRow("2050-12-31: 2050 month 11 day 18")
            << InstantOf(2050, 12, 31, 8, 0) << QStringList{"公历", "2050", "12", "31", "8", "0", ""}
            << QStringList{"阴历", "2050", "11", "18", "8", "0", ""};
    }

    // To the lunar calendar and back, each switch followed by a save that
    // keeps the birth.
    void switchingShowsTheSameDay()
    {
        QFETCH(double, birthday);
        QFETCH(QStringList, gregorian);
        QFETCH(QStringList, lunar);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), birthday);
        TInfoPage &page = f.show(id);
        QCOMPARE(f.birthShown(), gregorian);

        Pick(page.cbDateType, 1);
        QCOMPARE(f.birthShown(), lunar);
        QVERIFY(f.grid().Editing());
        Pick(page.cbDateType, 1);  // the same calendar again changes nothing
        QCOMPARE(f.birthShown(), lunar);
        Pick(page.cbDateType, 0);
        QCOMPARE(f.birthShown(), gregorian);
        Pick(page.cbDateType, 1);
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Birthday, birthday);
        QCOMPARE(f.birthShown(), gregorian);
        QVERIFY(f.dialogs.calls.isEmpty());
    }

    void switchingATypedDate()
    {
        // A date typed in one calendar and switched before the save.
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), InstantOf(1975, 3, 8, 10, 30));
        TInfoPage &page = f.show(id);
        TypeInto(page.cbYear, QStringLiteral("2023"));
        TypeInto(page.cbMonth, QStringLiteral("3"));
        TypeInto(page.cbDay, QStringLiteral("22"));
        Pick(page.cbDateType, 1);
        QCOMPARE(f.birthShown(), QStringList({"阴历", "2023", "2", "1", "10", "30", "leap"}));
        // Unticking the leap box means month 2 itself, which begins 2023-02-20.
        page.cbLeap->click();
        Pick(page.cbDateType, 0);
        QCOMPARE(f.birthShown(), QStringList({"公历", "2023", "2", "20", "10", "30", ""}));
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Birthday, InstantOf(2023, 2, 20, 10, 30));
    }

    void numbersThatAreNoDateSwitchUnchanged_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("typed");  // year month day, leap
        QTest::addColumn<QString>("error");      // of the save after the switch

        const QString invalid = ErrorBoxText(BirthMessages::InvalidDate);
        QTest::newRow("Gregorian 2000-4-31") << 0 << QStringList{"2000", "4", "31", ""} << invalid;
        QTest::newRow("Gregorian 1999-2-29 as lunar 1999-2-29")
            << 0 << QStringList{"1999", "2", "29", ""} << QString();
        QTest::newRow("year abc") << 0 << QStringList{"abc", "1", "1", ""}
                                  << ErrorBoxText(QStringLiteral("'abc' is not a valid integer value"));
        QTest::newRow("month 13") << 0 << QStringList{"2000", "13", "1", ""} << invalid;
        QTest::newRow("lunar 1999-2-31") << 1 << QStringList{"1999", "2", "31", ""} << invalid;
        QTest::newRow("lunar 2021 has no leap 4") << 1 << QStringList{"2021", "4", "1", "leap"} << QString();
    }

    // Numbers that are no date of their calendar are switched as they are,
    // and the save then checks them in the new calendar.
    void numbersThatAreNoDateSwitchUnchanged()
    {
        QFETCH(int, from);
        QFETCH(QStringList, typed);
        QFETCH(QString, error);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), InstantOf(1975, 3, 8, 10, 30));
        TInfoPage &page = f.show(id);
        Pick(page.cbDateType, from);
        TypeInto(page.cbYear, typed[0]);
        TypeInto(page.cbMonth, typed[1]);
        TypeInto(page.cbDay, typed[2]);
        if (!typed[3].isEmpty())
            page.cbLeap->click();
        const int to = 1 - from;
        Pick(page.cbDateType, to);
        QCOMPARE(f.birthShown(), QStringList({page.cbDateType->itemText(to), typed[0], typed[1], typed[2],
                                              "10", "30", typed[3]}));
        QCOMPARE(f.save(), error.isEmpty());
        QCOMPARE(f.dialogs.texts("error"), error.isEmpty() ? QStringList() : QStringList{error});
    }

    void birthsLateInLunar2050_data()
    {
        QTest::addColumn<double>("birthday");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("2051-01-01: 2050 month 11 day 19")
            << InstantOf(2051, 1, 1, 0, 0) << QStringList{"阴历", "2050", "11", "19", "0", "0", ""};
        QTest::newRow("2051-01-13: 2050 month 12 day 1")
            << InstantOf(2051, 1, 13, 9, 15) << QStringList{"阴历", "2050", "12", "1", "9", "15", ""};
        QTest::newRow("2051-02-10: 2050 month 12 day 29")
            << InstantOf(2051, 2, 10, 23, 0) << QStringList{"阴历", "2050", "12", "29", "23", "0", ""};
    }

    // Stored from a lunar date of 2050, such a birth is shown in the lunar
    // calendar, where its year is within the range, and saved again as it
    // was. A Gregorian date in 2051 is still refused when typed.
    void birthsLateInLunar2050()
    {
        QFETCH(double, birthday);
        QFETCH(QStringList, shown);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), birthday);
        TInfoPage &page = f.show(id);
        QCOMPARE(f.birthShown(), shown);
        TypeInto(page.edtTel, QStringLiteral("1"));
        QVERIFY2(f.save(), qPrintable(f.dialogs.texts("error").join('|')));
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Birthday, birthday);
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Tel, QStringLiteral("1"));
        QCOMPARE(f.birthShown(), shown);

        Pick(page.cbDateType, 0);
        QCOMPARE(page.cbYear->currentText(), QStringLiteral("2051"));
        QVERIFY(!f.save());
        QCOMPARE(f.dialogs.texts("error"), QStringList{ErrorBoxText(BirthMessages::YearRange)});
        Pick(page.cbDateType, 1);
        QCOMPARE(f.birthShown(), shown);
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Birthday, birthday);
    }
};

QTEST_MAIN(TestBirthCalendar)
#include "tst_birth_calendar.moc"
