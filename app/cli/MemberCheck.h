#pragma once
// The check a member passes before it is stored, as the details page makes
// it: the name must not be empty, then the birth fields are combined into
// Birthday (or refused) with the page's messages. Beyond the page, whose text
// boxes take nothing else, the texts must be writable in GBK.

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

// KeloError with the store's message when a text of record cannot be stored
// (a character GBK cannot write).
void CheckStorable(const UsersRecord &record);
