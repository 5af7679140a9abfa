// The birthplace on the details page as a new user gives it: a city abroad
// typed by name and picked from the candidates, coordinates with their time
// zone (asked for abroad), "中国" handing the choice back to the address,
// coordinates typed wrong told in words, west and south shown as such, the
// greyed coordinates of the address's own place, and the time the chart
// will be cast for following every key.
//
// Independent values: Vancouver lies at 49.28°N 123.12°W and keeps
// America/Vancouver's clock, on summer time (UTC−7) from 1 April 1990; New
// York at 40.71°N 74.01°W on America/New_York's, UTC−4 in May 1990. A New
// York birth of 1990-05-01 10:00 is 14:00 UTC; 74.01°W is 296.0 minutes
// behind Greenwich and the equation of time that day is +2.9 minutes:
// 09:06 local apparent time. The place table gives 北京 116.3°E 39.9°N and
// 兰州 103.8°E 36.0°N.

#include "InfoPageFixture.h"
#include "TrueSolarGroup.h"
#include "WorldPlacePicker.h"
#include "ZoneBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

const QString AskForZone = QStringLiteral("出生地在国外，请选择时区");

// Clicks the candidate of the city box whose text begins with `label`.
bool clickCandidate(WorldPlacePicker *picker, const QString &label)
{
    QAbstractItemView *popup = picker->candidates->popup();
    if (!popup->isVisible())
        return false;
    const QAbstractItemModel *model = popup->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (!index.data().toString().startsWith(label))
            continue;
        popup->scrollTo(index);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(index).center());
        return true;
    }
    return false;
}

void pickZone(ZoneBox *box, const char *zone) { Pick(box, box->findData(QByteArray(zone))); }

bool near(double value, double expected) { return std::fabs(value - expected) < 0.1; }

}  // namespace

