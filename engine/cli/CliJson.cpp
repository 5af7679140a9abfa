#include "CliJson.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "CliArguments.h"

namespace starchart {

namespace {

// How the chart was cast: the zone its clock was read in, the birth's
// instant, the cast time and the minutes from clock time to cast time.
std::string CastJson(const CastRequest &request, const CastTime &time)
{
    std::string out;
    out += "  \"zone\": " + JsonString(request.zone) + ",\n";
    out += "  \"utc_time\": " + JsonString(InstantText(time.clock.utc)) + ",\n";
    out += "  \"cast_time\": " + JsonString(InstantText(time.cast)) + ",\n";
    std::string parts = "\"clock_offset\": " + Minutes(time.clock.offsetMinutes);
    if (request.trueSolarTime) {
        out += "  \"longitude\": " + Minutes(request.longitude) + ",\n";
        if (!request.place.empty())
            out += "  \"place\": " + JsonString(request.place) + ",\n";
        // The engine counts the longitude from 120°E; from Greenwich it is 480 minutes more.
        parts += ", \"longitude\": " + Minutes(time.parts.longitudeMinutes + 480.0)
                 + ", \"equation_of_time\": " + Minutes(time.parts.equationMinutes);
    }
    out += "  \"correction_minutes\": {" + parts + ", \"total\": " + Minutes(time.TotalMinutes()) + "},\n";
    out += std::string("  \"terms_by\": \"") + (time.termsByInstant ? "instant" : "cast_time") + "\",\n";
    return out;
}

// A JSON array of `count` texts on one line, text(i) the i-th.
template <typename Text>
std::string JsonTexts(int count, Text text)
{
    std::string out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? ", " : "") + JsonString(text(i));
    return out + "]";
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
    out += ", \"palaces\": " + JsonTexts(12, [&](int p) { return ItemText(layer.palaceNames[p]); });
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
            const std::vector<std::string> &names = palaces[p];
            out +=
                (p ? ", " : "") + JsonTexts(static_cast<int>(names.size()), [&](int i) { return names[i]; });
        }
        out += "]";
    }
    return out + "}";
}

// Every star of a palace row, in the order of the row: {"name",
// "brightness", "transformation"}, empty texts where there is none.
std::string PalaceStarsJson(const StarPalaceRow &row)
{
    std::string out = "[";
    for (int i = 0; i < row.count; ++i) {
        char gbk[8] = {};
        const std::string brightness =
            row.brightness[i] != 0 && Dll_BrightnessName(row.brightness[i], gbk) ? Utf8(gbk, sizeof gbk) : "";
        out += std::string(i ? ", " : "") + "{\"name\": " + JsonString(ItemText(row.star[i]))
               + ", \"brightness\": " + JsonString(brightness)
               + ", \"transformation\": " + JsonString(ItemText(row.transformation[i])) + "}";
    }
    return out + "]";
}

}  // namespace

std::string UtcOffsetText(double minutes)
{
    const long seconds = std::lround(minutes * 60.0), magnitude = seconds < 0 ? -seconds : seconds;
    char text[32];
    if (magnitude % 60 == 0)
        std::snprintf(text, sizeof text, "%c%02ld:%02ld", seconds < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%c%02ld:%02ld:%02ld", seconds < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60, magnitude % 60);
    return text;
}

std::string ChartJson(const Chart &chart, const ChartFacts &facts, const CastRequest &request,
                      const CastTime &time, const std::string &horoscope)
{
    static const char *const kBranches[12] = {"子", "丑", "寅", "卯", "辰", "巳",
                                              "午", "未", "申", "酉", "戌", "亥"};
    std::string out = "{\n";
    out += "  \"birth\": " + JsonString(facts.birth) + ",\n";
    if (!facts.hour.empty())
        out += "  \"hour\": " + JsonString(facts.hour) + ",\n";
    out += std::string("  \"sex\": \"") + (facts.male ? "M" : "F") + "\",\n";
    out += "  \"name\": " + JsonString(facts.name) + ",\n";
    if (request.conventionsGiven || time.zoned) {
        out += std::string("  \"zi_hour\": \"") + kZiHourRules[request.options.ziHour] + "\",\n";
        out += std::string("  \"leap_month\": \"") + kLeapMonthRules[request.options.leapMonth] + "\",\n";
    }
    if (time.zoned)
        out += CastJson(request, time);
    out += TransformationsJson(chart, request.transformations);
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
        out += "],\n      \"stars\": " + PalaceStarsJson(chart.rows[r]);
        if (chart.rows[r].body)
            out += ", \"body\": true";
        out += "}";
        out += r + 1 < STAR_PALACE_COUNT ? ",\n" : "\n";
    }
    out += "  ],\n  \"header\": " + JsonTexts(STAR_HEADER_LINES, [&](int l) { return chart.Header(l); });
    out += ",\n  \"pillars\": [\n";
    for (int i = 0; i < STAR_PILLAR_ROWS; ++i) {
        out += "    " + JsonTexts(STAR_PILLAR_COLUMNS, [&](int j) { return chart.Pillar(i, j); });
        out += i + 1 < STAR_PILLAR_ROWS ? ",\n" : "\n";
    }
    out += "  ],\n  \"luck\": " + JsonTexts(STAR_LUCK_CELLS, [&](int c) { return chart.Luck(c); });
    if (!horoscope.empty())
        out += ",\n  \"horoscope\": " + horoscope;
    return out + "\n}\n";
}

std::string TransformationsJson(const Chart &chart, const std::string &table)
{
    constexpr int32_t kHuaLu = 64;  // item codes 64..67: 禄 权 科 忌
    static const char *const kMarks[4] = {"禄", "权", "科", "忌"};
    // One flight: {"kind", "star", "branch"}.
    auto flight = [](int k, int32_t star, int32_t palace) {
        return std::string("{\"kind\": \"") + kMarks[k] + "\", \"star\": " + JsonString(ItemText(star))
               + ", \"branch\": " + JsonString(palace ? ItemText(palace + 10) : "") + "}";
    };
    std::string natal;
    for (int k = 0; k < 4; ++k)
        for (int p = 0; p < STAR_PALACE_COUNT; ++p)
            for (int i = 0; i < chart.rows[p].count; ++i)
                if (chart.rows[p].transformation[i] == kHuaLu + k)
                    natal += (natal.empty() ? "" : ", ") + flight(k, chart.rows[p].star[i], p + 1);
    std::string out =
        "  \"transformations\": {\"table\": " + JsonString(table) + ", \"natal\": [" + natal + "]},\n";
    out += "  \"flights\": [\n";
    for (int p = 0; p < STAR_PALACE_COUNT; ++p) {
        const StarPalaceFlights &f = chart.flights.palace[p];
        out += "    {\"branch\": " + JsonString(ItemText(p + 11))
               + ", \"stem\": " + JsonString(ItemText(f.stem)) + ", \"to\": [";
        for (int k = 0; k < 4; ++k)
            out += (k ? ", " : "") + flight(k, f.star[k], f.toPalace[k]);
        out += p + 1 < STAR_PALACE_COUNT ? "]},\n" : "]}\n";
    }
    return out + "  ],\n";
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

}  // namespace starchart
