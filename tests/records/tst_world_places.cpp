// The world place list: known cities against their coordinates and zones,
// the exact look-up command-line tools use, the search of the details page,
// and the country and city boxes.
#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include "WorldPlaces.h"

using namespace WorldPlaces;

namespace {

QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// The one place a "country/city" text names, or nullptr.
const PlaceRecord *onePlace(const char *name)
{
    const std::vector<const PlaceRecord *> found = FindPlaces(name);
    return found.size() == 1 ? found.front() : nullptr;
}

int indexOf(const PlaceRecord *place) { return int(place - AllPlaces().data()); }

QStringList countryCodes(const std::vector<const PlaceRecord *> &places)
{
    QStringList codes;
    for (const PlaceRecord *place : places)
        codes.append(QString::fromLatin1(CountryOf(*place).Code));
    codes.sort();
    return codes;
}

}  // namespace

class TestWorldPlaces : public QObject {
    Q_OBJECT

private slots:
    void knownPlaces_data();
    void knownPlaces();
    void offsetsOfTheRegion_data();
    void offsetsOfTheRegion();
    void everyZoneIsKnown();
    void findPlaces_data();
    void findPlaces();
    void searchFindsFirst_data();
    void searchFindsFirst();
    void searchPutsWholeNamesFirst();
    void searchByCountryOnly();
    void searchLimitAndEmptyText();
    void countriesAndCities();
    void labels();
};

// Coordinates and zones as atlases and tzdata's zone.tab give them.
void TestWorldPlaces::knownPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("New York") << u("美国/纽约") << "America/New_York" << 40.71 << -74.01;
    QTest::newRow("London") << u("英国/伦敦") << "Europe/London" << 51.51 << -0.13;
    QTest::newRow("Hong Kong") << u("香港") << "Asia/Hong_Kong" << 22.30 << 114.17;
    QTest::newRow("Macau") << u("澳门/澳门") << "Asia/Macau" << 22.19 << 113.54;
    QTest::newRow("Taipei") << u("台湾/台北") << "Asia/Taipei" << 25.03 << 121.56;
    QTest::newRow("Kuala Lumpur") << u("吉隆坡") << "Asia/Kuala_Lumpur" << 3.14 << 101.69;
    QTest::newRow("Singapore") << u("新加坡/新加坡") << "Asia/Singapore" << 1.29 << 103.85;
    QTest::newRow("Sydney") << u("澳大利亚/悉尼") << "Australia/Sydney" << -33.87 << 151.21;
    QTest::newRow("Honolulu") << u("火奴鲁鲁") << "Pacific/Honolulu" << 21.31 << -157.86;
    QTest::newRow("Auckland") << u("新西兰/奥克兰") << "Pacific/Auckland" << -36.85 << 174.76;
    QTest::newRow("Vancouver") << u("加拿大/温哥华") << "America/Vancouver" << 49.28 << -123.12;
    QTest::newRow("Kota Kinabalu") << u("Malaysia/Kota Kinabalu") << "Asia/Kuching" << 5.98 << 116.07;
    QTest::newRow("Indianapolis") << u("Indianapolis") << "America/Indiana/Indianapolis" << 39.77 << -86.16;
}

void TestWorldPlaces::knownPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, zone);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const PlaceRecord *place = onePlace(name.toUtf8().constData());
    QVERIFY2(place, "not exactly one place");
    QCOMPARE(QString::fromLatin1(place->Zone), zone);
    QVERIFY2(qAbs(place->Latitude - latitude) < 0.1, QByteArray::number(place->Latitude));
    QVERIFY2(qAbs(place->Longitude - longitude) < 0.1, QByteArray::number(place->Longitude));
}

// Where the source gives a country's or state's zone, the city has that of
// its own region: the clock there read differently from the capital's.
void TestWorldPlaces::offsetsOfTheRegion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<int>("offsetMinutes");
    const QDateTime mid1975(QDate(1975, 7, 1), QTime(0, 0), Qt::UTC);
    const QDateTime mid1990(QDate(1990, 7, 1), QTime(0, 0), Qt::UTC);
    const QDateTime start2000(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    // Peninsular Malaysia kept UTC+7:30 until 1981; Sabah was on UTC+8.
    QTest::newRow("Kuala Lumpur 1975") << u("吉隆坡") << mid1975 << 450;
    QTest::newRow("Kota Kinabalu 1975") << u("Kota Kinabalu") << mid1975 << 480;
    // Most of Indiana kept standard time all summer from 1971 to 2005.
    QTest::newRow("New York 1990 summer") << u("美国/纽约") << mid1990 << -240;
    QTest::newRow("Indianapolis 1990 summer") << u("Indianapolis") << mid1990 << -300;
    // The Malukus are on eastern Indonesia time, Java on western.
    QTest::newRow("Jakarta") << u("Jakarta") << start2000 << 420;
    QTest::newRow("Ambon") << u("Ambon") << start2000 << 540;
    // Kiritimati (the source's London, Kiribati) is fourteen hours ahead.
    QTest::newRow("Kiritimati") << u("Kiribati/London") << start2000 << 840;
}

