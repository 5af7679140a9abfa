#include "ChartCast.h"

#include "BirthInstant.h"
#include "Gbk.h"
#include "TransformationSchools.h"
#include "TrueSolarTime.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kBoundaryWindow = 10.0 / 1440.0;  // ten minutes

QString MinutesText(double minutes, int decimals = 1)
{
    return QString::number(minutes, 'f', decimals).replace(QLatin1Char('-'), QChar(0x2212));
}

// The parts of a cast a boundary can change, as the blocks show them.
struct CastFacts {
    QString pillar[4];  // year, month, day, hour: stem and branch
    QString dates;      // the lunar and Gregorian date lines

    bool operator==(const CastFacts &) const = default;
};

CastFacts FactsAt(const CastPlan &plan, bool male)
{
    const StarOptions &options = plan.options;
    const double instant = plan.instant;
    static char palaces[STAR_PALACE_BLOCK_SIZE], header[STAR_HEADER_BLOCK_SIZE],
        pillars[STAR_PILLAR_BLOCK_SIZE], luck[STAR_LUCK_BLOCK_SIZE];
    std::memset(header, 0, sizeof header);
    Dll_PanEx(instant, male ? 1 : 0, &options, palaces, header, pillars, luck);
    auto text = [](const char *cell, int size) { return FromGbk(cell, qsizetype(strnlen(cell, size))); };
    CastFacts facts;
    for (int column = 0; column < 4; ++column)
        facts.pillar[column] =
            text(pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_STEM + STAR_PILLAR_CELL_SIZE * column,
                 STAR_PILLAR_CELL_SIZE)
            + text(pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_BRANCH + STAR_PILLAR_CELL_SIZE * column,
                   STAR_PILLAR_CELL_SIZE);
    facts.dates = text(header + STAR_HEADER_LINE_SIZE * STAR_HEADER_LUNAR, STAR_HEADER_LINE_SIZE)
                  + text(header + STAR_HEADER_LINE_SIZE * STAR_HEADER_SOLAR, STAR_HEADER_LINE_SIZE);
    return facts;
}

// The last instant (to the second) from `from` toward `to` whose facts are
// still those of `from`, given that `to`'s differ.
double LastAlike(double from, double to, const CastFacts &start, const CastPlan &plan, bool male)
{
    double alike = from, other = to;
    while (std::fabs(other - alike) > kSecond * 1.5) {
        const double mid = std::round((alike + other) / 2 / kSecond) * kSecond;
        if (FactsAt(plan.At(mid), male) == start)
            alike = mid;
        else
            other = mid;
    }
    return alike;
}

}  // namespace

CastPlan CastPlan::At(double other) const
{
    CastPlan moved = *this;
    if (options.termsBy == STAR_TERMS_BY_INSTANT)
        moved.options.birthInstant += other - instant;
    moved.instant = other;
    return moved;
}

namespace {

// The parts of a true solar time for the chart line: China's, as they have
// always been told (the summer time taken off, 4 minutes a degree from
// 120°E); abroad, the clock's offset from UTC and the longitude from
// Greenwich.
QString SolarTerms(const TrueSolarTime &solar, const CastSettings &settings)
{
    QStringList terms;
    if (solar.summer.zoneMissing) {
        terms << QStringLiteral("系统缺少时区数据，按 UTC+08:00 读钟表时间");
    } else if (settings.abroad) {
        terms << QString::fromLatin1(settings.zone)
              << QStringLiteral("钟表 %1%2")
                     .arg(UtcOffsetText(solar.clock.offsetSeconds),
                          solar.clock.summer ? QStringLiteral("（夏令时）") : QString());
    } else if (solar.summer.minutes != 0) {
        terms << QStringLiteral("夏令时 %1 分").arg(MinutesText(solar.summer.minutes, 0));
    }
    const double longitude = settings.abroad ? solar.longitudeFromGreenwichMinutes() : solar.longitudeMinutes;
    terms << QStringLiteral("经度 %1 分").arg(MinutesText(longitude))
          << QStringLiteral("均时差 %1 分").arg(MinutesText(solar.equationMinutes));
    return terms.join(QStringLiteral("，"));
}

}  // namespace

QString HourName(int hour)
{
    static const char16_t names[] = u"子丑寅卯辰巳午未申酉戌亥";
    return QString(QChar(names[std::clamp(hour, 0, 11)]));
}

