#pragma once
// The check a member passes before it is stored, as the details page makes
// it: the name must not be empty, then the birth fields are combined into
// Birthday (or refused) with the page's messages. Beyond the page, whose text
// boxes take nothing else, the texts must be writable in GBK and fit their
// fields.

#include "BirthEntry.h"
#include "UsersRecord.h"

#include <QString>
#include <optional>

// The birth fields of a text "YYYY-MM-DD HH:MM" (the numbers as typed, so a
// year "abc" gets the page's message for a text that is no integer); empty
// when the text has another shape.
std::optional<BirthEntry>
BirthEntryFromText(const QString &text, BirthCalendar calendar = BirthCalendar::Gregorian, bool leap = false);

// The name, then the birth: stores the combined instant in record.Birthday;
// KeloError with the details page's message on the first failure.
void CheckMember(UsersRecord &record, const BirthEntry &birth);

// The entry a birth text of export stands for: the Gregorian entry as
// written, except a birth late in lunar 2050, which falls in Gregorian 2051
// and can only have been entered as a lunar date. That one is taken as its
// lunar entry, as the details page shows it, so the check takes it again.
BirthEntry ExportedBirthEntry(const BirthEntry &gregorian);

// KeloError naming the field when a text of record cannot be stored as it
// is: a control character (line breaks and tabs are allowed in Addr and
// Memo, whose boxes hold several lines), a character GBK cannot write, or
// more GBK bytes than the field holds. Nothing is cut to fit.
void CheckStorable(const UsersRecord &record);

// The same for the name of a group.
void CheckGroupName(const QString &name);
// The same for the name of a place abroad: at most 64 characters.
void CheckPlaceName(const QString &name);
