// How a chart is cast: summer time by tzdata's Asia/Shanghai, true solar
// time, the line that tells how the chart was cast, and the notice of a birth
// close to a change of 节, 时辰 or day.
//
// Summer-time spans as tzdata's rules give them (zone Asia/Shanghai, rules
// Shang and PRC): 1919-04-13 00:00 to 10-01 00:00; 1941-03-15 to 11-02;
// 1949-05-01 to 05-28 (clocks back at 24:00 summer time); 1986-05-04 02:00 to
// 09-14 02:00 (back to 01:00); 1987-1991 from the Sunday on or after 11 April
// 02:00 to the Sunday on or after 11 September 02:00 (1988: 04-17 and 09-11).
//
// Day pillars counted from 2000-01-01 (戊午): 1990-01-27 壬辰, 1990-01-28
// 癸巳; hour pillars by 五鼠遁: 乙巳 and 丙午 on a 壬 day, 壬子 on a 癸 day.
// 立春 1984 falls at 23:19 Beijing time.

#include "ChartCast.h"
#include "Gbk.h"
#include "TransformationSchools.h"
#include "TrueSolarTime.h"

#include <QTest>

#include <cmath>
#include <cstring>

namespace {

double At(int y, int m, int d, int hh, int mm, int ss = 0)
{
    return QDate(1899, 12, 30).daysTo(QDate(y, m, d)) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

// The equation of time by NOAA's formula (Spencer's series), good to about
// half a minute: a second method beside the engine's Meeus.
double NoaaEquationMinutes(double utc)
{
    const QDate day = QDate(1899, 12, 30).addDays(qint64(std::floor(utc)));
    const double hour = (utc - std::floor(utc)) * 24;
    const double g =
        2 * M_PI / (QDate::isLeapYear(day.year()) ? 366 : 365) * (day.dayOfYear() - 1 + (hour - 12) / 24);
    return 229.18
           * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) - 0.014615 * std::cos(2 * g)
              - 0.040849 * std::sin(2 * g));
}

// The month pillar the blocks of a plan show.
QString MonthPillar(const CastPlan &plan)
{
    static char palaces[STAR_PALACE_BLOCK_SIZE], header[STAR_HEADER_BLOCK_SIZE],
        pillars[STAR_PILLAR_BLOCK_SIZE], luck[STAR_LUCK_BLOCK_SIZE];
    std::memset(header, 0, sizeof header);
    CastBlocks(plan, true, palaces, header, pillars, luck);
    const QByteArray stem(pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_STEM + STAR_PILLAR_CELL_SIZE);
    const QByteArray branch(pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_BRANCH + STAR_PILLAR_CELL_SIZE);
    return FromGbk(stem + branch);
}

CastSettings Beijing()
{
    CastSettings s;
    s.trueSolarTime = true;
    s.placeKnown = true;
    s.longitude = 116.30;
    s.placeName = QStringLiteral("北京/北京");
    return s;
}

}  // namespace

Q_DECLARE_METATYPE(CastSettings)

