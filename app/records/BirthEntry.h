#pragma once
// The birth instant as the details page enters it: a calendar (Gregorian or
// lunar), year, month, day, hour and minute as typed, and the leap-month
// flag. SplitBirthday fills such an entry from a stored Birthday; the check
// and combine step of a save (CombineBirthday) turns it back into one, or
// refuses it with the message the user sees.
//
// Widget-free: the lunar conversion is handed in by the caller (the engine's
// Dll_LunarToSolar in the program), so this layer does not call the engine.

#include <QString>
#include <cstdint>
#include <optional>

enum class BirthCalendar { Gregorian = 0, Lunar = 1 };

struct BirthEntry {
    BirthCalendar calendar = BirthCalendar::Gregorian;
    QString year = QStringLiteral("1902");
    QString month = QStringLiteral("1");
    QString day = QStringLiteral("1");
    QString hour = QStringLiteral("0");
    QString minute = QStringLiteral("0");
    bool leap = false;  // counts only for a lunar date
};

// The fields of a stored instant (days since 1899-12-30, the fraction the
// time of day): Gregorian, seconds dropped, numbers in decimal without
// leading zeros, leap cleared.
BirthEntry SplitBirthday(double instant);

// Gregorian date (00:00) of a lunar date; month negative for a leap month.
// Returns nonzero when the date exists.
using LunarToSolarFn = std::int32_t (*)(std::int32_t year, std::int32_t month, std::int32_t day, double *out);

// Lunar date of the civil day of an instant; month negative for a leap
// month. Returns false for a day outside the years the calendar knows.
using SolarToLunarFn = bool (*)(double date, std::int32_t *year, std::int32_t *month, std::int32_t *day);

// The messages of the check.
namespace BirthMessages {
inline const QString EmptyName = QStringLiteral("姓名不可为空");
inline const QString YearRange = QStringLiteral("本软件有效工作范围为1902年－2050年");
inline const QString InvalidDate = QStringLiteral("无效的日期");
}  // namespace BirthMessages

inline constexpr int FirstBirthYear = 1902;
inline constexpr int LastBirthYear = 2050;

// The entry the details page shows for a stored birth: in the Gregorian
// calendar (SplitBirthday), except a birth whose Gregorian year lies outside
// 1902 to 2050 while its lunar year lies within. Such a birth (late in lunar
// 2050, which ends in Gregorian 2051) can only have been entered as a lunar
// date, and the check refuses the year 2051 for a typed Gregorian date; so
// it is shown in the lunar calendar, and a save without changes keeps it.
// The rules of the check for typed dates stay as they are.
BirthEntry ShownBirthday(double instant, SolarToLunarFn solarToLunar);

// The same birth in the other calendar: the day of entry.year, month and
// day (and the leap flag for a lunar date) in the calendar `to`, with the
// hour and minute as they are; the leap flag is cleared for a Gregorian
// date. Empty when the numbers are no date of entry.calendar, or lie outside
// the years the conversions know; the entry is then switched unchanged.
std::optional<BirthEntry> ConvertBirthEntry(const BirthEntry &entry, BirthCalendar to,
                                            LunarToSolarFn lunarToSolar, SolarToLunarFn solarToLunar);

// The birth part of the check before a member is stored (the caller checks
// the name first): converts the texts in the order year, month, day, hour,
// minute (a text that is no integer gets NotIntegerMessage), checks the year
// range, the date in its calendar and the time, and returns the instant.
// Throws KeloError with the user's message on the first failure.
double CombineBirthday(const BirthEntry &entry, LunarToSolarFn lunarToSolar);
