#include "MemberCheck.h"

#include "KeloError.h"
#include "UsersTable.h"
#include "star.h"

#include <QRegularExpression>

std::optional<BirthEntry> BirthEntryFromText(const QString &text, BirthCalendar calendar, bool leap)
{
    // Five numbers between the separators; what they hold is for the check.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*([^\s:-]+)-([^\s:-]+)-([^\s:-]+)\s+([^\s:-]+):([^\s:-]+)\s*$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    BirthEntry entry;
    entry.calendar = calendar;
    entry.year = m.captured(1);
    entry.month = m.captured(2);
    entry.day = m.captured(3);
    entry.hour = m.captured(4);
    entry.minute = m.captured(5);
    entry.leap = leap;
    return entry;
}

void CheckMember(UsersRecord &record, const BirthEntry &birth)
{
    if (record.Name.isEmpty())
        throw KeloError(BirthMessages::EmptyName);
    record.Birthday = CombineBirthday(birth, &Dll_LunarToSolar);
}

void CheckStorable(const UsersRecord &record)
{
    UsersRecord stored = record;
    UsersTable::Normalise(stored);
}
