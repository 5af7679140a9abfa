// starchart: the chart of one birth, the twelve charts of a birth whose hour
// is unknown, or a date conversion, on the command line.
//
//   starchart --birth "YYYY-MM-DD HH:MM" --sex M|F [--name NAME] [--json]
//             [--zone ZONE] [--true-solar-time LONGITUDE | --place 省/城市]
//             [--zi-hour next-day|same-day] [--leap-month next|split|own]
//             [--transformations NAME | --transformations-table TABLE]
//             [--at YYYY-MM-DD] [--text [--markdown]]
//   starchart --birth YYYY-MM-DD --hour-unknown --sex M|F ...
//   starchart --lunar Y M D [--leap]     lunar date -> Gregorian date
//   starchart --solar YYYY-MM-DD         Gregorian date -> lunar date
//
// The chart comes from Dll_PanEx (Dll_Pan's chart at the default options),
// every star of its palaces from Dll_PalaceRows, the flights of the palaces'
// stems from Dll_Flights; --text writes it with ChartText.h;
// its GBK texts are shown as UTF-8. The clock time is read in its zone by
// the system's time-zone database (CliCast.h); true solar time turns the
// birth's instant by the longitude and the equation of time
// (Dll_TrueSolarTime).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ChartText.h"
#include "CivilDate.h"
#include "CliArguments.h"
#include "CliBoard.h"
#include "CliCast.h"
#include "CliJson.h"
#include "CliText.h"
#include "star.h"

namespace starchart {

namespace {

constexpr const char *kHourNames[12] = {"子", "丑", "寅", "卯", "辰", "巳",
                                        "午", "未", "申", "酉", "戌", "亥"};

bool ParseSex(const std::string &text)
{
    if (text == "M" || text == "m")
        return true;
    if (text == "F" || text == "f")
        return false;
    Fail("sex '" + text + "' is unknown: give M or F");
}

// The name as the GBK text of header line 0.
std::string GbkName(const std::string &name)
{
    std::string gbk;
    if (!Convert("GBK", "UTF-8", name, &gbk))
        Fail("the name cannot be written in GBK");
    if (gbk.size() >= STAR_HEADER_LINE_SIZE)
        Fail("the name is longer than " + std::to_string(STAR_HEADER_LINE_SIZE - 1) + " bytes of GBK");
    if (gbk.find('\0') != std::string::npos)
        Fail("the name contains a NUL character");
    return gbk;
}

// One chart cast at `time`, with the overlays of --at.
struct CastChart {
    Chart chart;
    StarHoroscope horoscope{};
    std::string horoscopeJson;  // empty without --at

