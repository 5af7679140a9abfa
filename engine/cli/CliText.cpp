#include "CliText.h"

#include <iconv.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CivilDate.h"

namespace starchart {

void Fail(const std::string &message) { throw Failure{message}; }

bool Convert(const char *to, const char *from, std::string_view in, std::string *out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string source(in), target(in.size() * 4 + 4, '\0');
    char *src = source.data(), *dst = target.data();
    size_t left = source.size(), room = target.size();
    const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1)
                    && iconv(cd, nullptr, nullptr, &dst, &room) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    target.resize(target.size() - room);
    *out = target;
    return true;
}

std::string Utf8(const char *gbk, int width)
{
    const std::string_view text(gbk, strnlen(gbk, width));
    std::string out;
    if (Convert("UTF-8", "GBK", text, &out))
        return out;
    // The engine writes whole GBK characters; anything else shows as '?'.
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
}

int Columns(const std::string &utf8)
{
    int columns = 0;
    for (unsigned char c : utf8) {
        if (c < 0x80)
            ++columns;
        else if ((c & 0xC0) == 0xC0)
            columns += 2;  // lead byte of a wide character
    }
    return columns;
}

std::string Pad(const std::string &text, int columns)
{
    const int have = Columns(text);
    return have >= columns ? text : text + std::string(columns - have, ' ');
}

std::string JsonString(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Minutes(double minutes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", minutes);
    return std::string(text) == "-0.00" ? "0.00" : text;
}

bool ParseInt(std::string_view text, int *out)
{
    if (text.empty() || text.size() > 9)
        return false;
    int value = 0;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    *out = negative ? -value : value;
    return true;
}

std::string DateText(int dayCount)
{
    const star::CivilDate c = star::CivilFromDayCount(dayCount);
    char text[40];  // room for any three ints, so nothing is ever cut
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

std::string InstantText(double instant)
{
    const double seconds = std::round(instant * 86400.0);
    const int day = static_cast<int>(std::floor(seconds / 86400.0));
    const int inDay = static_cast<int>(seconds - day * 86400.0);
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d:%02d:%02d", DateText(day).c_str(), inDay / 3600,
                  inDay / 60 % 60, inDay % 60);
    return text;
}

}  // namespace starchart