void TestWorldPlaces::offsetsOfTheRegion()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, when);
    QFETCH(int, offsetMinutes);
    const PlaceRecord *place = onePlace(name.toUtf8().constData());
    QVERIFY2(place, "not exactly one place");
    const QTimeZone zone(place->Zone);
    QVERIFY(zone.isValid());
    QCOMPARE(zone.offsetFromUtc(when) / 60, offsetMinutes);
}

void TestWorldPlaces::everyZoneIsKnown()
{
    for (const PlaceRecord &place : AllPlaces()) {
        const QByteArray zone(place.Zone);
        const QByteArray where = QByteArray(place.CityEn) + ": " + zone;
        QVERIFY2(QTimeZone::isTimeZoneIdAvailable(zone), where);
        QVERIFY2(QTimeZone(zone).isValid(), where);
        const QByteArray country(CountryOf(place).Code);
        if (country == "HK")
            QVERIFY2(zone == "Asia/Hong_Kong", where);
        else if (country == "MO")
            QVERIFY2(zone == "Asia/Macau", where);
        else if (country == "TW")
            QVERIFY2(zone == "Asia/Taipei", where);
    }
}

void TestWorldPlaces::findPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("countries");
    QTest::newRow("Chinese") << u("纽约") << QStringList{"US"};
    QTest::newRow("English") << u("New York") << QStringList{"US"};
    QTest::newRow("English, any case") << u("new YORK") << QStringList{"US"};
    QTest::newRow("country/city") << u("美国/纽约") << QStringList{"US"};
    QTest::newRow("country/city in English") << u("United States/New York") << QStringList{"US"};
    QTest::newRow("code/city") << u("us/纽约") << QStringList{"US"};
    QTest::newRow("full-width slash, blanks") << u(" 美国 ／ 纽约 ") << QStringList{"US"};
    QTest::newRow("ambiguous") << u("伦敦") << QStringList{"CA", "GB", "KI", "US"};
    QTest::newRow("ambiguous, country named") << u("英国/伦敦") << QStringList{"GB"};
    QTest::newRow("beginning only") << u("纽") << QStringList{};
    QTest::newRow("other country") << u("英国/纽约") << QStringList{};
    QTest::newRow("mainland China is the place table's") << u("中国/北京") << QStringList{};
    QTest::newRow("empty city") << u("美国/") << QStringList{};
    QTest::newRow("accented name as written") << u("Reykjavík") << QStringList{"IS"};
    QTest::newRow("accented name without accents") << u("reykjavik") << QStringList{"IS"};
    QTest::newRow("letter with a stroke, plain") << u("Tromso") << QStringList{"NO"};
    QTest::newRow("stroke and accents, plain") << u("lodz") << QStringList{"PL"};
    QTest::newRow("accented country, plain") << u("Cote d'Ivoire/Abidjan") << QStringList{"CI"};
}

void TestWorldPlaces::findPlaces()
{
    QFETCH(QString, name);
    QFETCH(QStringList, countries);
    QCOMPARE(countryCodes(FindPlaces(name.toUtf8().toStdString())), countries);
}

// The first candidate of a typed text: by Chinese name, English name
// (accents ignored), pinyin initials, and the country/city form.
void TestWorldPlaces::searchFindsFirst_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::newRow("Chinese") << u("温哥华") << u("加拿大/温哥华");
    QTest::newRow("Chinese beginning") << u("火奴") << u("火奴鲁鲁");
    QTest::newRow("English") << u("honolulu") << u("火奴鲁鲁");
    QTest::newRow("English beginning") << u("Kuala L") << u("吉隆坡");
    QTest::newRow("English without accents") << u("zurich") << u("Zürich");
    QTest::newRow("English, plain letters") << u("tromso") << u("Tromsø");
    QTest::newRow("English with a stroke, plain letters") << u("Lodz") << u("Łódź");
    QTest::newRow("country without accents") << u("cote d'ivoire/abid") << u("Côte d'Ivoire/Abidjan");
    QTest::newRow("initials of the whole name") << u("jlp") << u("吉隆坡");
    QTest::newRow("initials, country/city") << u("mg/ny") << u("美国/纽约");
    QTest::newRow("code that is also initials") << u("gb/伦敦") << u("英国/伦敦");
    QTest::newRow("English country, initials") << u("united states/ny") << u("美国/纽约");
    QTest::newRow("country/city, ambiguous city") << u("英国/伦敦") << u("英国/伦敦");
    QTest::newRow("country/city beginning") << u("新西兰/奥") << u("新西兰/奥克兰");
}

