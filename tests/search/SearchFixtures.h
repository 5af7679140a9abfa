#pragma once
// What the search tests share: records files of members with random births,
// conventions, schools, places, unknown hours and events, made through the
// records store; and a member's chart read the way a reader reads the
// board, from the blocks the chart page casts (the palace block's slot
// texts and codes, the header lines, the pillars), with the stars' flights
// worked out from the palaces' stems and the school's table.

#include "ChartCast.h"
#include "Gbk.h"
#include "RecordSession.h"
#include "TransformationSchools.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cstring>
#include <star.h>

namespace fixtures {

inline QString ItemText(int code)
{
    char text[8] = {};
    Dll_ItemName(code, text);
    return FromGbk(text, qsizetype(strnlen(text, sizeof text)));
}

// A day count of a civil date and time.
inline double DayCount(int year, int month, int day, int hour = 0, int minute = 0)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) + (hour * 60 + minute) / 1440.0;
}

// A table of one's own: 中州派's, with 癸 as 紫云派 teaches it.
inline QString OwnTable()
{
    schools::Table table;
    schools::TableOf(QStringLiteral("zhongzhou"), &table);
    QString text = schools::TableText(table);
    text.replace(QStringLiteral("癸:破巨阴贪"), QStringLiteral("癸:破巨阳贪"));
    return text;
}

// The events a random member may have: (kind, sub-kind).
inline const QList<QPair<QString, QString>> &SomeEvents()
{
    static const QList<QPair<QString, QString>> events{
        {QStringLiteral("婚恋"), QStringLiteral("离婚")},
        {QStringLiteral("婚恋"), QStringLiteral("结婚")},
        {QStringLiteral("健康"), QStringLiteral("手术")},
        {QStringLiteral("事业"), QString()},
        {QStringLiteral("婚恋"), QStringLiteral("二婚后又分")}};
    return events;
}

// Files `count` members under the root of an open file, each with a random
// birth from 1903 to 2049, sex, conventions and school, some cast by true
// solar time at a place of the place table or abroad, some with the hour
// unknown, and some with events. Returns the records stored.
inline QList<UsersRecord> AddRandomMembers(RecordStore &store, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    const QStringList schoolChoices{QString(),
                                    QString(),
                                    QStringLiteral("quanshu"),
                                    QStringLiteral("quanji"),
                                    QStringLiteral("zhongzhou"),
                                    QStringLiteral("beipai"),
                                    QStringLiteral("ziyun"),
                                    OwnTable()};
    const QList<QPair<QString, QString>> places{{QStringLiteral("北京"), QStringLiteral("北京")},
                                                {QStringLiteral("新疆"), QStringLiteral("乌鲁木齐")},
                                                {QStringLiteral("广东"), QStringLiteral("广州")}};
    QList<UsersRecord> stored;
    RecordStore::Batch batch(store);
    for (int i = 0; i < count; ++i) {
        UsersRecord r = FreshUsersRecord();
        r.ParentID = 1;
        r.Type = TypeMember;
        r.Name = QStringLiteral("成员%1").arg(i + 1);
        r.Sex = random.bounded(2) == 1;
        const double day =
            DayCount(1903, 1, 1) + random.bounded(int(DayCount(2049, 12, 31) - DayCount(1903, 1, 1)));
        r.Birthday = day + random.bounded(1440) / 1440.0;
        BirthFacts &f = r.Facts;
        if (random.bounded(4) == 0)
            f.ZiHour = ZiHourRule::SameDay;
        if (random.bounded(5) == 0)
            f.LeapMonth = LeapMonthRule(1 + random.bounded(2));
        f.Transformations = schoolChoices[random.bounded(int(schoolChoices.size()))];
        const int where = random.bounded(20);
        if (where < 3) {
            f.TrueSolarTime = true;
            const auto &place = places[random.bounded(int(places.size()))];
            r.Province = place.first;
            r.City = place.second;
        } else if (where == 3) {
            f.Zone = "America/New_York";
            f.HasPlace = true;
            f.Longitude = -74.006;
            f.Latitude = 40.714;
            f.PlaceName = QStringLiteral("美国/纽约");
            f.TrueSolarTime = random.bounded(2) == 1;
        }
        if (random.bounded(12) == 0) {
            f.HourUnknown = true;
            r.Birthday = day;
        }
        store.InsertRecord(r);
        stored << r;
        for (int e = random.bounded(6) - 3; e > 0; --e) {
            const auto &[kind, subKind] = SomeEvents()[random.bounded(int(SomeEvents().size()))];
            LifeEvent event;
            event.member = r.ID;
            event.date = EventDate::Parse(QString::number(1990 + random.bounded(30)));
            event.kind = kind;
            event.subKind = subKind;
            store.AddEvent(event);
        }
    }
    batch.commit();
    return stored;
}

