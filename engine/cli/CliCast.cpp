#include "CliCast.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CivilDate.h"
#include "CliText.h"

namespace starchart {

namespace {

constexpr double kUnixEpochDay = 25569;  // 1970-01-01 as a day count
constexpr double kBeijingOffsetDays = 8.0 / 24;

std::string ZoneDirectory()
{
    const char *dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

// An IANA name of the time-zone database ("America/New_York"): letters,
// digits, '_', '-' and '+' in parts joined by '/', naming a compiled zone
// file ("TZif") of the system's database. Anything else would leave the C
// library on UTC without a word.
bool KnownZone(const std::string &zone)
{
    if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.back() == '/'
        || zone.find("//") != std::string::npos)
        return false;
    for (char c : zone) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '_' && c != '-' && c != '+' && c != '/')
            return false;
    }
    const std::string file = ZoneDirectory() + "/" + zone;
    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    char magic[4] = {};
    FILE *in = std::fopen(file.c_str(), "rb");
    const bool compiled = in && std::fread(magic, 1, 4, in) == 4 && std::memcmp(magic, "TZif", 4) == 0;
    if (in)
        std::fclose(in);
    return compiled;
}

// Makes `zone` the C library's zone, refusing a name it does not know.
void UseZone(const std::string &zone)
{
    if (access(ZoneDirectory().c_str(), R_OK) != 0)
        Fail("the system has no time-zone database at " + ZoneDirectory() + " (install tzdata)");
    if (!KnownZone(zone))
        Fail("未知时区 '" + zone
             + "'：请给时区数据库的 IANA 名，如 America/New_York、Europe/London、Asia/Hong_Kong");
    setenv("TZ", zone.c_str(), 1);
    tzset();
}

// The offset from UTC, in seconds, of the zone's clock at a Unix time.
long OffsetAt(long long unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    if (!localtime_r(&t, &local))
        Fail("the time-zone database cannot read this time");
    return local.tm_gmtoff;
}

// The cast time must lie where the engine casts: 1902-01-01 00:00 to
// 2051-12-31 22:59.
void CheckCastSpan(double cast)
{
    if (!(cast >= star::DayCount(1902, 1, 1) && cast < star::DayCount(2051, 12, 31) + 23.0 / 24))
        Fail("the true solar time " + InstantText(cast) + " is outside the supported span");
}

// The clock time `civil` (day count) read in `zone`. A time the clock showed
// twice (summer time ending) is read as the first, still summer time. A time
// the clock never showed (summer time beginning) is refused, or, for a time
// chosen to stand for its hour, read by the offset the clock kept before.
ClockReading ReadClock(double civil, const std::string &zone, bool skippedAsBefore)
{
    UseZone(zone);
    const long long wall = std::llround((civil - kUnixEpochDay) * 86400.0);
    // A reading is an offset the clock kept near the time whose instant shows
    // this clock time; a change of offset lies within a day of it.
    bool found = false;
    long long first = 0;
    long firstOffset = 0;
    for (int k = -2; k <= 2; ++k) {
        const long offset = OffsetAt(wall + k * 12 * 3600LL);
        const long long utc = wall - offset;
        if (OffsetAt(utc) != offset || (found && utc >= first))
            continue;
        found = true;
        first = utc;
        firstOffset = offset;
    }
    if (!found && skippedAsBefore) {
        found = true;
        firstOffset = OffsetAt(wall - 24 * 3600LL);
        first = wall - firstOffset;
    }
    if (!found)
        Fail("出生时间 " + InstantText(civil).substr(0, 16) + " 在时区 " + zone
             + " 不存在：那时钟表向前拨（如夏令时开始），跳过了这段时间");
    return ClockReading{kUnixEpochDay + first / 86400.0, firstOffset / 60.0};
}

CastTime CastAtClock(double civil, const CastRequest &request, bool skippedAsBefore)
{
    CastTime time;
    time.cast = time.clockTime = civil;
    if (!request.trueSolarTime && !request.zoneGiven)
        return time;  // Beijing clock time, as China's clocks show it
    time.zoned = true;
    time.clock = ReadClock(civil, request.zone, skippedAsBefore);
    time.beijingInstant = time.clock.utc + kBeijingOffsetDays;
    // A clock of China's zone is cast as it stands, its terms as today;
    // apparent solar time and other clocks compare the instant with them.
    time.termsByInstant = request.trueSolarTime || request.zone != kChinaZone;
    if (!request.trueSolarTime)
        return time;
    if (Dll_TrueSolarTime(time.beijingInstant, request.longitude, &time.parts) != 1)
        Fail("no true solar time for this birth and longitude");
    time.cast = time.parts.apparent;
    CheckCastSpan(time.cast);
    return time;
}

}  // namespace

StarOptions CastTime::Options(const CastRequest &request) const
{
    StarOptions options = request.options;
    if (termsByInstant) {
        options.termsBy = STAR_TERMS_BY_INSTANT;
        options.birthInstant = beijingInstant;
    }
    return options;
}

CastTime ComputeCastTime(double civil, const CastRequest &request)
{
    return CastAtClock(civil, request, false);
}

CastTime CastTimeAt(double cast, const CastRequest &request)
{
    if (!request.trueSolarTime)
        return CastAtClock(cast, request, true);
    // The Beijing standard time whose apparent solar time is `cast`: the
    // equation of time moves by under a second an hour, so that a few steps
    // of the difference settle it.
    CastTime time;
    double beijing = cast;
    for (int step = 0;; ++step) {
        if (Dll_TrueSolarTime(beijing, request.longitude, &time.parts) != 1)
            Fail("no true solar time for this birth and longitude");
        if (step == 3)
            break;
        beijing += cast - time.parts.apparent;
    }
    CheckCastSpan(cast);
    UseZone(request.zone);
    const double utc = beijing - kBeijingOffsetDays;
    const long offset = OffsetAt(std::llround((utc - kUnixEpochDay) * 86400.0));
    time.cast = cast;
    time.zoned = true;
    time.clock = ClockReading{utc, offset / 60.0};
    time.clockTime = utc + offset / 86400.0;
    time.beijingInstant = beijing;
    time.termsByInstant = true;
    return time;
}

}  // namespace starchart
