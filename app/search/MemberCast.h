#pragma once
// How a member's chart is cast, from its birth facts as the records keep
// them: the chart page and the search cast alike. A search may also cast
// every member by one set of conventions chosen for it in place of each
// member's own.

#include "BirthFacts.h"
#include "ChartCast.h"

#include <QString>
#include <optional>

// The casting choices of a member: its conventions and, for true solar time
// or a clock abroad, its birthplace (the facts' coordinates, or its
// province and city in the place table).
CastSettings CastSettingsOf(const BirthFacts &facts, const QString &province, const QString &city);

// Conventions chosen for a whole search; each one given replaces every
// member's own.
struct ConventionChoice {
    std::optional<ZiHourRule> ziHour;
    std::optional<LeapMonthRule> leapMonth;
    std::optional<QString> transformations;  // a school's key or a whole table; empty: the system's own
    std::optional<bool> trueSolarTime;       // by the member's birthplace when it has one

    bool isEmpty() const { return !ziHour && !leapMonth && !transformations && !trueSolarTime; }
    // A member's facts with the chosen conventions in place of its own.
    BirthFacts applied(BirthFacts facts) const;
    // The line that tells the choice ("子时：23 点后仍为当日；四化：中州派"), empty
    // when there is none.
    QString text() const;
};