// A small file worked by hand. Every member is born in lunar 1990 (a 庚
// year) on the 15th, at half past an hour, so its 命宫 stands where the
// month and the hour put it, counted from 寅 (forward to the month, back to
// the hour); the bureau follows from 命宫's stem by the 五虎遁 of 庚 (寅 戊,
// 卯 己 … 子 戊, 丑 己) and the 纳音 of its pair: 戊寅 己卯 土五局, 戊子 己丑
// 火六局. Members 1 to 10 in order, then one born in 1901, which the engine
// does not cast.
struct HandWorked {
    int month;           // lunar, 1990
    int hour;            // clock hour; -1 for an unknown hour
    const char *events;  // sub-kinds, space-separated
};
inline const HandWorked kHandWorked[] = {
    {1, 0, "离婚"},       // 子 hour: 寅
    {2, 2, "结婚"},       // 丑: 寅
    {3, 4, "离婚 手术"},  // 寅: 寅
    {1, 2, "离婚"},       // 丑: 丑
    {5, 12, ""},          // 午: 子
    {6, 8, "离婚"},       // 辰: 卯
    {7, 14, ""},          // 未: 丑
    {7, 12, ""},          // 午: 寅
    {8, 16, ""},          // 申: 丑
    {4, -1, "离婚"},      // 时辰不详
};

inline void AddHandWorkedMembers(RecordStore &store)
{
    int n = 0;
    for (const HandWorked &b : kHandWorked) {
        double day = 0;
        QVERIFY(Dll_LunarToSolar(1990, b.month, 15, &day));
        UsersRecord r = FreshUsersRecord();
        r.ParentID = 1;
        r.Name = QStringLiteral("成员%1").arg(++n);
        r.Sex = n % 2 == 1;
        r.Birthday = b.hour < 0 ? day : day + (b.hour * 60 + 30) / 1440.0;
        r.Facts.HourUnknown = b.hour < 0;
        store.InsertRecord(r);
        for (const QString &sub : QString::fromUtf8(b.events).split(u' ', Qt::SkipEmptyParts)) {
            LifeEvent e;
            e.member = r.ID;
            e.date = EventDate::Parse(QStringLiteral("2015"));
            e.kind = sub == QStringLiteral("手术") ? QStringLiteral("健康") : QStringLiteral("婚恋");
            e.subKind = sub;
            store.AddEvent(e);
        }
    }
    UsersRecord early = FreshUsersRecord();
    early.ParentID = 1;
    early.Name = QStringLiteral("清末");
    early.Birthday = DayCount(1901, 5, 1, 12);
    store.InsertRecord(early);
}