class TestBirthplace : public QObject {
    Q_OBJECT

private slots:
    // A client born in Vancouver, found by the city's Chinese or English
    // name or its pinyin initials: the place, its coordinates and zone are
    // the member's, and the chart goes by Vancouver's clock.
    void cityAbroadByName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("trueSolarTime");
        QTest::addColumn<QString>("castTime");
        QTest::newRow("Chinese") << "温哥华" << false
                                 << "按当地钟表时间排盘（America/Vancouver UTC−07:00，夏令时）";
        QTest::newRow("English") << "Vancouver" << false
                                 << "按当地钟表时间排盘（America/Vancouver UTC−07:00，夏令时）";
        QTest::newRow("English, small letters")
            << "vancouver" << false << "按当地钟表时间排盘（America/Vancouver UTC−07:00，夏令时）";
        // 17:00 UTC, 123.12°W is 492.5 minutes behind Greenwich, +2.9: 08:50.
        QTest::newRow("pinyin initials, true solar time") << "wgh" << true << "真太阳时 1990-05-01 08:50";
    }

    void cityAbroadByName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, trueSolarTime);
        QFETCH(QString, castTime);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1990, 5, 1, 10, 0));
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        if (trueSolarTime)
            QTest::mouseClick(g.chkCorrect, Qt::LeftButton);
        Pick(g.cbPlaceSource, TrueSolarGroup::Abroad);
        QVERIFY(g.worldPlace->isVisible());
        TypeInto(g.worldPlace->cbWorldCity, typed);
        QVERIFY(clickCandidate(g.worldPlace, QStringLiteral("加拿大 温哥华")));

        QCOMPARE(g.worldPlace->cbCountry->currentText(), QStringLiteral("加拿大"));
        QVERIFY(g.worldPlace->cbWorldCity->currentText().startsWith(QStringLiteral("温哥华")));
        QCOMPARE(g.lblCastTime->text(), castTime);
        QVERIFY(!g.edtLongitude->isEnabled());
        QVERIFY(g.edtLongitude->text().endsWith(QStringLiteral("°W")));
        QVERIFY(g.edtLatitude->text().endsWith(QStringLiteral("°N")));
        QCOMPARE(g.cbZone->currentText(), QStringLiteral("America/Vancouver"));
        QVERIFY(f.save());

        const BirthFacts stored = f.store.tdbMain.ReadRecord(id).Facts;
        QVERIFY(stored.HasPlace);
        QCOMPARE(stored.TrueSolarTime, trueSolarTime);
        QCOMPARE(stored.Zone, QByteArray("America/Vancouver"));
        QCOMPARE(stored.PlaceName, QStringLiteral("加拿大/温哥华"));
        QVERIFY2(near(stored.Latitude, 49.28) && near(stored.Longitude, -123.12),
                 qPrintable(QStringLiteral("%1 %2").arg(stored.Latitude).arg(stored.Longitude)));
        // Shown again as stored.
        QCOMPARE(g.cbPlaceSource->currentIndex(), int(TrueSolarGroup::Abroad));
        QVERIFY(g.worldPlace->cbWorldCity->currentText().startsWith(QStringLiteral("温哥华")));
        QCOMPARE(g.lblCastTime->text(), castTime);
    }

    // A city typed but not picked is not a place: the page says so and a
    // save is refused; a name only one city bears is taken as typed.
    void cityTypedButNotPicked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leave");       // the user leaves the box before the save
        QTest::addColumn<QString>("problem");  // empty: the city is taken
        QTest::newRow("two cities of the name") << "温哥华" << true << "城市“温哥华”尚未选定，请从候选中选择";
        QTest::newRow("no such city")
            << "xyzzy" << true << "没有找到城市“xyzzy”，可输入中文、英文或拼音首字母";
        QTest::newRow("nothing typed") << "" << true << "出生地在国外，请选择国家和城市";
        QTest::newRow("one city of the name") << "吉隆坡" << true << "";
        QTest::newRow("one city of the name, saved in the box") << "Kuala Lumpur" << false << "";
    }

    void cityTypedButNotPicked()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leave);
        QFETCH(QString, problem);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1990, 5, 1, 10, 0));
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        Pick(g.cbPlaceSource, TrueSolarGroup::Abroad);
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        TypeInto(g.worldPlace->cbWorldCity, typed);
        if (leave)
            page.edtName->setFocus();
        QCOMPARE(f.save(), problem.isEmpty());
        if (problem.isEmpty()) {
            QCOMPARE(f.store.tdbMain.ReadRecord(id).Facts.Zone, QByteArray("Asia/Kuala_Lumpur"));
            return;
        }
        QCOMPARE(g.lblPlaceProblem->text(), problem);
        QVERIFY(g.lblPlaceProblem->isVisibleTo(&page));
        QCOMPARE(f.dialogs.texts("error"), QStringList{ErrorBoxText(problem)});
        QVERIFY(!f.store.tdbMain.ReadRecord(id).Facts.HasPlace);
        QCOMPARE(g.worldPlace->cbWorldCity->currentText(), typed);
    }

    // Coordinates outside China are never read on Beijing's clock by
    // accident: without a zone the page asks for one and refuses the save,
    // with true solar time or without it.
    void coordinatesAbroadAskForTheirZone_data()
    {
        QTest::addColumn<bool>("trueSolarTime");
        QTest::addColumn<QString>("castTime");
        QTest::newRow("clock time") << false << "按当地钟表时间排盘（America/New_York UTC−04:00，夏令时）";
        QTest::newRow("true solar time") << true << "真太阳时 1990-05-01 09:06";
    }

    void coordinatesAbroadAskForTheirZone()
    {
        QFETCH(bool, trueSolarTime);
        QFETCH(QString, castTime);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1990, 5, 1, 10, 0));
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        if (trueSolarTime)
            QTest::mouseClick(g.chkCorrect, Qt::LeftButton);
        Pick(g.cbPlaceSource, TrueSolarGroup::ByCoordinates);
        TypeInto(g.edtLongitude, QStringLiteral("-74.01"));
        TypeInto(g.edtLatitude, QStringLiteral("40.71"));
        QCOMPARE(g.lblPlaceProblem->text(), AskForZone);
        QVERIFY(g.lblPlaceProblem->isVisibleTo(&page));
        QVERIFY(IsDrawnRed(g.lblPlaceProblem));
        QCOMPARE(g.cbZone->currentText(), QString());
        QVERIFY(!f.save());
        QCOMPARE(f.dialogs.texts("error"), QStringList{ErrorBoxText(AskForZone)});
        QVERIFY(!f.store.tdbMain.ReadRecord(id).Facts.HasPlace);

        // Beijing's clock offered first is a choice too; New York's is right.
        QCOMPARE(g.cbZone->itemText(0), QStringLiteral("Asia/Shanghai（北京时间）"));
        pickZone(g.cbZone, "America/New_York");
        QVERIFY(!g.lblPlaceProblem->isVisibleTo(&page));
        QCOMPARE(g.lblCastTime->text(), castTime);
        QVERIFY(f.save());
        const BirthFacts stored = f.store.tdbMain.ReadRecord(id).Facts;
        QCOMPARE(stored.Zone, QByteArray("America/New_York"));
        QCOMPARE(stored.Longitude, -74.01);
        QCOMPARE(stored.Latitude, 40.71);
        QVERIFY(stored.PlaceName.isEmpty());
    }

    // Within China coordinates keep China's clock without a zone stored, as
    // every record of the place table does.
    void coordinatesInChinaStoreNoZone()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1990, 5, 1, 10, 0));
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        Pick(g.cbPlaceSource, TrueSolarGroup::ByCoordinates);
        TypeInto(g.edtLongitude, QStringLiteral("87.62"));
        TypeInto(g.edtLatitude, QStringLiteral("43.8"));
        QCOMPARE(g.cbZone->currentText(), QStringLiteral("Asia/Shanghai（北京时间）"));
        QVERIFY(!g.lblPlaceProblem->isVisibleTo(&page));
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Facts.Zone, QByteArray());
    }

    // "中国" in the country box: the place table of the address is the one
    // to go by, and a place abroad stored before goes.
    void chinaHandsBackToTheAddress()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("林"), InstantOf(1990, 5, 1, 10, 0));
        f.rewrite(id, [](UsersRecord &r) {
            r.Facts.HasPlace = true;
            r.Facts.Longitude = -74.0;
            r.Facts.Latitude = 40.71;
            r.Facts.Zone = "America/New_York";
            r.Facts.PlaceName = QStringLiteral("美国/纽约");
        });
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QCOMPARE(g.cbPlaceSource->currentIndex(), int(TrueSolarGroup::Abroad));
        QCOMPARE(g.worldPlace->cbCountry->currentText(), QStringLiteral("美国"));
        Pick(g.worldPlace->cbCountry, g.worldPlace->cbCountry->findText(QStringLiteral("中国")));
        QCOMPARE(g.cbPlaceSource->currentIndex(), int(TrueSolarGroup::ByAddress));
        QVERIFY(!g.worldPlace->isVisibleTo(&page));
        QCOMPARE(g.lblCastTime->text(), QStringLiteral("按钟表时间排盘"));
        QVERIFY(f.save());
        const BirthFacts stored = f.store.tdbMain.ReadRecord(id).Facts;
        QVERIFY(!stored.HasPlace);
        QVERIFY(stored.Zone.isEmpty());
        QVERIFY(stored.PlaceName.isEmpty());
    }

    // Coordinates typed wrong are told in words, stay in the box as typed
    // and are not stored; what a Chinese input method types is read as
    // digits; west and south are read from their letters.
    void typedCoordinates_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");  // empty: read
        QTest::addColumn<double>("degrees");   // when read
        QTest::addColumn<QString>("shown");    // when read, once saved
        const QString lon = QStringLiteral("edtLongitude"), lat = QStringLiteral("edtLatitude");
        QTest::newRow("letters") << lon << "abc"
                                 << "经度“abc”不是度数，请写成如 116.40、-75.5 或 75.5W 的小数" << 0.0 << "";
        QTest::newRow("NaN") << lon << "NaN"
                             << "经度“NaN”不是度数，请写成如 116.40、-75.5 或 75.5W 的小数" << 0.0 << "";
        QTest::newRow("200") << lon << "200"
                             << "经度应在 180°W 与 180°E 之间，“200”超出范围" << 0.0 << "";
        QTest::newRow("empty") << lon << ""
                               << "请输入出生地的经度" << 0.0 << "";
        QTest::newRow("comma") << lon << "116,4"
                               << "经度“116,4”请用小数点“.”，不要用逗号" << 0.0 << "";
        QTest::newRow("latitude 91") << lat << "91"
                                     << "纬度应在 90°S 与 90°N 之间，“91”超出范围" << 0.0 << "";
        QTest::newRow("latitude -90.5") << lat << "-90.5"
                                        << "纬度应在 90°S 与 90°N 之间，“-90.5”超出范围" << 0.0 << "";
        QTest::newRow("latitude letter of longitude") << lat << "30E"
                                                      << "纬度“30E”只能标 N 或 S" << 0.0 << "";
        QTest::newRow("full-width digits") << lon << "１１６．４"
                                           << "" << 116.4 << "116.40°E";
        QTest::newRow("west by letter") << lon << "75.5W"
                                        << "" << -75.5 << "75.50°W";
        QTest::newRow("west by sign") << lon << "-75.5"
                                      << "" << -75.5 << "75.50°W";
        QTest::newRow("south by letter") << lat << "33.87S"
                                         << "" << -33.87 << "33.87°S";
        QTest::newRow("south by sign") << lat << "-33.87"
                                       << "" << -33.87 << "33.87°S";
        QTest::newRow("more decimals kept") << lon << "116.397"
                                            << "" << 116.397 << "116.397°E";
    }

    void typedCoordinates()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        QFETCH(double, degrees);
        QFETCH(QString, shown);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("李四"), InstantOf(1990, 1, 27, 12, 0));
        // Abroad to begin with, its zone chosen, so that only the text
        // typed decides.
        f.rewrite(id, [](UsersRecord &r) {
            r.Facts = TypedPlace(-0.13, 51.5);
            r.Facts.Zone = "Europe/London";
        });
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        auto *edit = g.findChild<QLineEdit *>(box);
        QVERIFY(edit);
        TypeInto(edit, typed);
        QCOMPARE(g.lblPlaceProblem->text(), problem);
        QCOMPARE(g.lblPlaceProblem->isVisibleTo(&page), !problem.isEmpty());
        QCOMPARE(f.save(), problem.isEmpty());
        const BirthFacts stored = f.store.tdbMain.ReadRecord(id).Facts;
        const double storedDegrees =
            box == QStringLiteral("edtLongitude") ? stored.Longitude : stored.Latitude;
        if (!problem.isEmpty()) {
            QCOMPARE(f.dialogs.texts("error"), QStringList{ErrorBoxText(problem)});
            QCOMPARE(edit->text(), typed);  // nothing typed is lost
            QCOMPARE(storedDegrees, box == QStringLiteral("edtLongitude") ? -0.13 : 51.5);
            return;
        }
        QCOMPARE(storedDegrees, degrees);
        QCOMPARE(edit->text(), shown);
    }

    // West and south read as such wherever a coordinate is shown.
    void westAndSouthAreShownAsSuch()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("李四"), InstantOf(1990, 1, 27, 12, 0));
        f.rewrite(id, [](UsersRecord &r) {
            r.Facts = TypedPlace(-75.5, -33.87);
            r.Facts.Zone = "America/Sao_Paulo";
        });
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QCOMPARE(g.edtLongitude->text(), QStringLiteral("75.50°W"));
        QCOMPARE(g.edtLatitude->text(), QStringLiteral("33.87°S"));
        QVERIFY(g.lblCastTime->toolTip().startsWith(QStringLiteral("75.50°W 33.87°S")));
    }

    // Under "出生地按地址" the greyed boxes show the coordinates of the
    // province and city, nothing when the table does not know the place.
    void addressShowsItsPlacesCoordinates_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("zone");
        QTest::newRow("北京") << "北京"
                              << "北京"
                              << "116.30°E"
                              << "39.90°N"
                              << "Asia/Shanghai（北京时间）";
        QTest::newRow("兰州") << "甘肃"
                              << "兰州"
                              << "103.80°E"
                              << "36.00°N"
                              << "Asia/Shanghai（北京时间）";
        QTest::newRow("台北") << "台湾"
                              << "台北"
                              << "121.50°E"
                              << "25.00°N"
                              << "Asia/Taipei";
        QTest::newRow("not in the table") << "黑龙江"
                                          << "北京"
                                          << ""
                                          << ""
                                          << "Asia/Shanghai（北京时间）";
        QTest::newRow("no place") << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "Asia/Shanghai（北京时间）";
    }

    void addressShowsItsPlacesCoordinates()
    {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, longitude);
        QFETCH(QString, latitude);
        QFETCH(QString, zone);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), InstantOf(1988, 7, 1, 12, 0));
        f.rewrite(id, [&](UsersRecord &r) {
            r.Province = province;
            r.City = city;
        });
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QCOMPARE(g.cbPlaceSource->currentIndex(), int(TrueSolarGroup::ByAddress));
        QVERIFY(!g.edtLongitude->isEnabled());
        QVERIFY(!g.edtLatitude->isEnabled());
        QCOMPARE(g.edtLongitude->text(), longitude);
        QCOMPARE(g.edtLatitude->text(), latitude);
        QCOMPARE(g.cbZone->currentText(), zone);
    }

    // The time the chart will be cast for follows each key, before any
    // save or change of focus: a postal code, a province, a city,
    // coordinates, a zone, a city abroad.
    void castTimeFollowsTyping_data()
    {
        QTest::addColumn<QString>("typed");  // what is typed where
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // 1988-07-01 12:00 at 北京: 10:41 (see the group's tests).
        QTest::newRow("postal code") << "zip"
                                     << "请填写省/城市，或输入经纬度"
                                     << "真太阳时 1988-07-01 10:41";
        QTest::newRow("province") << "province"
                                  << "请填写省/城市，或输入经纬度"
                                  << "真太阳时 1988-07-01 10:41";
        // 12:00 at 87.62°E: 129.5 minutes behind 120°E, 60 of summer time,
        // −3.8 of the equation of time: 08:46.
        QTest::newRow("coordinates") << "coordinates"
                                     << "请填写省/城市，或输入经纬度"
                                     << "真太阳时 1988-07-01 08:46";
        // New York, 1988-07-01 12:00 EDT: 16:00 UTC, 296.0 minutes behind
        // Greenwich, −3.8 of the equation of time: 11:00.
        QTest::newRow("zone") << "zone"
                              << "排盘时间待出生地确定"
                              << "真太阳时 1988-07-01 11:00";
        QTest::newRow("city abroad") << "city abroad"
                                     << "排盘时间待出生地确定"
                                     << "真太阳时 1988-07-01 11:00";
    }

    void castTimeFollowsTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, before);
        QFETCH(QString, after);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), InstantOf(1988, 7, 1, 12, 0));
        TInfoPage &page = f.show(id);
        TrueSolarGroup &g = *page.grpTrueSolar;
        QTest::mouseClick(g.chkCorrect, Qt::LeftButton);
        if (typed == "zone") {
            Pick(g.cbPlaceSource, TrueSolarGroup::ByCoordinates);
            TypeInto(g.edtLongitude, QStringLiteral("-74.0"));
            TypeInto(g.edtLatitude, QStringLiteral("40.71"));
        } else if (typed == "city abroad") {
            Pick(g.cbPlaceSource, TrueSolarGroup::Abroad);
        }
        QCOMPARE(g.lblCastTime->text(), before);

        if (typed == "zip") {
            TypeInto(page.edtZip, QStringLiteral("1000"));
        } else if (typed == "province") {
            TypeInto(page.cbProvince, QStringLiteral("北京"));
        } else if (typed == "coordinates") {
            Pick(g.cbPlaceSource, TrueSolarGroup::ByCoordinates);
            TypeInto(g.edtLongitude, QStringLiteral("87.62"));
            QCOMPARE(g.lblCastTime->text(), QStringLiteral("排盘时间待出生地确定"));  // no latitude yet
            TypeInto(g.edtLatitude, QStringLiteral("43.8"));
        } else if (typed == "zone") {
            TypeInto(g.cbZone, QStringLiteral("America/New_York"));
        } else {
            TypeInto(g.worldPlace->cbWorldCity, QStringLiteral("纽约"));
            QVERIFY(clickCandidate(g.worldPlace, QStringLiteral("美国 纽约")));
        }
        QCOMPARE(g.lblCastTime->text(), after);
        QVERIFY(f.grid().Editing());
    }
};

QTEST_MAIN(TestBirthplace)
#include "tst_birthplace.moc"
