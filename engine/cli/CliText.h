// starchart's texts: the failure that ends a command, GBK to UTF-8 and
// back, display columns, JSON strings, numbers, dates and instants.
#pragma once

#include <string>
#include <string_view>

namespace starchart {

// A refused command: its message is printed with the usage, exit status 2.
struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string &message);

// Converts with iconv; false when the text cannot be written in `to`.
bool Convert(const char *to, const char *from, std::string_view in, std::string *out);

// A NUL-terminated GBK text of at most `width` bytes as UTF-8.
std::string Utf8(const char *gbk, int width);

// Display columns of a UTF-8 text: two for every character beyond ASCII.
int Columns(const std::string &utf8);

// The text padded with spaces to `columns` display columns.
std::string Pad(const std::string &text, int columns);

// A JSON string of a UTF-8 text, quotes included.
std::string JsonString(const std::string &text);

// Minutes (or degrees) to two decimals, "0.00" for a negative zero.
std::string Minutes(double minutes);

// A decimal integer of at most nine digits, with an optional minus sign.
bool ParseInt(std::string_view text, int *out);

// "YYYY-MM-DD" of a day count.
std::string DateText(int dayCount);

// "YYYY-MM-DD HH:MM:SS" of a day count, to the nearest second.
std::string InstantText(double instant);

}  // namespace starchart
