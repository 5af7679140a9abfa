// starchart: the chart of one birth, or a date conversion, on the command line.
//
//   starchart --birth "YYYY-MM-DD HH:MM" --sex M|F [--name NAME] [--json]
//             [--true-solar-time LONGITUDE | --place 省/城市]
//             [--zi-hour next-day|same-day] [--leap-month next|split|own]
//   starchart --lunar Y M D [--leap]     lunar date -> Gregorian date
//   starchart --solar YYYY-MM-DD         Gregorian date -> lunar date
//
// The chart comes from Dll_PanEx (Dll_Pan's chart at the default options);
// its GBK texts are shown as UTF-8. True solar time takes the clock time back
// to standard time by the system's time-zone database (Asia/Shanghai), then
// turns it by the longitude and the equation of time (Dll_TrueSolarTime).
#include <iconv.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "CivilDate.h"
#include "JingWeiData.h"
#include "star.h"

namespace {

constexpr int kFirstYear = 1902, kLastYear = 2050;

const char kUsage[] = "usage: starchart --birth \"YYYY-MM-DD HH:MM\" --sex M|F [--name NAME] [--json]\n"
                      "                 [--true-solar-time LONGITUDE | --place PROVINCE/CITY]\n"
                      "                 [--zi-hour next-day|same-day] [--leap-month next|split|own]\n"
                      "                 [--at YYYY-MM-DD]   overlays of that date (to 2051-12-31)\n"
                      "       starchart --lunar YEAR MONTH DAY [--leap]\n"
                      "       starchart --solar YYYY-MM-DD\n"
                      "Years 1902 to 2050. Texts are read and written as UTF-8.\n";

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string &message) { throw Failure{message}; }

// ---- Text conversion -----------------------------------------------------

// Converts with iconv; false when the text cannot be written in `to`.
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

// A NUL-terminated GBK text of at most `width` bytes as UTF-8.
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

// Display columns of a UTF-8 text: two for every character beyond ASCII.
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

// ---- Arguments -----------------------------------------------------------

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

void CheckYear(int year, int lastYear = kLastYear)
{
    if (year < kFirstYear || year > lastYear)
        Fail("year " + std::to_string(year) + " is outside 1902-" + std::to_string(lastYear));
}

// "YYYY-MM-DD" to a checked Gregorian date.
star::CivilDate ParseDate(std::string_view text, int lastYear = kLastYear)
{
    int y, m, d;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ParseInt(text.substr(0, 4), &y)
        || !ParseInt(text.substr(5, 2), &m) || !ParseInt(text.substr(8, 2), &d) || y < 0 || m < 0 || d < 0)
        Fail("date '" + std::string(text) + "' is not of the form YYYY-MM-DD");
    CheckYear(y, lastYear);
    if (m < 1 || m > 12 || d < 1 || d > star::DaysInMonth(y, m))
        Fail("there is no date " + std::string(text));
    return {y, m, d};
}

