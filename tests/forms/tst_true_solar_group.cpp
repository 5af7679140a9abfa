// The "真太阳时" group of the details page: the user's choices go into the
// record and are stored with it, the time the chart will be cast for follows
// the birth and the place, and a record's facts are shown when the cursor
// moves to it.
//
// 1988-07-01 12:00 at 北京 (116.30°E in the place table): summer time -60
// minutes (tzdata, 1988-04-17 to 09-11), longitude -14.8 minutes, equation of
// time about -3.8 minutes: 10:41. At 75.99°E (喀什) the longitude alone is
// -176.04 minutes.

#include "InfoPageFixture.h"
#include "TransformationsBox.h"
#include "TrueSolarGroup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The system's own table written out, 禄 权 科 忌 a stem.
const QString kSystemTable = QStringLiteral("甲:廉破武阳,乙:机梁紫阴,丙:同机昌廉,丁:阴同机巨,戊:贪阴弼机,己:"
                                            "武贪梁曲,庚:阳武同阴,辛:巨阳曲昌,壬:梁紫左武,癸:破巨阴贪");

QStringList ItemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

}  // namespace

class TestTrueSolarGroup : public QObject {
    Q_OBJECT

private slots:
    void choicesAreStoredWithTheRecord()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), InstantOf(1988, 7, 1, 12, 0));
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QCOMPARE(g.lblCastTime->text(), QStringLiteral("按钟表时间排盘"));
        // The birthplace counts with the clock too (a birth abroad is read
        // on its zone's clock): it can be chosen with the box unticked.
        QVERIFY(g.cbPlaceSource->isEnabled());

        QTest::mouseClick(g.chkCorrect, Qt::LeftButton);
        QVERIFY(f.grid().Editing());
        QCOMPARE(g.lblCastTime->text(), QStringLiteral("请填写省/城市，或输入经纬度"));
        TypeInto(page.cbCity, QStringLiteral("伦敦"));
        QCOMPARE(g.lblCastTime->text(), QStringLiteral("地名表中没有该省/城市，请输入经纬度"));
        Pick(page.cbProvince, page.cbProvince->findText(QStringLiteral("北京")));
        Pick(page.cbCity, page.cbCity->findText(QStringLiteral("北京")));
        QCOMPARE(g.lblCastTime->text(), QStringLiteral("真太阳时 1988-07-01 10:41"));
        Pick(g.cbZiHour, 1);
        Pick(g.cbLeapMonth, 2);
        QVERIFY(f.save());

        const BirthFacts stored = f.store.tdbMain.ReadRecord(id).Facts;
        QVERIFY(stored.TrueSolarTime);
        QVERIFY(!stored.HasPlace);
        QCOMPARE(stored.ZiHour, ZiHourRule::SameDay);
        QCOMPARE(stored.LeapMonth, LeapMonthRule::Own);
    }

    void typedCoordinatesGoWithTheRecord()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("李四"), InstantOf(1990, 1, 27, 12, 0));
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QTest::mouseClick(g.chkCorrect, Qt::LeftButton);
        Pick(g.cbPlaceSource, 1);
        QVERIFY(g.edtLongitude->isEnabled());
        TypeInto(g.edtLongitude, QStringLiteral("75.99"));
        TypeInto(g.edtLatitude, QStringLiteral("39.47"));
        QVERIFY(f.save());
        BirthFacts stored = f.store.tdbMain.ReadRecord(id).Facts;
        QVERIFY(stored.HasPlace);
        QCOMPARE(stored.Longitude, 75.99);
        QCOMPARE(stored.Latitude, 39.47);
        // 12:00 less 176.04 minutes and the equation of time (about -12.7
        // minutes on 27 January): 08:51.
        QCOMPARE(g.lblCastTime->text(), QStringLiteral("真太阳时 1990-01-27 08:51"));
    }

    // A coordinate typed is the member's at once, as the text typed into any
    // box of the page: the record goes into edit state, the time the chart
    // will be cast for follows, and a save made with the focus still in the
    // box stores it. 李四 was born 1990-01-27 12:00 at 116.30°E 39.90°N;
    // 87.62°E is 129.5 minutes of longitude behind 120°E, 116.30°E 14.8;
    // the equation of time is about -12.7 minutes. A birth at 0.13°W is
    // read on London's clock (GMT in January): 12:00 UTC less 0.5 minutes
    // of longitude and 12.7 of the equation of time.
    void typedCoordinateIsStoredWithoutLeavingTheBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<QString>("castTime");
        QTest::addColumn<QString>("shown");    // in the box once saved
        QTest::addColumn<QByteArray>("zone");  // chosen with the coordinates
        QTest::newRow("longitude") << "edtLongitude"
                                   << "87.62" << 87.62 << 39.9 << "真太阳时 1990-01-27 09:37"
                                   << "87.62°E" << QByteArray();
        QTest::newRow("west longitude") << "edtLongitude"
                                        << "-0.13" << -0.13 << 39.9 << "真太阳时 1990-01-27 11:46"
                                        << "0.13°W" << QByteArray("Europe/London");
        QTest::newRow("latitude") << "edtLatitude"
                                  << "43.8" << 116.3 << 43.8 << "真太阳时 1990-01-27 11:32"
                                  << "43.80°N" << QByteArray();
    }

    void typedCoordinateIsStoredWithoutLeavingTheBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(double, longitude);
        QFETCH(double, latitude);
        QFETCH(QString, castTime);
        QFETCH(QString, shown);
        QFETCH(QByteArray, zone);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("李四"), InstantOf(1990, 1, 27, 12, 0));
        f.rewrite(id, [&](UsersRecord &r) {
            r.Facts = TypedPlace(116.3, 39.9);
            r.Facts.Zone = zone;
        });
        TInfoPage &page = f.show(id);
        auto *spin = page.grpTrueSolar->findChild<QLineEdit *>(box);
        QVERIFY(spin);
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, typed);

        QVERIFY(f.grid().Editing());
        QCOMPARE(page.grpTrueSolar->lblCastTime->text(), castTime);
        QVERIFY(spin->hasFocus());
        QVERIFY(f.save());
        QVERIFY(!f.grid().Editing());
        const BirthFacts stored = f.store.tdbMain.ReadRecord(id).Facts;
        QCOMPARE(stored.Longitude, longitude);
        QCOMPARE(stored.Latitude, latitude);
        QCOMPARE(spin->text(), shown);
        // Leaving the box afterwards changes nothing more.
        page.edtName->setFocus();
        QVERIFY(!f.grid().Editing());
    }

    // A birth asked to be cast by true solar time whose place has no
    // longitude is cast by the clock: the page says so in red, and stops
    // saying it once the place is known. 黑龙江/北京 is no place of the table.
    void clockTimeNoticeWhenThePlaceIsUnknown_data()
    {
        QTest::addColumn<bool>("trueSolarTime");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("coordinates");
        QTest::addColumn<bool>("notice");
        QTest::newRow("clock time chosen") << false << "黑龙江"
                                           << "北京" << false << false;
        QTest::newRow("no place") << true << ""
                                  << "" << false << true;
        QTest::newRow("a city of another province") << true << "黑龙江"
                                                    << "北京" << false << true;
        QTest::newRow("a place of the table") << true << "黑龙江"
                                              << "哈尔滨" << false << false;
        QTest::newRow("coordinates typed") << true << ""
                                           << "" << true << false;
    }

    void clockTimeNoticeWhenThePlaceIsUnknown()
    {
        QFETCH(bool, trueSolarTime);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(bool, coordinates);
        QFETCH(bool, notice);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), InstantOf(1988, 7, 1, 12, 0));
        f.rewrite(id, [&](UsersRecord &r) {
            r.Province = province;
            r.City = city;
            if (coordinates)
                r.Facts = TypedPlace(126.53, 45.8);
            r.Facts.TrueSolarTime = trueSolarTime;
        });
        TInfoPage &page = f.show(id);
        auto *label = page.grpTrueSolar->findChild<QLabel *>(QStringLiteral("lblClockTime"));
        QVERIFY(label);
        QCOMPARE(label->isVisibleTo(&page), notice);
        if (!notice)
            return;
        QCOMPARE(label->text(), QStringLiteral("出生地经度不明，按钟表时间排盘"));
        QVERIFY(IsDrawnRed(label));

        // The province picked brings a city of its own: the place is known.
        Pick(page.cbProvince, page.cbProvince->findText(QStringLiteral("黑龙江")));
        QCOMPARE(page.cbCity->currentText(), QStringLiteral("哈尔滨"));
        QVERIFY(!label->isVisibleTo(&page));
        QVERIFY(page.grpTrueSolar->lblCastTime->text().startsWith(QStringLiteral("真太阳时 1988-07-01 ")));
        // A city the table does not know brings the notice back.
        TypeInto(page.cbCity, QStringLiteral("伦敦"));
        QVERIFY(label->isVisibleTo(&page));
    }

    // The coordinates of one member never show, or are stored, with another.
    void coordinatesStayWithTheirMember()
    {
        InfoPageFixture f;
        const RecordId typed = f.addMember(QStringLiteral("甲"), InstantOf(1990, 1, 27, 12, 0));
        const RecordId plain = f.addMember(QStringLiteral("乙"), InstantOf(1990, 1, 27, 12, 0));
        f.rewrite(typed, [](UsersRecord &r) { r.Facts = TypedPlace(87.62, 43.8); });
        TInfoPage &page = f.show(typed);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QCOMPARE(g.edtLongitude->text(), QStringLiteral("87.62°E"));
        QCOMPARE(g.lblCastTime->toolTip().left(15), QStringLiteral("87.62°E 43.80°N"));
        f.grid().Locate(UsersField::ID, plain);
        QCOMPARE(g.edtLongitude->text(), QString());
        QCOMPARE(g.lblCastTime->toolTip(), QString());
        // 乙 has no place: coordinates chosen for it start empty, and are
        // asked for rather than taken from anyone.
        QTest::mouseClick(g.chkCorrect, Qt::LeftButton);
        Pick(g.cbPlaceSource, 1);
        QCOMPARE(g.edtLongitude->text(), QString());
        QVERIFY(!f.save());
        QCOMPARE(f.dialogs.texts("error"), QStringList{ErrorBoxText(QStringLiteral("请输入出生地的经度"))});
        QVERIFY(!f.store.tdbMain.ReadRecord(plain).Facts.HasPlace);
    }

    void aRecordsFactsAreShownWhenTheCursorComesToIt()
    {
        InfoPageFixture f;
        const RecordId plain = f.addMember(QStringLiteral("甲"), InstantOf(1988, 7, 1, 12, 0));
        const RecordId corrected = f.addMember(QStringLiteral("乙"), InstantOf(1988, 7, 1, 12, 0));
        f.rewrite(corrected, [](UsersRecord &r) {
            r.Facts = TypedPlace(116.30, 39.9);
            r.Facts.ZiHour = ZiHourRule::SameDay;
        });

        TInfoPage &page = f.show(corrected);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QVERIFY(g.chkCorrect->isChecked());
        QCOMPARE(g.cbPlaceSource->currentIndex(), 1);
        QCOMPARE(g.edtLongitude->text(), QStringLiteral("116.30°E"));
        QCOMPARE(g.cbZiHour->currentIndex(), 1);
        QCOMPARE(g.lblCastTime->text(), QStringLiteral("真太阳时 1988-07-01 10:41"));
        QVERIFY(!f.grid().Editing());  // showing is not editing

        f.grid().Locate(UsersField::ID, plain);
        QVERIFY(!g.chkCorrect->isChecked());
        QCOMPARE(g.cbZiHour->currentIndex(), 0);
        QCOMPARE(g.lblCastTime->text(), QStringLiteral("按钟表时间排盘"));
    }

    // New members start with the choices the user made the default.
    void newMembersStartWithTheChosenDefaults()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("甲"), InstantOf(1988, 7, 1, 12, 0));
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QSignalSpy chosen(&page, &TInfoPage::newMemberDefaultsChosen);
        QTest::mouseClick(g.chkCorrect, Qt::LeftButton);
        Pick(g.cbLeapMonth, 1);
        QTest::mouseClick(g.btnMakeDefault, Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        const BirthFacts defaults = chosen.at(0).at(0).value<BirthFacts>();
        QVERIFY(defaults.TrueSolarTime);
        QCOMPARE(defaults.LeapMonth, LeapMonthRule::Split);
        f.grid().Cancel();

        f.grid().SetFreshFacts(defaults);
        f.grid().Append();
        QVERIFY(g.chkCorrect->isChecked());
        QCOMPARE(g.cbLeapMonth->currentIndex(), 1);
        QVERIFY(!f.grid().Modified());
    }

    // 四化: a school's preset with its source as the tip, or a table of one's
    // own where 戊 庚 壬 癸 each take a reading some school teaches.
    void theTableOfTheFourTransformations()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("甲"), InstantOf(1988, 7, 1, 12, 0));
        TInfoPage &page = f.show(id);
        TransformationsBox &box = *page.grpTrueSolar->transformations;
        QCOMPARE(ItemsOf(box.cbSchool),
                 (QStringList{"系统默认", "全书", "全集", "中州派", "北派", "紫云派", "自定"}));
        QVERIFY(
            box.cbSchool->itemData(1, Qt::ToolTipRole).toString().contains(QStringLiteral("紫微斗数全书")));
        // The readings of 庚 that the table of schools holds, each
        // once, a preset's shown but not chosen.
        QCOMPARE(ItemsOf(box.cbStemRows[1]), (QStringList{"阳武同阴", "阳武阴同", "阳武府同", "阳武同相"}));
        QVERIFY(!box.cbStemRows[1]->isEnabled());

        Pick(box.cbSchool, box.cbSchool->findText(QStringLiteral("中州派")));
        QCOMPARE(box.cbStemRows[0]->currentText(), QStringLiteral("贪阴阳机"));
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Facts.Transformations, QStringLiteral("zhongzhou"));

        // 自定 starts from the table shown; 庚 as the 全集 reads it.
        Pick(box.cbSchool, box.cbSchool->findText(QStringLiteral("自定")));
        QVERIFY(box.cbStemRows[1]->isEnabled());
        Pick(box.cbStemRows[0], box.cbStemRows[0]->findText(QStringLiteral("贪阴弼机")));
        Pick(box.cbStemRows[1], box.cbStemRows[1]->findText(QStringLiteral("阳武阴同")));
        Pick(box.cbStemRows[2], box.cbStemRows[2]->findText(QStringLiteral("梁紫左武")));
        QVERIFY(f.save());
        QString expected = kSystemTable;
        expected.replace(QStringLiteral("庚:阳武同阴"), QStringLiteral("庚:阳武阴同"));
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Facts.Transformations, expected);

        // Back to the system's own: nothing stored.
        Pick(box.cbSchool, 0);
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Facts.Transformations, QString());
    }

    // A table of one's own from elsewhere (an import) with a reading no
    // school of the list has is shown as 自定 and kept through other edits.
    void aTableFromElsewhereIsKept()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("甲"), InstantOf(1988, 7, 1, 12, 0));
        QString imported = kSystemTable;
        imported.replace(QStringLiteral("壬:梁紫左武"), QStringLiteral("壬:梁紫府左"));
        f.rewrite(id, [&](UsersRecord &r) { r.Facts.Transformations = imported; });
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QCOMPARE(g.transformations->cbSchool->currentText(), QStringLiteral("自定"));
        QCOMPARE(g.transformations->cbStemRows[2]->currentText(), QStringLiteral("梁紫府左"));
        Pick(g.cbZiHour, 1);
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Facts.Transformations, imported);

        // The default for new members carries the table.
        QSignalSpy chosen(&page, &TInfoPage::newMemberDefaultsChosen);
        QTest::mouseClick(g.btnMakeDefault, Qt::LeftButton);
        QCOMPARE(chosen.at(0).at(0).value<BirthFacts>().Transformations, imported);
    }
};

QTEST_MAIN(TestTrueSolarGroup)
#include "tst_true_solar_group.moc"