namespace {

// The chart of one 时辰 of a day whose hour is unknown: the day is cast as
// at noon, with its corrections, then moved to the middle of the 时辰.
CastPlan PlanCandidate(double civil, const CastSettings &settings)
{
    CastSettings known = settings;
    known.hourUnknown = false;
    const CastPlan noon = PlanCast(std::floor(civil) + 0.5, known);
    const int hour = std::clamp(settings.candidateHour, 0, 11);
    CastPlan plan = noon.At(std::floor(noon.instant) + hour / 12.0);
    QStringList parts{QStringLiteral("时辰不详：按%1时排盘").arg(HourName(hour))};
    if (noon.apparentTime)
        parts << QStringLiteral("时辰按真太阳时");
    else if (settings.abroad)
        parts << QStringLiteral("时辰按当地钟表时间（%1）").arg(QString::fromLatin1(settings.zone));
    if (plan.options.termsBy == STAR_TERMS_BY_INSTANT)
        parts << TermsByInstantText();
    // The conventions, as the day's line names them.
    for (const QString &part : noon.note.mid(3).split(QStringLiteral("；")))
        if (part.startsWith(QStringLiteral("子时：")) || part.startsWith(QStringLiteral("闰月："))
            || part.startsWith(QStringLiteral("四化：")))
            parts << part;
    plan.note = QStringLiteral("排盘：") + parts.join(QStringLiteral("；"));
    return plan;
}

}  // namespace

CastPlan PlanCast(double civil, const CastSettings &settings)
{
    if (settings.hourUnknown)
        return PlanCandidate(civil, settings);
    CastPlan plan;
    plan.instant = civil;
    plan.options.ziHour = settings.ziHour;
    plan.options.leapMonth = settings.leapMonth;
    // The 节 go by the birth's instant whenever the chart is not cast at
    // Beijing clock time.
    auto termsByInstant = [&](double beijing) {
        plan.options.termsBy = STAR_TERMS_BY_INSTANT;
        plan.options.birthInstant = beijing;
    };
    QStringList parts;
    bool solarCast = false;
    if (settings.trueSolarTime) {
        const TrueSolarTime solar =
            settings.placeKnown ? ToTrueSolarTime(civil, settings.longitude, settings.zone.constData())
                                : TrueSolarTime{};
        if (solar.ok && !IsCastable(solar.instant)) {
            parts << QStringLiteral("真太阳时 %1 超出 1902-2051 年，按钟表时间排盘")
                         .arg(InstantMinuteText(solar.instant));
        } else if (solar.ok) {
            solarCast = true;
            plan.apparentTime = true;
            plan.instant = solar.instant;
            termsByInstant(solar.clock.beijing());
            parts << QStringLiteral("真太阳时 %1（%2：%3）")
                         .arg(InstantMinuteText(solar.instant), settings.placeName,
                              SolarTerms(solar, settings));
        } else {
            parts << QStringLiteral("真太阳时：") + PlaceUnknownClockTimeText();
        }
    }
    if (settings.abroad && !solarCast) {
        // Cast by the local clock, whose 节 are still the world's.
        const ClockReading clock = ReadClock(civil, settings.zone.constData());
        termsByInstant(clock.beijing());
        parts << QStringLiteral("按当地钟表时间（%1，%2 %3%4）")
                     .arg(settings.placeName.isEmpty() ? QStringLiteral("出生地") : settings.placeName,
                          QString::fromLatin1(settings.zone), UtcOffsetText(clock.offsetSeconds),
                          clock.summer ? QStringLiteral("，夏令时") : QString());
    }
    if (plan.options.termsBy == STAR_TERMS_BY_INSTANT)
        parts << TermsByInstantText();
    // A school's table of the four transformations, named in the line.
    schools::Table table;
    if (!settings.transformations.isEmpty() && settings.transformations != QLatin1String("system")
        && schools::TableOf(settings.transformations, &table)) {
        plan.options.transformations = STAR_TRANSFORMATIONS_TABLE;
        std::memcpy(plan.options.transformationTable, table.star, sizeof table.star);
        QString name = schools::NameOf(settings.transformations);
        if (name == QStringLiteral("自定"))
            name += QStringLiteral("（戊%1 庚%2 壬%3 癸%4）")
                        .arg(schools::RowText(table, 5), schools::RowText(table, 7),
                             schools::RowText(table, 9), schools::RowText(table, 10));
        parts << QStringLiteral("四化：") + name;
    }
    if (settings.ziHour == STAR_ZI_HOUR_SAME_DAY)
        parts << QStringLiteral("子时：23 点后仍为当日");
    if (settings.leapMonth == STAR_LEAP_MONTH_SPLIT)
        parts << QStringLiteral("闰月：十五日前按本月，十六日起按下月");
    else if (settings.leapMonth == STAR_LEAP_MONTH_OWN)
        parts << QStringLiteral("闰月：按本月");
    if (!parts.isEmpty())
        plan.note = QStringLiteral("排盘：") + parts.join(QStringLiteral("；"));
    return plan;
}