// "YYYY-MM-DD HH:MM" to a birth instant (days since 1899-12-30).
double ParseBirth(std::string_view text)
{
    if (text.size() != 16 || text[10] != ' ' || text[13] != ':')
        Fail("birth '" + std::string(text) + "' is not of the form \"YYYY-MM-DD HH:MM\"");
    const star::CivilDate date = ParseDate(text.substr(0, 10));
    int hour, minute;
    if (!ParseInt(text.substr(11, 2), &hour) || !ParseInt(text.substr(14, 2), &minute) || hour < 0
        || hour > 23 || minute < 0 || minute > 59)
        Fail("there is no time " + std::string(text.substr(11)));
    return star::DayCount(date.year, date.month, date.day) + (hour * 60 + minute) / 1440.0;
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

// ---- Birth time ------------------------------------------------------------

// How the chart is cast: the conventions, and the birthplace's longitude when
// the birth is turned into true solar time.
struct CastRequest {
    StarOptions options{STAR_OPTIONS_VERSION, STAR_ZI_HOUR_NEXT_DAY, STAR_LEAP_MONTH_NEXT};
    bool conventionsGiven = false;
    bool trueSolarTime = false;
    double longitude = 0;
    std::string place;                   // "省/城市" when the longitude came from the place table
    std::string zone = "Asia/Shanghai";  // whose summer times the clock followed
    std::string at;                      // --at: the date of the overlays, "YYYY-MM-DD"
};

// The names of the conventions, by the engine's codes (STAR_ZI_HOUR_*,
// STAR_LEAP_MONTH_*).
constexpr const char *kZiHourRules[] = {"next-day", "same-day"};
constexpr const char *kLeapMonthRules[] = {"next", "split", "own"};
static_assert(STAR_ZI_HOUR_NEXT_DAY == 0 && STAR_ZI_HOUR_SAME_DAY == 1);
static_assert(STAR_LEAP_MONTH_NEXT == 0 && STAR_LEAP_MONTH_SPLIT == 1 && STAR_LEAP_MONTH_OWN == 2);

// The code of a rule's name given to an option.
template <size_t N>
int32_t RuleCode(const std::string &option, const std::string &name, const char *const (&rules)[N])
{
    std::string known;
    for (size_t i = 0; i < N; ++i) {
        if (name == rules[i])
            return static_cast<int32_t>(i);
        known += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(rules[i]);
    }
    Fail(option + " '" + name + "' is unknown: give " + known);
}

// "116.41" (decimal digits, a sign and a point at most) as degrees east
// between -180 and 180.
double ParseLongitude(const std::string &text)
{
    const size_t digitsFrom = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    size_t digits = 0, points = 0;
    for (size_t i = digitsFrom; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.')
            ++points;
        else
            digits = 0, points = 2;  // any other character: refused below
    }
    const double value = digits > 0 && points <= 1 ? std::strtod(text.c_str(), nullptr) : NAN;
    if (!(value >= -180.0 && value <= 180.0))
        Fail("longitude '" + text + "' is not a number of degrees east between -180 and 180");
    return value;
}

// "省/城市" as that place in the place table.
const JingWei::PlaceRecord &FindPlace(const std::string &text)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos)
        Fail("place '" + text + "' is not of the form PROVINCE/CITY, e.g. 北京/北京");
    const JingWei::PlaceRecord *place =
        JingWei::FindPlace(text.substr(0, slash).c_str(), text.substr(slash + 1).c_str());
    if (!place)
        Fail("place '" + text
             + "' is not in the place table (names as the table writes them, e.g. 广东/广州)");
    return *place;
}

// The clock time of a birth taken back to standard time (UTC+8) by the
// time-zone database's rules for its zone (Asia/Shanghai, Asia/Taipei for
// 台湾): the minutes of summer time taken off (0 or -60). A clock time that
// occurred twice, as summer time ended, is read as the first (summer-time)
// one; one that never occurred, as summer time began, as standard time.
double SummerTimeMinutes(double civil, const std::string &zone)
{
    // A missing zone file would leave the C library on UTC without a word.
    const char *dir = std::getenv("TZDIR");
    const std::string file = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + zone;
    if (access(file.c_str(), R_OK) != 0)
        Fail("the time-zone database has no " + zone + " (install tzdata)");
    setenv("TZ", zone.c_str(), 1);
    tzset();
    constexpr long long kUnixEpochDay = 25569;  // 1970-01-01 as a day count
    const long long wall = std::llround((civil - kUnixEpochDay) * 86400.0);
    for (long long offset : {9LL * 3600, 8LL * 3600}) {
        const time_t utc = static_cast<time_t>(wall - offset);
        tm local{};
        if (!localtime_r(&utc, &local))
            continue;
        if (local.tm_gmtoff == offset)
            return offset == 9 * 3600 ? -60.0 : 0.0;
    }
    return 0.0;
}

struct CastTime {
    double instant = 0;  // what the chart is cast for
    StarSolarTime parts{};
    double summerMinutes = 0;
};