void TestWorldPlaces::searchFindsFirst()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    const QList<int> found = Search(typed);
    QVERIFY2(!found.isEmpty(), "nothing found");
    const PlaceRecord *expected = onePlace(first.toUtf8().constData());
    QVERIFY(expected);
    QCOMPARE(PlaceLabel(found.first()), PlaceLabel(indexOf(expected)));
}

// The three cities called 圣地亚哥 (Chile, the Dominican Republic, Spain)
// come before 圣地亚哥德古巴 (Cuba), although Cuba's code comes first; "ld"
// gives the two-character names with those initials before longer ones.
void TestWorldPlaces::searchPutsWholeNamesFirst()
{
    const QList<int> santiago = Search(u("圣地亚哥"));
    QCOMPARE(santiago.size(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(PlaceAt(santiago[i]).CityZh, u("圣地亚哥"));
    QCOMPARE(PlaceAt(santiago[3]).CityZh, u("圣地亚哥德古巴"));
    QCOMPARE(PlaceAt(santiago[3]).CountryCode, u("CU"));

    const QList<int> initials = Search(u("ld"));
    QVERIFY(!initials.isEmpty());
    QCOMPARE(PlaceAt(initials.first()).CityZh.size(), 2);
    bool longerSeen = false;
    for (int index : initials) {
        const QString zh = PlaceAt(index).CityZh;
        if (zh == u("伦敦"))
            QVERIFY2(!longerSeen, "伦敦 after a longer name");
        longerSeen = longerSeen || zh.size() > 2;
    }
}

// A country named whole is that country only (美国, not also 美国本土外小岛屿).
void TestWorldPlaces::searchByCountryOnly()
{
    QCOMPARE(Search(u("美国/")), CitiesOf(u("US")));
    QCOMPARE(Search(u("United States/")), CitiesOf(u("US")));
    QCOMPARE(Search(u("香港/")).size(), 1);
    QVERIFY(Search(u("中国/")).isEmpty());
}

void TestWorldPlaces::searchLimitAndEmptyText()
{
    QCOMPARE(Search(u("s"), 5).size(), 5);
    QCOMPARE(Search(u("s"), 5), Search(u("s")).first(5));
    QVERIFY(Search(u("")).isEmpty());
    QVERIFY(Search(u("  ")).isEmpty());
    QVERIFY(Search(u("xyzzy")).isEmpty());
}

void TestWorldPlaces::countriesAndCities()
{
    const QList<Country> countries = Countries();
    QStringList english, chinese;
    for (const Country &country : countries) {
        english.append(country.NameEn);
        chinese.append(country.NameZh);
    }
    QVERIFY(chinese.contains(u("美国")));
    QVERIFY(chinese.contains(u("香港")));
    QVERIFY(chinese.contains(u("台湾")));
    QVERIFY(!chinese.contains(u("中国")));
    QCOMPARE(english.first(), u("Afghanistan"));
    QStringList sorted = english;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(english, sorted);

    const QList<int> us = CitiesOf(u("US"));
    QVERIFY(us.size() > 1000);
    QCOMPARE(CitiesOf(u("美国")), us);
    QCOMPARE(CitiesOf(u("united states")), us);
    for (int index : us)
        QCOMPARE(PlaceAt(index).CountryCode, u("US"));
    QVERIFY(CitiesOf(u("中国")).isEmpty());
    QVERIFY(CitiesOf(u("Atlantis")).isEmpty());
    const QList<int> macau = CitiesOf(u("澳门"));
    QCOMPARE(macau.size(), 2);
}

void TestWorldPlaces::labels()
{
    const int newYork = indexOf(onePlace("美国/纽约"));
    QCOMPARE(CityLabel(newYork), u("纽约（纽约州）"));
    QCOMPARE(PlaceLabel(newYork), u("美国 纽约（纽约州）"));
    const int hongKong = indexOf(onePlace("香港"));
    QCOMPARE(CityLabel(hongKong), u("香港"));
    QCOMPARE(PlaceLabel(hongKong), u("香港 香港"));
    const Place place = PlaceAt(newYork);
    QCOMPARE(place.CountryEn, u("United States"));
    QCOMPARE(place.StateEn, u("New York"));
    QCOMPARE(place.CityEn, u("New York"));
    QCOMPARE(place.Zone, u("America/New_York"));
}

QTEST_GUILESS_MAIN(TestWorldPlaces)
#include "tst_world_places.moc"