class TestChartCast : public QObject {
    Q_OBJECT

private slots:
    void summerTimeByTheTimeZoneDatabase_data()
    {
        QTest::addColumn<double>("clock");
        QTest::addColumn<double>("minutes");
        QTest::addColumn<bool>("repeated");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("1988 summer") << At(1988, 7, 1, 12, 0) << -60.0 << false << false;
        QTest::newRow("1988 winter") << At(1988, 1, 1, 12, 0) << 0.0 << false << false;
        QTest::newRow("1988-04-17 01:59, before") << At(1988, 4, 17, 1, 59) << 0.0 << false << false;
        QTest::newRow("1988-04-17 02:30, never shown") << At(1988, 4, 17, 2, 30) << 0.0 << false << true;
        QTest::newRow("1988-04-17 03:00, begun") << At(1988, 4, 17, 3, 0) << -60.0 << false << false;
        QTest::newRow("1988-09-11 00:30") << At(1988, 9, 11, 0, 30) << -60.0 << false << false;
        QTest::newRow("1988-09-11 01:30, shown twice") << At(1988, 9, 11, 1, 30) << -60.0 << true << false;
        QTest::newRow("1988-09-11 02:00, ended") << At(1988, 9, 11, 2, 0) << 0.0 << false << false;
        QTest::newRow("1986-07-01") << At(1986, 7, 1, 8, 0) << -60.0 << false << false;
        QTest::newRow("1991-08-01") << At(1991, 8, 1, 8, 0) << -60.0 << false << false;
        QTest::newRow("1992-07-01, none after 1991") << At(1992, 7, 1, 8, 0) << 0.0 << false << false;
        QTest::newRow("1941-06-01") << At(1941, 6, 1, 12, 0) << -60.0 << false << false;
        QTest::newRow("1949-05-28 12:00, ended") << At(1949, 5, 28, 12, 0) << 0.0 << false << false;
        QTest::newRow("1919-06-01") << At(1919, 6, 1, 12, 0) << -60.0 << false << false;
        QTest::newRow("1960-07-01, none") << At(1960, 7, 1, 12, 0) << 0.0 << false << false;
        // 台湾 kept summer time in 1974-1975 (tzdata's Asia/Taipei, April to
        // September), when the mainland had none.
        QTest::newRow("1975-07-01 in Taipei") << At(1975, 7, 1, 12, 0) << -60.0 << false << false;
        QTest::newRow("1975-07-01") << At(1975, 7, 1, 12, 0) << 0.0 << false << false;
    }
    void summerTimeByTheTimeZoneDatabase()
    {
        QFETCH(double, clock);
        QFETCH(double, minutes);
        QFETCH(bool, repeated);
        QFETCH(bool, skipped);
        const char *zone =
            QByteArray(QTest::currentDataTag()).contains("Taipei") ? "Asia/Taipei" : kChinaZone;
        const SummerTime summer = SummerTimeAt(clock, zone);
        QCOMPARE(summer.minutes, minutes);
        QCOMPARE(summer.repeated, repeated);
        QCOMPARE(summer.skipped, skipped);
    }

    // The clock time less summer time, then the engine's turn by longitude
    // and equation of time; 1 July 1988 at Beijing 116.30°E: -60, -14.8 and
    // about -3.8 minutes (almanac: -3m47s), so 10:41.
    void trueSolarTimeTakesOffSummerTimeFirst()
    {
        const double clock = At(1988, 7, 1, 12, 0);
        const TrueSolarTime t = ToTrueSolarTime(clock, 116.30);
        QVERIFY(t.ok);
        QCOMPARE(t.summer.minutes, -60.0);
        QVERIFY(std::fabs(t.longitudeMinutes - -14.8) < 1e-9);
        QVERIFY(std::fabs(t.equationMinutes - -3.78) < 0.05);
        StarSolarTime parts{};
        QCOMPARE(Dll_TrueSolarTime(clock - 60.0 / 1440, 116.30, &parts), 1);
        QCOMPARE(t.instant, parts.apparent);
        QCOMPARE(InstantMinuteText(t.instant), QStringLiteral("1988-07-01 10:41"));
        QVERIFY(!ToTrueSolarTime(clock, 400).ok);
        QVERIFY(!ToTrueSolarTime(clock, std::nan("")).ok);
    }

    void theLineTellsHowTheChartWasCast_data()
    {
        QTest::addColumn<CastSettings>("settings");
        QTest::addColumn<QString>("note");
        QTest::newRow("the system's own way") << CastSettings{} << QString();
        QTest::newRow("true solar time")
            << Beijing()
            << QStringLiteral("排盘：真太阳时 1988-07-01 10:41（北京/北京：夏令时 −60 分，"
                              "经度 −14.8 分，均时差 −3.8 分）；节气按出生时刻（协调世界时）比较");
        CastSettings unknown;
        unknown.trueSolarTime = true;
        QTest::newRow("no place") << unknown
                                  << QStringLiteral("排盘：真太阳时：出生地经度不明，按钟表时间排盘");
        CastSettings conventions;
        conventions.ziHour = STAR_ZI_HOUR_SAME_DAY;
        conventions.leapMonth = STAR_LEAP_MONTH_OWN;
        QTest::newRow("conventions") << conventions
                                     << QStringLiteral("排盘：子时：23 点后仍为当日；闰月：按本月");
    }
    void theLineTellsHowTheChartWasCast()
    {
        QFETCH(CastSettings, settings);
        QFETCH(QString, note);
        const double clock = At(1988, 7, 1, 12, 0);
        const CastPlan plan = PlanCast(clock, settings);
        QCOMPARE(plan.note, note);
        QCOMPARE(plan.options.ziHour, settings.ziHour);
        QCOMPARE(plan.options.leapMonth, settings.leapMonth);
        if (!settings.trueSolarTime || !settings.placeKnown)
            QCOMPARE(plan.instant, clock);
    }

