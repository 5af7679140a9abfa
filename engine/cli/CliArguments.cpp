#include "CliArguments.h"

#include <cmath>
#include <cstdlib>

#include "CliBirthplace.h"
#include "CliText.h"

namespace starchart {

const char kUsage[] =
    "usage: starchart --birth \"YYYY-MM-DD HH:MM\" --sex M|F [--name NAME] [--json]\n"
    "                 [--zone ZONE] [--true-solar-time LONGITUDE | --place PLACE]\n"
    "                 [--zi-hour next-day|same-day] [--leap-month next|split|own]\n"
    "                 [--at YYYY-MM-DD]   overlays of that date (to 2051-12-31)\n"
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
        command.kind = Command::kChart;
        return command;
    }
    if (haveSex || command.json || !command.name.empty() || haveLongitude || havePlace || request.zoneGiven
        || request.conventionsGiven || !request.at.empty() || command.hourUnknown)
        Fail("--sex, --name, --json and the casting options go with --birth");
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
