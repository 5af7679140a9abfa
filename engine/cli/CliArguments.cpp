#include "CliArguments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CliBirthplace.h"
#include "CliChart.h"
#include "CliText.h"

namespace starchart {

const char kUsage[] =
    "usage: starchart --birth \"YYYY-MM-DD HH:MM\" --sex M|F [--name NAME] [--json]\n"
    "                 [--zone ZONE] [--true-solar-time LONGITUDE | --place PLACE]\n"
    "                 [--zi-hour next-day|same-day] [--leap-month next|split|own]\n"
    "                 [--at YYYY-MM-DD]   overlays of that date (to 2051-12-31)\n"
    "                 [--transformations system|quanshu|quanji|zhongzhou|beipai|ziyun]\n"
    "                 [--transformations-table \"甲:廉破武阳,乙:机梁紫阴,...,癸:破巨阴贪\"]\n"
    "                 [--text [--markdown]]   the chart as text for notes or a message\n"
    "       starchart --birth YYYY-MM-DD --hour-unknown ...   the twelve charts of the day\n"
    "       starchart --lunar YEAR MONTH DAY [--leap]\n"
    "       starchart --solar YYYY-MM-DD\n"
    "ZONE is an IANA time zone (America/New_York) the clock time is read in.\n"
    "PLACE is 省/城市 of China (广东/广州), or a city abroad by name or after its\n"
    "country (纽约, New York, 美国/纽约), with its zone.\n"
    "Years 1902 to 2050. Texts are read and written as UTF-8.\n";

static_assert(STAR_ZI_HOUR_NEXT_DAY == 0 && STAR_ZI_HOUR_SAME_DAY == 1);
static_assert(STAR_LEAP_MONTH_NEXT == 0 && STAR_LEAP_MONTH_SPLIT == 1 && STAR_LEAP_MONTH_OWN == 2);

namespace {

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

// The preset of a name given to --transformations.
int32_t PresetOf(const std::string &name)
{
    std::string known;
    for (int32_t p = 0; p < STAR_PRESET_COUNT; ++p) {
        StarTransformationPreset preset{};
        Dll_TransformationPreset(p, &preset);
        if (name == preset.key)
            return p;
        known += (p == 0 ? "" : p + 1 == STAR_PRESET_COUNT ? " or " : ", ") + std::string(preset.key);
    }
    Fail("--transformations '" + name + "' is unknown: give " + known);
}

// The star of a one-character short name as the schools write a stem's
// four ("廉破武阳"): 紫 天机 ... and 昌 曲 左 右 (弼) for the four that also
// take a transformation; 0 for another character.
int32_t StarOfShortName(const std::string &shortName)
{
    static const char *const kShort[][2] = {
        {"紫", "紫微"}, {"机", "天机"}, {"阳", "太阳"}, {"武", "武曲"}, {"同", "天同"},
        {"廉", "廉贞"}, {"府", "天府"}, {"阴", "太阴"}, {"贪", "贪狼"}, {"巨", "巨门"},
        {"相", "天相"}, {"梁", "天梁"}, {"杀", "七杀"}, {"破", "破军"}, {"昌", "文昌"},
        {"曲", "文曲"}, {"左", "左辅"}, {"右", "右弼"}, {"弼", "右弼"},
    };
    for (const auto &entry : kShort) {
        if (shortName != entry[0])
            continue;
        for (int32_t code = 1; code < 194; ++code)
            if (ItemText(code) == entry[1])
                return code;
    }
    return 0;
}

// "甲:廉破武阳,乙:机梁紫阴,...": all ten stems, each with four stars (禄 权
// 科 忌), into the options' table.
void ParseTable(const std::string &text, StarOptions *options)
{
    const std::string usage = "--transformations-table takes all ten stems, each as 甲:廉破武阳 (禄权科忌), "
                              "joined by commas";
    static const char *const kStems[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    bool seen[10] = {};
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::string item = text.substr(from, comma - from);
        from = comma + 1;
        // A stem (three bytes of UTF-8), ':' and four stars of three bytes each.
        if (item.size() != 3 + 1 + 12 || item[3] != ':')
            Fail(usage + ": '" + item + "' is not of that form");
        int stem = 0;
        while (stem < 10 && item.compare(0, 3, kStems[stem]) != 0)
            ++stem;
        if (stem == 10)
            Fail(usage + ": '" + item.substr(0, 3) + "' is not a stem");
        if (seen[stem])
            Fail(usage + ": " + kStems[stem] + " is given twice");
        seen[stem] = true;
        for (int k = 0; k < 4; ++k) {
            const std::string shortName = item.substr(4 + 3 * k, 3);
            const int32_t star = StarOfShortName(shortName);
            if (star == 0)
                Fail(usage + ": '" + shortName + "' (" + kStems[stem]
                     + ") is not a star that takes a transformation");
            options->transformationTable[stem][k] = star;
        }
    }
    for (int s = 0; s < 10; ++s)
        if (!seen[s])
            Fail(usage + ": " + kStems[s] + " is missing");
    const int32_t fault = Dll_TransformationTableFault(options->transformationTable);
    if (fault != 0)
        Fail(usage + ": " + kStems[fault - 1] + " names a star twice");
    options->transformations = STAR_TRANSFORMATIONS_TABLE;
}

}  // namespace

void CheckYear(int year, int lastYear)
{
    if (year < kFirstYear || year > lastYear)
        Fail("year " + std::to_string(year) + " is outside 1902-" + std::to_string(lastYear));
}

star::CivilDate ParseDate(std::string_view text, int lastYear)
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

Command ParseCommand(int argc, char **argv)
{
    Command command;
    CastRequest &request = command.request;
    bool haveBirth = false, haveSex = false, haveLunar = false, haveSolar = false;
    bool haveLongitude = false, havePlace = false;
    int transformationsGiven = 0;
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option once: a second --birth would silently replace the first.
        // (The school's options say so for themselves, below.)
        if (arg.rfind("--transformations", 0) != 0
            && std::find(given.begin(), given.end(), arg) != given.end())
            Fail(arg + " is given twice");
        given.push_back(arg);
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--birth")
            command.birth = value(), haveBirth = true;
        else if (arg == "--sex")
            command.sex = value(), haveSex = true;
        else if (arg == "--name")
            command.name = value();
        else if (arg == "--json")
            command.json = true;
        else if (arg == "--text")
            command.text = true;
        else if (arg == "--markdown")
            command.markdown = true;
        else if (arg == "--hour-unknown")
            command.hourUnknown = true;
        else if (arg == "--leap")
            command.leap = true;
        else if (arg == "--solar")
            command.solar = value(), haveSolar = true;
        else if (arg == "--lunar") {
            haveLunar = true;
            for (int k = 0; k < 3; ++k)
                command.lunar.push_back(value());
        } else if (arg == "--at") {
            request.at = value();
            if (request.at.empty())
                Fail("--at needs a date YYYY-MM-DD");
        } else if (arg == "--true-solar-time") {
            request.longitude = ParseLongitude(value());
            haveLongitude = true;
        } else if (arg == "--zone") {
            request.zone = value();
            request.zoneGiven = true;
        } else if (arg == "--place") {
            const Birthplace place = FindBirthplace(value());
            request.place = place.name;
            request.longitude = place.longitude;
            request.zone = place.zone;
            havePlace = true;
        } else if (arg == "--zi-hour") {
            request.options.ziHour = RuleCode(arg, value(), kZiHourRules);
            request.conventionsGiven = true;
        } else if (arg == "--leap-month") {
            request.options.leapMonth = RuleCode(arg, value(), kLeapMonthRules);
            request.conventionsGiven = true;
        } else if (arg == "--transformations") {
            const int32_t preset = PresetOf(value());
            StarTransformationPreset p{};
            Dll_TransformationPreset(preset, &p);
            request.transformations = p.key;
            request.options.transformations = STAR_TRANSFORMATIONS_TABLE;
            std::memcpy(request.options.transformationTable, p.table, sizeof p.table);
            ++transformationsGiven;
        } else if (arg == "--transformations-table") {
            ParseTable(value(), &request.options);
            request.transformations = "custom";
            ++transformationsGiven;
        } else if (arg == "--help" || arg == "-h") {
            command.kind = Command::kHelp;
            return command;
        } else {
            Fail("unknown argument '" + arg + "'");
        }
    }
    if (haveBirth + haveLunar + haveSolar != 1)
        Fail("give one of --birth, --lunar or --solar");
    if (haveBirth) {
        if (!haveSex)
            Fail("--birth needs --sex M or F");
        if (command.leap)
            Fail("--leap goes with --lunar");
        if (haveLongitude && havePlace)
            Fail("give one of --true-solar-time or --place");
        if (request.zoneGiven && havePlace)
            Fail("give one of --zone or --place (a place brings its zone)");
        request.trueSolarTime = haveLongitude || havePlace;
        if (transformationsGiven > 1)
            Fail("give one of --transformations or --transformations-table, once");
        if (command.text && command.json)
            Fail("give one of --text or --json");
        if (command.markdown && !command.text)
            Fail("--markdown goes with --text");
        command.kind = Command::kChart;
        return command;
    }
    if (haveSex || command.json || !command.name.empty() || haveLongitude || havePlace || request.zoneGiven
        || request.conventionsGiven || !request.at.empty() || command.hourUnknown || transformationsGiven
        || command.text || command.markdown)
        Fail("--sex, --name, --json, --text and the casting options go with --birth");
    if (haveLunar) {
        command.kind = Command::kLunar;
        return command;
    }
    if (command.leap)
        Fail("--leap goes with --lunar");
    command.kind = Command::kSolar;
    return command;
}

}  // namespace starchart
