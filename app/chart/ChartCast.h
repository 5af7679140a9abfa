#pragma once
// How a chart is cast: the instant the engine is given (the clock time, or
// the true solar time at the birthplace), the instant of birth the solar
// terms are compared with when the cast time is not Beijing clock time, the
// conventions of the 子 hour and the leap month, the line that tells how the
// chart was cast when that is not the system's own way, and the notice of a
// birth within ten minutes of a change of 节, 时辰 or day, with the chart
// across it.

#include <QString>
#include <QStringList>
#include <functional>
#include <star.h>

// The member's casting choices, as the window gathers them.
struct CastSettings {
    bool trueSolarTime = false;
    bool placeKnown = false;            // a longitude to correct by
    double longitude = 0;               // degrees east
    QString placeName;                  // "北京/北京", or the coordinates typed
    QByteArray zone = "Asia/Shanghai";  // the zone the clock time was read in
    // The clock was not Beijing's (a zone abroad was given): the birth is
    // read in its zone, and its 节 go by the instant, with or without true
    // solar time.
    bool abroad = false;
    int ziHour = STAR_ZI_HOUR_NEXT_DAY;
    int leapMonth = STAR_LEAP_MONTH_NEXT;
    // 时辰不详: the day of birth is known, the hour is not; the chart is cast
    // for one of the twelve 时辰 (0 子 .. 11 亥), at its middle.
    bool hourUnknown = false;
    int candidateHour = 0;
    // The table of the four transformations: empty for the system's own, a
    // school's key or a whole table (TransformationSchools.h).
    QString transformations;

    // The system's own way: the clock time and the system's conventions.
    bool IsDefault() const
    {
        return !trueSolarTime && !abroad && !hourUnknown && ziHour == STAR_ZI_HOUR_NEXT_DAY
               && leapMonth == STAR_LEAP_MONTH_NEXT
               && (transformations.isEmpty() || transformations == QLatin1String("system"));
    }
};

// The cast options of the system's own way, at the engine's present version:
// every field zero but the version.
inline StarOptions SystemOptions()
{
    StarOptions options{};
    options.version = STAR_OPTIONS_VERSION;
    return options;
}

struct CastPlan {
    double instant = 0;  // what the engine casts
    StarOptions options = SystemOptions();
    // The line outside the board telling how the chart was cast; empty at
    // the defaults.
    QString note;
    bool apparentTime = false;  // cast at the local apparent solar time

    // The same birth moved to another cast instant (a chart across a
    // boundary): the instant of birth the 节 go by moves with it.
    CastPlan At(double other) const;
};

// The plan for a birth entered at `civil` (clock time, day count). With the
// hour unknown, the chart of settings.candidateHour: the middle of that
// 时辰 (子 00:00, 丑 02:00 ... 亥 22:00) in the time the day is cast in (the
// local apparent solar time with true solar time), the day's corrections
// and its instant for the 节 moving with it.
CastPlan PlanCast(double civil, const CastSettings &settings);

// The name of a 时辰, 0 子 .. 11 亥.
QString HourName(int hour);

// The four blocks of a plan (Dll_PanEx). Header line 0 holds the name on
// entry, as for Dll_Pan.
void CastBlocks(const CastPlan &plan, bool male, char *palaces, char *header, char *pillars, char *luck);

struct BoundaryNotice {
    QString text;             // one line; empty when no change lies within ten minutes
    double otherInstant = 0;  // an instant just across the nearest change (cast it with CastPlan::At)
};

// Looks ten minutes either side of the plan's instant for a change of the
// month pillar (a 节; the year pillar with 立春), the hour pillar, the day
// pillar (23:00, or 00:00 under the same-day rule) or the civil date.
BoundaryNotice FindBoundary(const CastPlan &plan, bool male);

// What the chart line says of a chart whose 节 go by the birth's instant.
inline QString TermsByInstantText() { return QStringLiteral("节气按出生时刻（协调世界时）比较"); }

// The line telling how a chart was cast, broken into lines no wider than
// `width` as `measure` counts: after "；" or "，" where it can, within a piece
// wider than a line by itself.
QStringList WrapNote(const QString &note, int width, const std::function<int(const QString &)> &measure);