// The casting choices of a member as the chart page makes them from its
// record: its conventions, and its place for true solar time or a clock of
// another zone.
inline CastSettings SettingsOf(const UsersRecord &r)
{
    CastSettings s;
    s.trueSolarTime = r.Facts.TrueSolarTime;
    s.ziHour = int(r.Facts.ZiHour);
    s.leapMonth = int(r.Facts.LeapMonth);
    s.hourUnknown = r.Facts.HourUnknown;
    s.transformations = r.Facts.Transformations;
    const BirthPlace place = PlaceOf(r.Facts, r.Province, r.City);
    s.abroad = place.abroad;
    if (s.trueSolarTime || s.abroad) {
        s.placeKnown = place.known;
        s.longitude = place.longitude;
        s.placeName = place.name;
        s.zone = place.zone;
    }
    return s;
}

// A chart as the board shows it.
struct Reading {
    QString names[12];             // palace names by branch, 子 first
    QSet<QString> stars[12];       // every star written in the palace, the cycles' too
    QHash<QString, QString> mark;  // a star's transformation mark: 禄 权 科 忌
    QString palaceStem[12];
    int body = -1;
    QString bureau;      // 水二局
    QString yearStem;    // the chart's year, by the 五虎遁 of the 寅 palace's stem
    QString yearBranch;  // the header's lunar year
    QString pillar[4];   // 甲子
    schools::Table table;

    int named(const QString &name) const
    {
        for (int p = 0; p < 12; ++p)
            if (names[p] == name)
                return p;
        return -1;
    }
    int palaceOf(const QString &star) const
    {
        for (int p = 0; p < 12; ++p)
            if (stars[p].contains(star))
                return p;
        return -1;
    }
    // The palace of the star that takes transformation k (0 禄 .. 3 忌).
    int transformed(int k) const
    {
        static const QString marks[4] = {QStringLiteral("禄"), QStringLiteral("权"), QStringLiteral("科"),
                                         QStringLiteral("忌")};
        for (auto it = mark.constBegin(); it != mark.constEnd(); ++it)
            if (it.value() == marks[k])
                return palaceOf(it.key());
        return -1;
    }
    // Where the stem of palace p sends transformation k: the school's star
    // for that stem, wherever it stands.
    int flight(int p, int k) const
    {
        const int stem = QStringLiteral("甲乙丙丁戊己庚辛壬癸").indexOf(palaceStem[p]);
        return stem < 0 ? -1 : palaceOf(ItemText(table.star[stem][k]));
    }
    // The palaces of p's 三方四正.
    static QList<int> triad(int p) { return {p, (p + 4) % 12, (p + 8) % 12, (p + 6) % 12}; }
};

inline QString SlotText(const char *palaces, int p, int slot)
{
    const char *s = palaces + STAR_PALACE_RECORD_SIZE * p + STAR_SLOT_SIZE * slot;
    return FromGbk(s, qsizetype(strnlen(s, STAR_SLOT_TEXT_SIZE)));
}

inline int SlotCode(const char *palaces, int p, int slot)
{
    int32_t code;
    std::memcpy(&code, palaces + STAR_PALACE_RECORD_SIZE * p + STAR_SLOT_SIZE * slot + STAR_SLOT_CODE_OFFSET,
                sizeof code);
    return code;
}