    CastChart(const CastTime &time, bool male, const std::string &gbkName, const CastRequest &request)
    {
        std::memcpy(chart.header, gbkName.data(), gbkName.size());
        const StarOptions options = time.Options(request);
        if (Dll_PanEx(time.cast, male ? 1 : 0, &options, chart.palaces, chart.header, chart.pillars,
                      chart.luck)
            != 1)
            Fail("the engine refused the options");
        chart.flights.version = STAR_FLIGHTS_VERSION;
        if (Dll_PalaceRows(time.cast, male ? 1 : 0, &options, chart.rows) != 1
            || Dll_Flights(time.cast, male ? 1 : 0, &options, &chart.flights) != 1)
            Fail("the engine refused the options");
        if (request.at.empty())
            return;
        const star::CivilDate at = ParseDate(request.at, 2051);
        horoscope.version = STAR_HOROSCOPE_VERSION;
        if (Dll_Horoscope(time.cast, male ? 1 : 0, &options, star::DayCount(at.year, at.month, at.day),
                          &horoscope)
            != 1)
            Fail("--at " + request.at + " is not between the birth and 2051-12-31");
        horoscopeJson = HoroscopeJson(horoscope, request.at);
    }
};

// The lines telling how the chart was cast: its clock and correction, and
// the solar terms by the instant.
std::vector<std::string> CastLines(const CastRequest &request, const CastTime &time)
{
    if (!time.zoned)
        return {};
    const std::string clock = request.zone + " UTC" + UtcOffsetText(time.clock.offsetMinutes)
                              + "，协调世界时 " + InstantText(time.clock.utc);
    std::vector<std::string> lines;
    if (request.trueSolarTime)
        lines.push_back("真太阳时 " + InstantText(time.cast) + "（钟表 " + clock + "；经度 "
                        + Minutes(time.parts.longitudeMinutes + 480.0) + " 分，均时差 "
                        + Minutes(time.parts.equationMinutes) + " 分）");
    else
        lines.push_back("钟表时间 " + InstantText(time.cast) + "（" + clock + "）");
    if (time.termsByInstant)
        lines.push_back("节气按出生时刻（协调世界时）比较");
    return lines;
}

// The chart as text (ChartText.h).
void PrintText(const CastChart &cast, const Command &command, const std::string &birth, const CastTime &time)
{
    chart_text::ChartTextInput input;
    input.palaces = cast.chart.palaces;
    input.header = cast.chart.header;
    input.pillars = cast.chart.pillars;
    input.luck = cast.chart.luck;
    input.rows = cast.chart.rows;
    if (!command.request.at.empty()) {
        input.horoscope = &cast.horoscope;
        input.date = command.request.at;
    }
    input.birth = birth;
    input.options = time.Options(command.request);
    input.cast = time.cast;
    input.castLines = CastLines(command.request, time);
    const auto toUtf8 = [](std::string_view gbk) { return Utf8(gbk.data(), static_cast<int>(gbk.size())); };
    std::fputs(chart_text::ChartText(input, command.markdown, toUtf8).c_str(), stdout);
}

void PrintChart(const CastChart &cast, const CastRequest &request, const CastTime &time)
{
    for (const std::string &line : CastLines(request, time))
        std::printf("%s\n", line.c_str());
    PrintBoard(cast.chart, time.cast, time.Options(request));
    if (!request.at.empty())
        PrintHoroscope(cast.horoscope, request.at);
}

int RunChart(const Command &command)
{
    const double civil = ParseBirth(command.birth);
    const bool male = ParseSex(command.sex);
    const std::string gbkName = GbkName(command.name);
    const CastTime time = ComputeCastTime(civil, command.request);
    const CastChart cast(time, male, gbkName, command.request);
    if (command.json) {
        const ChartFacts facts{command.birth, "", male, command.name};
        std::fputs(ChartJson(cast.chart, facts, command.request, time, cast.horoscopeJson).c_str(), stdout);
        return 0;
    }
    if (command.text) {
        PrintText(cast, command, command.birth, time);
        return 0;
    }
    PrintChart(cast, command.request, time);
    return 0;
}

// The twelve charts of a birth whose hour is unknown, 子 to 亥, each cast at
// the even hour of its 时辰 on the birth's date: 子 00:00, 丑 02:00, ...,
// 亥 22:00 (apparent solar time under true solar time).
int RunHourUnknown(const Command &command)
{
    if (command.birth.size() != 10)
        Fail("--hour-unknown takes the date alone: --birth YYYY-MM-DD");
    const star::CivilDate date = ParseDate(command.birth);
    const int day = star::DayCount(date.year, date.month, date.day);
    const bool male = ParseSex(command.sex);
    const std::string gbkName = GbkName(command.name);
    std::string json;
    for (int h = 0; h < 12; ++h) {
        const CastTime time = CastTimeAt(day + h / 12.0, command.request);
        const CastChart cast(time, male, gbkName, command.request);
        const std::string birth = InstantText(day + h / 12.0).substr(0, 16);
        if (command.json) {
            const ChartFacts facts{birth, kHourNames[h], male, command.name};
            std::string object = ChartJson(cast.chart, facts, command.request, time, cast.horoscopeJson);
            object.pop_back();  // its line break: the array's separator follows
            json += (h == 0 ? "[\n" : ",\n") + object;
            continue;
        }
        std::printf("时辰不详：按%s时排盘（%s）\n", kHourNames[h], birth.substr(11).c_str());
        if (command.text)
            PrintText(cast, command, birth, time);
        else
            PrintChart(cast, command.request, time);
    }
    if (command.json)
        std::fputs((json + "\n]\n").c_str(), stdout);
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
    const Command command = ParseCommand(argc, argv);
    switch (command.kind) {
    case Command::kHelp: std::fputs(kUsage, stdout); return 0;
    case Command::kChart: return command.hourUnknown ? RunHourUnknown(command) : RunChart(command);
    case Command::kLunar: return RunLunar(command.lunar, command.leap);
    case Command::kSolar: return RunSolar(command.solar);
    }
    return 0;
}

}  // namespace

}  // namespace starchart

int main(int argc, char **argv)
{
    try {
        return starchart::Run(argc, argv);
    } catch (const starchart::Failure &failure) {
        std::fprintf(stderr, "starchart: %s\n%s", failure.message.c_str(), starchart::kUsage);
        return 2;
    }
}