void CastBlocks(const CastPlan &plan, bool male, char *palaces, char *header, char *pillars, char *luck)
{
    Dll_PanEx(plan.instant, male ? 1 : 0, &plan.options, palaces, header, pillars, luck);
}

BoundaryNotice FindBoundary(const CastPlan &plan, bool male)
{
    BoundaryNotice notice;
    const CastFacts here = FactsAt(plan, male);
    double nearest = 1e9;
    QStringList parts;
    for (int direction : {-1, +1}) {
        // Every change up to ten minutes away, the engine's span permitting;
        // each is told against the side of it nearer the birth.
        const double edge =
            std::clamp(plan.instant + direction * kBoundaryWindow, kFirstCastInstant, kLastCastInstant);
        double from = plan.instant;
        CastFacts before = here;
        for (int changes = 0; changes < 8 && FactsAt(plan.At(edge), male) != before; ++changes) {
            const double across = LastAlike(from, edge, before, plan, male) + direction * kSecond;
            const CastFacts after = FactsAt(plan.At(across), male);
            // Minutes from the birth to the change, whole minutes shown.
            const int minutes = int(std::round(std::fabs(across - plan.instant) / kSecond) / 60);
            // "仅 4 分钟", or "不到 1 分钟" (never "仅 不到 1 分钟").
            const QString distance =
                minutes < 1 ? QStringLiteral("不到 1 分钟") : QStringLiteral("仅 %1 分钟").arg(minutes);
            if (after.pillar[1] != before.pillar[1]) {
                QString part =
                    QStringLiteral("出生时间距节气交接%1：月柱可能为%2").arg(distance, after.pillar[1]);
                if (after.pillar[0] != before.pillar[0])
                    part += QStringLiteral("，年柱可能为%1").arg(after.pillar[0]);
                parts << part;
            }
            if (after.pillar[3].right(1) != before.pillar[3].right(1))
                parts << QStringLiteral("出生时间距时辰交接%1：时柱可能为%2").arg(distance, after.pillar[3]);
            if (after.pillar[2] != before.pillar[2])
                parts << QStringLiteral("出生时间距换日%1：日柱可能为%2").arg(distance, after.pillar[2]);
            else if (after.dates != before.dates)
                parts << QStringLiteral("出生时间距零点%1：日期可能为%2")
                             .arg(distance,
                                  direction > 0 ? QStringLiteral("次日") : QStringLiteral("前一日"));
            if (std::fabs(across - plan.instant) < nearest) {
                nearest = std::fabs(across - plan.instant);
                notice.otherInstant = across;
            }
            before = after;
            from = across;
        }
    }
    notice.text = parts.join(QStringLiteral("；"));
    return notice;
}

QStringList WrapNote(const QString &note, int width, const std::function<int(const QString &)> &measure)
{
    // Breaks after "；" and "，" where a line would grow too wide, and within
    // a piece that is wider than a line by itself.
    QStringList pieces;
    QString piece;
    for (const QChar c : note) {
        piece += c;
        if (c == QChar(0xFF1B) || c == QChar(0xFF0C)) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    QStringList lines;
    QString line;
    for (const QString &p : std::as_const(pieces)) {
        if (!line.isEmpty() && measure(line + p) > width) {
            lines << line;
            line.clear();
        }
        for (const QChar c : p) {
            if (!line.isEmpty() && measure(line + c) > width) {
                lines << line;
                line.clear();
            }
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}