// Reads the chart of plan as the board shows it. A palace shows ten lines
// at most (its name and stem, then a line for each star, transformation and
// the body mark): a palace whose lines are all taken may have left stars,
// their marks and 身 out, and its stars are then taken whole from
// Dll_PalaceRows.
inline Reading ReadChart(const CastPlan &plan, bool male, const QString &school)
{
    static char palaces[STAR_PALACE_BLOCK_SIZE], text[STAR_TEXT_BLOCKS_SIZE];
    std::memset(text, 0, sizeof text);
    CastBlocks(plan, male, palaces, text, text + STAR_HEADER_BLOCK_SIZE,
               text + STAR_HEADER_BLOCK_SIZE + STAR_PILLAR_BLOCK_SIZE);
    Reading r;
    schools::TableOf(school, &r.table);
    StarPalaceRow rows[12];
    Dll_PalaceRows(plan.instant, male ? 1 : 0, &plan.options, rows);
    for (int p = 0; p < 12; ++p) {
        r.names[p] = SlotText(palaces, p, STAR_SLOT_PALACE_NAME);
        r.palaceStem[p] = SlotText(palaces, p, STAR_SLOT_STEM_BRANCH).left(1);
        const bool bodyShown = SlotText(palaces, p, STAR_SLOT_BODY) == QStringLiteral("身");
        if (bodyShown)
            r.body = p;
        int lines = 2 + (bodyShown ? 1 : 0), entries = bodyShown ? 1 : 0;
        for (int k = 0; k < STAR_STARS_SHOWN; ++k) {
            const QString star = SlotText(palaces, p, STAR_SLOT_STAR + k);
            if (star.isEmpty() || star == QStringLiteral("　"))
                continue;
            r.stars[p] << star;
            ++lines;
            ++entries;
            if (const QString m = SlotText(palaces, p, STAR_SLOT_TRANSFORM + k); !m.isEmpty()) {
                r.mark.insert(star, m);
                ++lines;
            }
        }
        for (int c = 0; c < 4; ++c)
            r.stars[p] << SlotText(palaces, p, STAR_SLOT_BOSHI + c);
        if (lines > 10 || entries >= STAR_STARS_SHOWN) {
            if (rows[p].body)
                r.body = p;
            for (int i = 0; i < rows[p].count; ++i) {
                const QString star = ItemText(rows[p].star[i]);
                r.stars[p] << star;
                if (rows[p].transformation[i])
                    r.mark.insert(star, ItemText(rows[p].transformation[i]));
            }
        }
    }
    const auto line = [&](int n) {
        const char *l = text + STAR_HEADER_LINE_SIZE * n;
        return FromGbk(l, qsizetype(strnlen(l, STAR_HEADER_LINE_SIZE)));
    };
    r.bureau = line(STAR_HEADER_BUREAU).section(QChar(0xA8), 1);  // "命局¨水二局"
    // The lunar year in numerals, "农历¨一九九零年…".
    const QString numerals = QStringLiteral("零一二三四五六七八九");
    int year = 0;
    for (QChar c : line(STAR_HEADER_LUNAR).section(QChar(0xA8), 1).left(4))
        year = year * 10 + int(numerals.indexOf(c == u'〇' ? u'零' : c));
    r.yearBranch = QStringLiteral("子丑寅卯辰巳午未申酉戌亥").mid((year - 4) % 12, 1);
    // 五虎遁: the 寅 palace's stem is 丙 戊 庚 壬 甲 for the years 甲己 乙庚 丙辛
    // 丁壬 戊癸; the year's yin or yang is the decades' direction with the sex.
    const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    const int yin = int(stems.indexOf(r.palaceStem[2]));  // 寅 is palace 2
    const int first = ((yin - 2) / 2 + 5) % 5;
    const int life = r.named(QStringLiteral("命宫"));
    const bool forward = SlotCode(palaces, (life + 1) % 12, STAR_SLOT_PALACE_NAME)
                         == SlotCode(palaces, life, STAR_SLOT_PALACE_NAME) + 10;
    const bool yang = forward == male;
    r.yearStem = stems.mid(yang == (first % 2 == 0) ? first : first + 5, 1);
    const char *pillars = text + STAR_HEADER_BLOCK_SIZE;
    for (int c = 0; c < 4; ++c) {
        const char *stem = pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_STEM + STAR_PILLAR_CELL_SIZE * c;
        const char *branch = pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_BRANCH + STAR_PILLAR_CELL_SIZE * c;
        r.pillar[c] = FromGbk(stem, qsizetype(strnlen(stem, STAR_PILLAR_CELL_SIZE)))
                      + FromGbk(branch, qsizetype(strnlen(branch, STAR_PILLAR_CELL_SIZE)));
    }
    return r;
}

}  // namespace fixtures