CastTime ComputeCastTime(double civil, const CastRequest &request)
{
    CastTime cast;
    cast.instant = civil;
    if (!request.trueSolarTime)
        return cast;
    cast.summerMinutes = SummerTimeMinutes(civil, request.zone);
    const double standard = civil + cast.summerMinutes / 1440.0;
    if (Dll_TrueSolarTime(standard, request.longitude, &cast.parts) != 1)
        Fail("no true solar time for this birth and longitude");
    cast.instant = cast.parts.apparent;
    // The engine casts births from 1902-01-01 00:00 to 2051-12-31 22:59.
    if (cast.instant < star::DayCount(1902, 1, 1) || cast.instant >= star::DayCount(2051, 12, 31) + 23.0 / 24)
        Fail("the true solar time " + InstantText(cast.instant) + " is outside the supported span");
    return cast;
}

// ---- The chart -------------------------------------------------------------

struct Chart {
    char palaces[STAR_PALACE_BLOCK_SIZE] = {};
    char header[STAR_HEADER_BLOCK_SIZE] = {};
    char pillars[STAR_PILLAR_BLOCK_SIZE] = {};
    char luck[STAR_LUCK_BLOCK_SIZE] = {};

    const char *SlotText(int record, int slot) const
    {
        return palaces + STAR_PALACE_RECORD_SIZE * record + STAR_SLOT_SIZE * slot;
    }
    std::string Slot(int record, int slot) const { return Utf8(SlotText(record, slot), STAR_SLOT_TEXT_SIZE); }
    int32_t Code(int record, int slot) const
    {
        const unsigned char *b =
            reinterpret_cast<const unsigned char *>(SlotText(record, slot)) + STAR_SLOT_CODE_OFFSET;
        return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    std::string Header(int line) const
    {
        return Utf8(header + STAR_HEADER_LINE_SIZE * line, STAR_HEADER_LINE_SIZE);
    }
    std::string Pillar(int row, int column) const
    {
        return Utf8(pillars + STAR_PILLAR_ROW_SIZE * row + STAR_PILLAR_CELL_SIZE * column,
                    STAR_PILLAR_CELL_SIZE);
    }
    std::string Luck(int cell) const { return Utf8(luck + STAR_LUCK_CELL_SIZE * cell, STAR_LUCK_CELL_SIZE); }
};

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

void PrintJson(const Chart &chart, const std::string &birth, bool male, const std::string &name,
               const CastRequest &request, const CastTime &cast, const std::string &horoscope)
{
    static const char *const kBranches[12] = {"子", "丑", "寅", "卯", "辰", "巳",
                                              "午", "未", "申", "酉", "戌", "亥"};
    std::string out = "{\n";
    out += "  \"birth\": " + JsonString(birth) + ",\n";
    out += std::string("  \"sex\": \"") + (male ? "M" : "F") + "\",\n";
    out += "  \"name\": " + JsonString(name) + ",\n";
    if (request.conventionsGiven || request.trueSolarTime) {
        out += std::string("  \"zi_hour\": \"") + kZiHourRules[request.options.ziHour] + "\",\n";
        out += std::string("  \"leap_month\": \"") + kLeapMonthRules[request.options.leapMonth] + "\",\n";
    }
    if (request.trueSolarTime) {
        out += "  \"cast_time\": " + JsonString(InstantText(cast.instant)) + ",\n";
        out += "  \"longitude\": " + Minutes(request.longitude) + ",\n";
        if (!request.place.empty())
            out += "  \"place\": " + JsonString(request.place) + ",\n";
        out += "  \"correction_minutes\": {\"summer_time\": " + Minutes(cast.summerMinutes)
               + ", \"longitude\": " + Minutes(cast.parts.longitudeMinutes)
               + ", \"equation_of_time\": " + Minutes(cast.parts.equationMinutes) + ", \"total\": "
               + Minutes(cast.summerMinutes + cast.parts.longitudeMinutes + cast.parts.equationMinutes)
               + "},\n";
    }
    out += "  \"palaces\": [\n";
    for (int r = 0; r < STAR_PALACE_COUNT; ++r) {
        out +=
            "    {\"record\": " + std::to_string(r) + ", \"branch\": \"" + kBranches[r] + "\", \"slots\": [";
        for (int s = 0; s < STAR_SLOTS_PER_PALACE; ++s) {
            if (s % 6 == 0)
                out += "\n      ";
            out += "{\"text\": " + JsonString(chart.Slot(r, s))
                   + ", \"code\": " + std::to_string(chart.Code(r, s)) + "}";
            if (s + 1 < STAR_SLOTS_PER_PALACE)
                out += ", ";
        }
        out += "]}";
        out += r + 1 < STAR_PALACE_COUNT ? ",\n" : "\n";
    }
    out += "  ],\n  \"header\": [";
    for (int l = 0; l < STAR_HEADER_LINES; ++l) {
        if (l)
            out += ", ";
        out += JsonString(chart.Header(l));
    }
    out += "],\n  \"pillars\": [\n";
    for (int i = 0; i < STAR_PILLAR_ROWS; ++i) {
        out += "    [";
        for (int j = 0; j < STAR_PILLAR_COLUMNS; ++j) {
            if (j)
                out += ", ";
            out += JsonString(chart.Pillar(i, j));
        }
        out += i + 1 < STAR_PILLAR_ROWS ? "],\n" : "]\n";
    }
    out += "  ],\n  \"luck\": [";
    for (int c = 0; c < STAR_LUCK_CELLS; ++c) {
        if (c)
            out += ", ";
        out += JsonString(chart.Luck(c));
    }
    out += "]";
    if (!horoscope.empty())
        out += ",\n  \"horoscope\": " + horoscope;
    out += "\n}\n";
    std::fputs(out.c_str(), stdout);
}

// ---- The chart over time --------------------------------------------------

// The name of an item code as UTF-8.
std::string ItemText(int code)
{
    char gbk[8] = {};
    return Dll_ItemName(code, gbk) ? Utf8(gbk, sizeof gbk) : std::string();
}

std::string MovingStarText(bool year, int star)
{
    char gbk[8] = {};
    return Dll_MovingStarName(year ? 1 : 0, star, gbk) ? Utf8(gbk, sizeof gbk) : std::string();
}

// The names of the moving stars of a layer, palace by palace (0 = 子).
std::vector<std::vector<std::string>> MovingStarsByPalace(const StarHoroscopeLayer &layer, bool year)
{
    std::vector<std::vector<std::string>> palaces(12);
    for (int k = 0; k < STAR_MOVING_STARS; ++k)
        if (layer.movingStars[k] >= 1 && layer.movingStars[k] <= 12)
            palaces[layer.movingStars[k] - 1].push_back(MovingStarText(year, k));
    return palaces;
}

std::string LayerJson(const StarHoroscopeLayer &layer, bool withStem,
                      int movingStars /* -1 none, 0 decade, 1 year */)
{
    if (!layer.present)
        return "null";
    std::string out = "{\"branch\": " + JsonString(ItemText(layer.branch));
    if (withStem)
        out += ", \"stem\": " + JsonString(ItemText(layer.stem));
    out += ", \"palaces\": [";
    for (int p = 0; p < 12; ++p) {
        if (p)
            out += ", ";
        out += JsonString(ItemText(layer.palaceNames[p]));
    }
    out += "]";
    if (withStem) {
        static const char *const kMarks[4] = {"禄", "权", "科", "忌"};
        out += ", \"transformations\": {";
        for (int k = 0; k < 4; ++k)
            out += std::string(k ? ", " : "") + "\"" + kMarks[k]
                   + "\": " + JsonString(ItemText(layer.transformed[k]));
        out += "}";
    }
    if (movingStars >= 0) {
        out += ", \"stars\": [";
        const auto palaces = MovingStarsByPalace(layer, movingStars == 1);
        for (int p = 0; p < 12; ++p) {
            out += p ? ", [" : "[";
            for (size_t i = 0; i < palaces[p].size(); ++i) {
                if (i)
                    out += ", ";
                out += JsonString(palaces[p][i]);
            }
            out += "]";
        }
        out += "]";
    }
    return out + "}";
}

std::string HoroscopeJson(const StarHoroscope &h, const std::string &date)
{
    std::string out = "{\"date\": " + JsonString(date) + ", \"nominal_age\": " + std::to_string(h.nominalAge);
    out += ",\n    \"decade\": " + LayerJson(h.decade, true, 0);
    out += ",\n    \"minor\": " + LayerJson(h.minor, false, -1);
    out += ",\n    \"year\": " + LayerJson(h.year, true, 1);
    out += ",\n    \"month\": " + LayerJson(h.month, true, -1);
    out += ",\n    \"day\": " + LayerJson(h.day, true, -1);
    return out + "}";
}

// One line a layer under the text board: its stem and branch, where its 命宫
// stands, its transformations and its moving stars.
void PrintHoroscope(const StarHoroscope &h, const std::string &date)
{
    std::string out = date + "  虚岁 " + std::to_string(h.nominalAge) + "\n";
    const struct {
        const char *label;
        const StarHoroscopeLayer &layer;
        int moving;
    } layers[] = {{"大限", h.decade, 0},
                  {"小限", h.minor, -1},
                  {"流年", h.year, 1},
                  {"流月", h.month, -1},
                  {"流日", h.day, -1}};
    for (const auto &l : layers) {
        out += std::string(l.label) + " ";
        if (!l.layer.present) {
            // Before the first decade (童限) or past the twelfth.
            out += h.nominalAge > 12 ? "（已过十二大限）\n" : "（未起）\n";
            continue;
        }
        if (l.layer.stem)
            out += ItemText(l.layer.stem);
        out += ItemText(l.layer.branch);
        out += " 命宫在";
        out += ItemText(l.layer.lifePalace + 10);
        if (l.layer.stem) {
            static const char *const kMarks[4] = {"禄", "权", "科", "忌"};
            out += "  ";
            for (int k = 0; k < 4; ++k) {
                out += ItemText(l.layer.transformed[k]);
                out += kMarks[k];
                if (k < 3)
                    out += ' ';
            }
        }
        if (l.moving >= 0) {
            out += " ";
            for (int k = 0; k < STAR_MOVING_STARS; ++k) {
                out += ' ';
                out += MovingStarText(l.moving == 1, k);
                out += ItemText(l.layer.movingStars[k] + 10);
            }
        }
        out += "\n";
    }
    std::fputs(out.c_str(), stdout);
}

// ---- The text board --------------------------------------------------------

constexpr int kCellColumns = 28;  // display columns inside a palace cell
constexpr int kCellLines = 9;     // text lines inside a palace cell
constexpr int kStarsPerLine = 3;

// The lines of one palace cell.
std::vector<std::string> PalaceLines(const Chart &chart, int r)
{
    std::vector<std::string> lines;
    std::string title = chart.Slot(r, STAR_SLOT_PALACE_NAME);
    const std::string body = chart.Slot(r, STAR_SLOT_BODY);
    if (!body.empty())
        title += "·" + body;
    lines.push_back(Pad(title, 12) + chart.Slot(r, STAR_SLOT_STEM_BRANCH));
    const int age = chart.Code(r, STAR_SLOT_PALACE_NAME);
    lines.push_back(Pad("大限 " + std::to_string(age) + "-" + std::to_string(age + 9), 12)
                    + chart.Slot(r, STAR_SLOT_CHANGSHENG));
    std::string line;
    int onLine = 0;
    for (int k = 0; k < STAR_STARS_SHOWN; ++k) {
        const std::string star = chart.Slot(r, STAR_SLOT_STAR + k);
        if (star.empty() || star == "　")
            continue;
        std::string token =
            star + chart.Slot(r, STAR_SLOT_BRIGHTNESS + k) + chart.Slot(r, STAR_SLOT_TRANSFORM + k);
        if (onLine == kStarsPerLine) {
            lines.push_back(line);
            line.clear();
            onLine = 0;
        }
        line += Pad(token, 9);
        ++onLine;
    }
    if (onLine > 0)
        lines.push_back(line);
    while (static_cast<int>(lines.size()) < kCellLines - 1)
        lines.push_back("");
    lines.push_back(chart.Slot(r, STAR_SLOT_BOSHI) + " " + chart.Slot(r, STAR_SLOT_JIANGQIAN) + " "
                    + chart.Slot(r, STAR_SLOT_SUIQIAN));
    return lines;
}

std::vector<std::string> MiddleLines(const Chart &chart)
{
    std::vector<std::string> lines;
    lines.push_back(Pad(chart.Header(0), 28) + chart.Header(1));
    for (int l = 2; l <= 4; ++l)
        lines.push_back(chart.Header(l));
    lines.push_back(Pad("", 6) + "年柱      月柱      日柱      时柱");
    static const char *const kRowNames[STAR_PILLAR_ROWS] = {"十神", "天干", "地支", "纳音", "藏神", "藏干",
                                                            "神煞", "",     "",     "",     ""};
    for (int i = 0; i < STAR_PILLAR_ROWS; ++i) {
        std::string line = Pad(kRowNames[i], 6);
        bool any = false;
        for (int j = 0; j < STAR_PILLAR_COLUMNS; ++j) {
            const std::string cell = chart.Pillar(i, j);
            any = any || !cell.empty();
            line += Pad(cell, 10);
        }
        if (i < STAR_PILLAR_SPIRITS || any)
            lines.push_back(line);
    }
    std::string luck = "大运 " + chart.Luck(STAR_LUCK_START_AGE) + "岁起:";
    for (int i = 0; i < 8; ++i) {
        luck += ' ';
        luck += chart.Luck(STAR_LUCK_PILLARS + i);
    }
    lines.push_back(luck);
    lines.push_back("命主 " + chart.Luck(STAR_LUCK_LIFE_MASTER) + "  身主 "
                    + chart.Luck(STAR_LUCK_BODY_MASTER) + "  子年斗君 " + chart.Luck(STAR_LUCK_DOU_JUN));
    return lines;
}

void PrintBoard(const Chart &chart)
{
    // Palace records by board position: 巳午未申 on top, 辰 酉 and 卯 戌 at
    // the sides, 寅丑子亥 at the bottom; -1 is the middle block.
    static const int kLayout[4][4] = {{5, 6, 7, 8}, {4, -1, -1, 9}, {3, -1, -1, 10}, {2, 1, 0, 11}};
    std::vector<std::string> cells[12];
    for (int r = 0; r < 12; ++r)
        cells[r] = PalaceLines(chart, r);
    const std::vector<std::string> middle = MiddleLines(chart);
    const int middleColumns = 2 * kCellColumns + 1;

    const std::string rule = [] {
        std::string s = "+";
        for (int c = 0; c < 4; ++c)
            s += std::string(kCellColumns, '-') + "+";
        return s;
    }();
    std::string out;
    for (int row = 0; row < 4; ++row) {
        if (row == 0 || row == 3)
            out += rule + "\n";
        else if (row == 1) {  // the middle block begins: no rule across it
            out += "+" + std::string(kCellColumns, '-') + "+" + std::string(middleColumns, '-') + "+"
                   + std::string(kCellColumns, '-') + "+\n";
        } else {  // the middle block runs on through the rule between its rows
            const std::string &text = middle.size() > kCellLines ? middle[kCellLines] : std::string();
            out += "+" + std::string(kCellColumns, '-') + "+" + Pad(text, middleColumns) + "+"
                   + std::string(kCellColumns, '-') + "+\n";
        }
        for (int line = 0; line < kCellLines; ++line) {
            out += "|";
            for (int col = 0; col < 4; ++col) {
                const int r = kLayout[row][col];
                if (r >= 0) {
                    const auto &text = cells[r];
                    out += Pad(line < static_cast<int>(text.size()) ? text[line] : "", kCellColumns) + "|";
                } else if (col == 1) {
                    const int m = (row - 1) * (kCellLines + 1) + line;
                    out += Pad(m < static_cast<int>(middle.size()) ? middle[m] : "", middleColumns) + "|";
                }
            }
            out += "\n";
        }
    }
    out += rule + "\n";
    std::fputs(out.c_str(), stdout);
}

// ---- Commands --------------------------------------------------------------

int RunChart(const std::string &birthText, const std::string &sexText, const std::string &name, bool json,
             const CastRequest &request)
{
    const double birth = ParseBirth(birthText);
    bool male;
    if (sexText == "M" || sexText == "m")
        male = true;
    else if (sexText == "F" || sexText == "f")
        male = false;
    else
        Fail("sex '" + sexText + "' is unknown: give M or F");

    std::string gbkName;
    if (!Convert("GBK", "UTF-8", name, &gbkName))
        Fail("the name cannot be written in GBK");
    if (gbkName.size() >= STAR_HEADER_LINE_SIZE)
        Fail("the name is longer than " + std::to_string(STAR_HEADER_LINE_SIZE - 1) + " bytes of GBK");
    if (gbkName.find('\0') != std::string::npos)
        Fail("the name contains a NUL character");

    const CastTime cast = ComputeCastTime(birth, request);
    Chart chart;
    std::memcpy(chart.header, gbkName.data(), gbkName.size());
    if (Dll_PanEx(cast.instant, male ? 1 : 0, &request.options, chart.palaces, chart.header, chart.pillars,
                  chart.luck)
        != 1)
        Fail("the engine refused the options");
    StarHoroscope horoscope{};
    horoscope.version = STAR_HOROSCOPE_VERSION;
    if (!request.at.empty()) {
        const star::CivilDate at = ParseDate(request.at, 2051);
        if (Dll_Horoscope(cast.instant, male ? 1 : 0, &request.options,
                          star::DayCount(at.year, at.month, at.day), &horoscope)
            != 1)
            Fail("--at " + request.at + " is not between the birth and 2051-12-31");
    }
    if (json) {
        PrintJson(chart, birthText, male, name, request, cast,
                  request.at.empty() ? std::string() : HoroscopeJson(horoscope, request.at));
        return 0;
    }
    if (request.trueSolarTime)
        std::printf("真太阳时 %s（夏令时 %s 分，经度 %s 分，均时差 %s 分）\n",
                    InstantText(cast.instant).c_str(), Minutes(cast.summerMinutes).c_str(),
                    Minutes(cast.parts.longitudeMinutes).c_str(),
                    Minutes(cast.parts.equationMinutes).c_str());
    PrintBoard(chart);
    if (!request.at.empty())
        PrintHoroscope(horoscope, request.at);
    return 0;
}

int RunLunar(const std::vector<std::string> &values, bool leap)
{
    int year, month, day;
    if (values.size() != 3 || !ParseInt(values[0], &year) || !ParseInt(values[1], &month)
        || !ParseInt(values[2], &day))
        Fail("--lunar takes three numbers: YEAR MONTH DAY");
    CheckYear(year);
    if (month < 1 || month > 12)
        Fail("lunar month " + std::to_string(month) + " is not 1..12");
    if (day < 1 || day > 30)
        Fail("lunar day " + std::to_string(day) + " is not 1..30");
    double date = 0;
    if (Dll_LunarToSolar(year, leap ? -month : month, day, &date) != 1)
        Fail("there is no lunar date " + std::to_string(year) + (leap ? " leap " : " ")
             + std::to_string(month) + " " + std::to_string(day));
    std::printf("%s\n", DateText(static_cast<int>(date)).c_str());
    return 0;
}

int RunSolar(const std::string &text)
{
    const star::CivilDate date = ParseDate(text);
    LunarDate lunar{};
    Dll_SolarToLunar(star::DayCount(date.year, date.month, date.day), &lunar);
    static const char *const kMonths[13] = {"",   "正", "二", "三", "四", "五", "六",
                                            "七", "八", "九", "十", "冬", "腊"};
    static const char *const kTens[3] = {"初", "十", "廿"};
    static const char *const kUnits[10] = {"十", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    const int m = lunar.month < 0 ? -lunar.month : lunar.month, d = lunar.day;
    if (m < 1 || m > 12 || d < 1 || d > 30)
        Fail("no lunar date for " + text);
    // 初十, 二十 and 三十 close their decade; other days are tens then units.
    const std::string dayName = d == 20   ? "二十"
                                : d == 30 ? "三十"
                                          : std::string(kTens[(d - 1) / 10]) + kUnits[d % 10];
    std::printf("%d %d %d %s%s月%s\n", lunar.year, lunar.month, lunar.day, lunar.month < 0 ? "闰" : "",
                kMonths[m], dayName.c_str());
    return 0;
}

int Run(int argc, char **argv)
{
    std::string birth, sex, name, solar;
    std::vector<std::string> lunar;
    bool json = false, leap = false, haveBirth = false, haveSex = false, haveLunar = false, haveSolar = false;
    CastRequest request;
    bool haveLongitude = false, havePlace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--birth")
            birth = value(), haveBirth = true;
        else if (arg == "--sex")
            sex = value(), haveSex = true;
        else if (arg == "--name")
            name = value();
        else if (arg == "--json")
            json = true;
        else if (arg == "--leap")
            leap = true;
        else if (arg == "--solar")
            solar = value(), haveSolar = true;
        else if (arg == "--lunar") {
            haveLunar = true;
            for (int k = 0; k < 3; ++k)
                lunar.push_back(value());
        } else if (arg == "--at") {
            request.at = value();
        } else if (arg == "--true-solar-time") {
            request.longitude = ParseLongitude(value());
            haveLongitude = true;
        } else if (arg == "--place") {
            request.place = value();
            const JingWei::PlaceRecord &place = FindPlace(request.place);
            request.longitude = place.Longitude;
            // 台湾 kept summer times of its own.
            if (std::strcmp(place.Province, "台湾") == 0)
                request.zone = "Asia/Taipei";
            havePlace = true;
        } else if (arg == "--zi-hour") {
            request.options.ziHour = RuleCode(arg, value(), kZiHourRules);
            request.conventionsGiven = true;
        } else if (arg == "--leap-month") {
            request.options.leapMonth = RuleCode(arg, value(), kLeapMonthRules);
            request.conventionsGiven = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            Fail("unknown argument '" + arg + "'");
        }
    }
    if (haveBirth + haveLunar + haveSolar != 1)
        Fail("give one of --birth, --lunar or --solar");
    if (haveBirth) {
        if (!haveSex)
            Fail("--birth needs --sex M or F");
        if (leap)
            Fail("--leap goes with --lunar");
        if (haveLongitude && havePlace)
            Fail("give one of --true-solar-time or --place");
        request.trueSolarTime = haveLongitude || havePlace;
        return RunChart(birth, sex, name, json, request);
    }
    if (haveSex || json || !name.empty() || haveLongitude || havePlace || request.conventionsGiven
        || !request.at.empty())
        Fail("--sex, --name, --json and the casting options go with --birth");
    if (haveLunar)
        return RunLunar(lunar, leap);
    if (leap)
        Fail("--leap goes with --lunar");
    return RunSolar(solar);
}

}  // namespace

int main(int argc, char **argv)
{
    try {
        return Run(argc, argv);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "starchart: %s\n%s", failure.message.c_str(), kUsage);
        return 2;
    }
}