    // A clock abroad read with its zone's history: the offsets and UTC
    // instants are Python zoneinfo's over the system's tzdata.
    void clockAbroad_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<double>("clock");
        QTest::addColumn<int>("offsetMinutes");
        QTest::addColumn<bool>("summer");
        QTest::addColumn<double>("longitude");
        QTest::newRow("New York 1990, summer time")
            << QByteArray("America/New_York") << At(1990, 5, 1, 10, 0) << -240 << true << -74.006;
        QTest::newRow("London 1970, British Standard Time")
            << QByteArray("Europe/London") << At(1970, 1, 15, 12, 0) << 60 << false << -0.1276;
        QTest::newRow("Hong Kong 1970, summer time")
            << QByteArray("Asia/Hong_Kong") << At(1970, 7, 1, 12, 0) << 540 << true << 114.17;
        QTest::newRow("Kuala Lumpur 1975, UTC+7:30")
            << QByteArray("Asia/Kuala_Lumpur") << At(1975, 6, 1, 12, 0) << 450 << false << 101.69;
        QTest::newRow("Sydney, January summer time")
            << QByteArray("Australia/Sydney") << At(1990, 1, 15, 12, 0) << 660 << true << 151.21;
        QTest::newRow("Honolulu 1985")
            << QByteArray("Pacific/Honolulu") << At(1985, 3, 10, 8, 30) << -600 << false << -157.86;
        QTest::newRow("Auckland, December summer time")
            << QByteArray("Pacific/Auckland") << At(1990, 12, 25, 18, 0) << 780 << true << 174.76;
    }

    void clockAbroad()
    {
        QFETCH(QByteArray, zone);
        QFETCH(double, clock);
        QFETCH(int, offsetMinutes);
        QFETCH(bool, summer);
        QFETCH(double, longitude);
        const ClockReading reading = ReadClock(clock, zone.constData());
        QVERIFY(!reading.zoneMissing && !reading.repeated && !reading.skipped);
        QCOMPARE(reading.offsetSeconds, offsetMinutes * 60);
        QCOMPARE(reading.summer, summer);
        const double utc = clock - offsetMinutes / 1440.0;
        QCOMPARE(std::llround(reading.utc * 86400), std::llround(utc * 86400));

        // Cast by true solar time: the instant plus 4 minutes a degree from
        // Greenwich plus the equation of time; the 节 by the instant in UTC+8.
        CastSettings abroad;
        abroad.trueSolarTime = true;
        abroad.placeKnown = true;
        abroad.longitude = longitude;
        abroad.zone = zone;
        abroad.abroad = true;
        abroad.placeName = QStringLiteral("某地");
        const CastPlan plan = PlanCast(clock, abroad);
        const double apparent = utc + (longitude * 4 + NoaaEquationMinutes(utc)) / 1440.0;
        QVERIFY2(std::fabs(plan.instant - apparent) * 1440 < 1.0,
                 qPrintable(QStringLiteral("%1 minutes off").arg((plan.instant - apparent) * 1440)));
        QCOMPARE(plan.options.termsBy, int(STAR_TERMS_BY_INSTANT));
        QCOMPARE(std::llround(plan.options.birthInstant * 86400), std::llround((utc + 8 / 24.0) * 86400));
        QVERIFY(plan.note.contains(QString::fromLatin1(zone)));
        QVERIFY(plan.note.endsWith(QStringLiteral("节气按出生时刻（协调世界时）比较")));

        // Cast by the local clock: the chart's time is the clock's, its 节 the
        // instant's.
        abroad.trueSolarTime = false;
        const CastPlan byClock = PlanCast(clock, abroad);
        QCOMPARE(byClock.instant, clock);
        QCOMPARE(byClock.options.termsBy, int(STAR_TERMS_BY_INSTANT));
        QCOMPARE(std::llround(byClock.options.birthInstant * 86400), std::llround((utc + 8 / 24.0) * 86400));
    }

    // New York 1990-05-01 10:00 EDT at 74.006°W: 14:00 UTC, less 296.0
    // minutes of longitude, plus 2.9 of the equation of time: 09:06:53 local
    // apparent time (shown to the minute, seconds dropped).
    void newYorkIsCastOnItsOwnDay()
    {
        CastSettings s;
        s.trueSolarTime = true;
        s.placeKnown = true;
        s.longitude = -74.006;
        s.zone = "America/New_York";
        s.abroad = true;
        s.placeName = QStringLiteral("美国/纽约");
        const CastPlan plan = PlanCast(At(1990, 5, 1, 10, 0), s);
        QCOMPARE(InstantMinuteText(plan.instant), QStringLiteral("1990-05-01 09:06"));
        QCOMPARE(plan.note, QStringLiteral("排盘：真太阳时 1990-05-01 09:06（美国/纽约：America/New_York，"
                                           "钟表 UTC−04:00（夏令时），经度 −296.0 分，均时差 2.9 分）；"
                                           "节气按出生时刻（协调世界时）比较"));
    }

    // 立春 2000 at 2000-02-04 20:40 Beijing time (published tables), the
    // same instant everywhere. Ten minutes after it a birth is in the new
    // year's first month, 戊寅 (庚辰 year), wherever it is cast: in Urumqi
    // by true solar time (its apparent time 18:2x, before 立春 by Beijing's
    // clock), in New York by its clock (07:50 EST).
    void tenMinutesAfterLichunIsAfterIt()
    {
        CastSettings urumqi = Beijing();
        urumqi.longitude = 87.62;
        urumqi.placeName = QStringLiteral("新疆/乌鲁木齐");
        const CastPlan solar = PlanCast(At(2000, 2, 4, 20, 50), urumqi);
        QVERIFY(solar.instant < At(2000, 2, 4, 20, 40));
        QCOMPARE(MonthPillar(solar), QStringLiteral("戊寅"));
        // Compared by the apparent time, as before: the old month.
        CastPlan old = solar;
        old.options.termsBy = STAR_TERMS_BY_CAST_TIME;
        QCOMPARE(MonthPillar(old), QStringLiteral("丁丑"));

        CastSettings newYork;
        newYork.zone = "America/New_York";
        newYork.abroad = true;
        const CastPlan clock = PlanCast(At(2000, 2, 4, 7, 50), newYork);
        QCOMPARE(clock.instant, At(2000, 2, 4, 7, 50));
        QCOMPARE(MonthPillar(clock), QStringLiteral("戊寅"));
        // Twenty minutes earlier, before 立春's instant.
        QCOMPARE(MonthPillar(PlanCast(At(2000, 2, 4, 7, 30), newYork)), QStringLiteral("丁丑"));
    }

    // A school's table of the four transformations: for a 戊 year (1988 戊辰)
    // the system's own gives 科 to 右弼, 中州派 to 太阳 (the schools' table).
    void aSchoolsTableIsCast()
    {
        auto kePalaceStar = [](const CastPlan &plan) {
            StarPalaceRow rows[STAR_PALACE_COUNT];
            if (Dll_PalaceRows(plan.instant, 1, &plan.options, rows) != 1)
                return QString();
            for (const StarPalaceRow &row : rows)
                for (int i = 0; i < row.count; ++i)
                    if (row.transformation[i] == 66) {  // 科
                        char name[8] = {};
                        Dll_ItemName(row.star[i], name);
                        return FromGbk(name, qsizetype(strnlen(name, sizeof name)));
                    }
            return QString();
        };
        const double birth = At(1988, 7, 1, 12, 0);
        CastSettings school;
        QCOMPARE(kePalaceStar(PlanCast(birth, school)), QStringLiteral("右弼"));
        school.transformations = QStringLiteral("zhongzhou");
        const CastPlan zhongzhou = PlanCast(birth, school);
        QCOMPARE(zhongzhou.options.transformations, int(STAR_TRANSFORMATIONS_TABLE));
        QCOMPARE(kePalaceStar(zhongzhou), QStringLiteral("太阳"));
        QCOMPARE(zhongzhou.note, QStringLiteral("排盘：四化：中州派"));
        QVERIFY(!school.IsDefault());

        // A table of one's own, 戊 as 中州派 writes it and the rest the system's.
        school.transformations =
            QStringLiteral("甲:廉破武阳,乙:机梁紫阴,丙:同机昌廉,丁:阴同机巨,戊:贪阴阳机,"
                           "己:武贪梁曲,庚:阳武同阴,辛:巨阳曲昌,壬:梁紫左武,癸:破巨阴贪");
        const CastPlan own = PlanCast(birth, school);
        QCOMPARE(kePalaceStar(own), QStringLiteral("太阳"));
        QCOMPARE(own.note, QStringLiteral("排盘：四化：自定（戊贪阴阳机 庚阳武同阴 壬梁紫左武 癸破巨阴贪）"));
        // The system's own by key is the default, and a table that cannot be
        // cast is not used.
        school.transformations = QStringLiteral("system");
        QVERIFY(school.IsDefault());
        QCOMPARE(PlanCast(birth, school).options.transformations, int(STAR_TRANSFORMATIONS_SYSTEM));
        school.transformations = QStringLiteral("甲:紫紫紫紫");
        QCOMPARE(PlanCast(birth, school).options.transformations, int(STAR_TRANSFORMATIONS_SYSTEM));
    }

    // The schools' presets, as the records name them: the engine's six, the
    // system's own first, each row read back as the schools write it.
    void theSchoolsAsTheRecordsNameThem()
    {
        const QList<schools::School> presets = schools::Presets();
        QStringList keys;
        for (const schools::School &p : presets)
            keys << p.key;
        QCOMPARE(keys, (QStringList{"system", "quanshu", "quanji", "zhongzhou", "beipai", "ziyun"}));
        QCOMPARE(presets[3].name, QStringLiteral("中州派"));
        schools::Table table;
        QVERIFY(schools::TableOf(QStringLiteral("ziyun"), &table));
        QCOMPARE(schools::RowText(table, 10), QStringLiteral("破巨阳贪"));
        QCOMPARE(schools::RowText(table, 7), QStringLiteral("阳武阴同"));
        // A table's text reads back as itself; 右 is 弼.
        const QString text = schools::TableText(table);
        schools::Table again;
        QVERIFY(schools::TableOf(text, &again));
        QCOMPARE(schools::TableText(again), text);
        QVERIFY(schools::TableOf(QString(text).replace(u'弼', u'右'), &again));
        for (const QString &bad :
             {QStringLiteral("nowhere"), QStringLiteral("甲:廉破武阳"),
              QString(text).replace(QStringLiteral("甲:廉破武阳"), QStringLiteral("甲:廉廉武阳"))})
            QVERIFY2(!schools::IsChoice(bad), qPrintable(bad));
    }

    // The line wraps after its pieces, within a piece only when it must.
    void theLineWrapsAtItsPieces()
    {
        const QString note = QStringLiteral(
            "排盘：真太阳时 1988-07-01 10:41（北京/北京：经度 −14.8 分）；子时：23 点后仍为当日");
        auto chars = [](const QString &text) { return int(text.size()); };
        QCOMPARE(WrapNote(note, 200, chars), QStringList{note});
        QCOMPARE(WrapNote(note, 50, chars),
                 (QStringList{QStringLiteral("排盘：真太阳时 1988-07-01 10:41（北京/北京：经度 −14.8 分）；"),
                              QStringLiteral("子时：23 点后仍为当日")}));
        const QStringList narrow = WrapNote(note, 10, chars);
        QCOMPARE(narrow.join(QString()), note);
        for (const QString &line : narrow)
            QVERIFY(line.size() <= 10);
    }

    // A correction that would leave the engine's span is not made.
    void trueSolarTimeBeforeTheSpanIsNotCast()
    {
        CastSettings far = Beijing();
        far.longitude = 80.0;  // 160 minutes behind Beijing time
        const double clock = At(1902, 1, 1, 1, 0);
        const CastPlan plan = PlanCast(clock, far);
        QCOMPARE(plan.instant, clock);
        QVERIFY2(plan.note.startsWith(QStringLiteral("排盘：真太阳时 1901-12-31 ")), qPrintable(plan.note));
        QVERIFY(plan.note.endsWith(QStringLiteral("超出 1902-2051 年，按钟表时间排盘")));
    }

    void birthsCloseToAChange_data()
    {
        QTest::addColumn<double>("birth");
        QTest::addColumn<int>("ziHour");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<double>("other");  // an instant across the nearest change; 0 for none
        QTest::newRow("4 minutes before 立春 1984")
            << At(1984, 2, 4, 23, 15) << int(STAR_ZI_HOUR_NEXT_DAY)
            << QStringLiteral("出生时间距节气交接仅 4 分钟：月柱可能为丙寅，年柱可能为甲子")
            << At(1984, 2, 4, 23, 19);
        QTest::newRow("6 minutes after 立春 1984")
            << At(1984, 2, 4, 23, 25) << int(STAR_ZI_HOUR_NEXT_DAY)
            << QStringLiteral("出生时间距节气交接仅 6 分钟：月柱可能为乙丑，年柱可能为癸亥")
            << At(1984, 2, 4, 23, 18, 59);
        QTest::newRow("5 minutes before 午 hour")
            << At(1990, 1, 27, 10, 55) << int(STAR_ZI_HOUR_NEXT_DAY)
            << QStringLiteral("出生时间距时辰交接仅 5 分钟：时柱可能为丙午") << At(1990, 1, 27, 11, 0);
        QTest::newRow("30 seconds before 午 hour")
            << At(1990, 1, 27, 10, 59, 30) << int(STAR_ZI_HOUR_NEXT_DAY)
            << QStringLiteral("出生时间距时辰交接不到 1 分钟：时柱可能为丙午") << At(1990, 1, 27, 11, 0);
        QTest::newRow("2 minutes before 23:00")
            << At(1990, 1, 27, 22, 58) << int(STAR_ZI_HOUR_NEXT_DAY)
            << QStringLiteral(
                   "出生时间距时辰交接仅 2 分钟：时柱可能为壬子；出生时间距换日仅 2 分钟：日柱可能为癸巳")
            << At(1990, 1, 27, 23, 0);
        QTest::newRow("4 minutes before 00:00")
            << At(1990, 1, 27, 23, 56) << int(STAR_ZI_HOUR_NEXT_DAY)
            << QStringLiteral("出生时间距零点仅 4 分钟：日期可能为次日") << At(1990, 1, 28, 0, 0);
        QTest::newRow("4 minutes before 00:00, same-day rule")
            << At(1990, 1, 27, 23, 56) << int(STAR_ZI_HOUR_SAME_DAY)
            << QStringLiteral("出生时间距换日仅 4 分钟：日柱可能为癸巳") << At(1990, 1, 28, 0, 0);
        // 惊蛰 1909 at 13:01, after the 未 hour begins at 13:00: both are told
        // (乙丑 day: 未 hour 癸未; 己酉 year: 卯 month 丁卯).
        QTest::newRow("5 minutes before 未, 6 before 惊蛰")
            << At(1909, 3, 6, 12, 55) << int(STAR_ZI_HOUR_NEXT_DAY)
            << QStringLiteral(
                   "出生时间距时辰交接仅 5 分钟：时柱可能为癸未；出生时间距节气交接仅 6 分钟：月柱可能为丁卯")
            << At(1909, 3, 6, 13, 0);
        // The day before 1902 is outside the engine's span: not offered.
        QTest::newRow("1902-01-01 00:05")
            << At(1902, 1, 1, 0, 5) << int(STAR_ZI_HOUR_NEXT_DAY) << QString() << 0.0;
        QTest::newRow("noon, far from every change")
            << At(1990, 1, 27, 12, 0) << int(STAR_ZI_HOUR_NEXT_DAY) << QString() << 0.0;
    }
    void birthsCloseToAChange()
    {
        QFETCH(double, birth);
        QFETCH(int, ziHour);
        QFETCH(QString, notice);
        QFETCH(double, other);
        CastSettings settings;
        settings.ziHour = ziHour;
        const BoundaryNotice found = FindBoundary(PlanCast(birth, settings), true);
        QCOMPARE(found.text, notice);
        if (other != 0)
            QVERIFY2(std::fabs(found.otherInstant - other) < 0.5 / 86400,
                     qPrintable(InstantMinuteText(found.otherInstant)));
    }
};

QTEST_MAIN(TestChartCast)
#include "tst_chart_cast.moc"
