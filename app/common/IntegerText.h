#pragma once
// Integer texts as the program reads them wherever a number is typed or
// stored as text (the birth fields of the details page, the luck start of
// the chart): optional leading blanks, an optional sign, decimal digits
// (ASCII or the full-width ０-９ of a Chinese input method) and nothing after
// them, within 32 bits.

#include <QString>
#include <cstdint>
#include <optional>

// The message of a text that is no integer; %1 is the text.
inline const QString NotIntegerMessage = QStringLiteral("'%1' is not a valid integer value");

// The value of an integer text; empty when it is none.
std::optional<std::int64_t> ParseIntegerText(const QString &text);

// The value of an integer text; KeloError with NotIntegerMessage when it is
// none.
std::int64_t IntegerFromText(const QString &text);
