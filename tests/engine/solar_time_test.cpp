// True solar time: the equation of time of the engine (Meeus) against a second,
// independent method (the Sun's apparent right ascension and Greenwich
// apparent sidereal time of the ERFA library, IAU 2006/2000A), against Meeus's
// own worked example, and the parts of the turn from standard time.
#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "CivilDate.h"
#include "SolarTime.h"
#include "star.h"

namespace star {
namespace {

constexpr double kSecondsPerMinute = 60.0;

// The equation of time in minutes at a UT Julian Day, from ERFA: apparent
// solar time at Greenwich (GAST - apparent RA of the Sun + 12 h) less mean
// solar time (UT). TT is taken as UT + 64 s; a minute of error in Delta T
// moves the result by less than 0.03 s.
double ErfaEquationOfTimeMinutes(double julianDayUt)
{
    const double uta = 2400000.5, utb = julianDayUt - 2400000.5;
    const double tta = uta, ttb = utb + 64.0 / ERFA_DAYSEC;
    double pvh[2][3], pvb[2][3];
    eraEpv00(tta, ttb, pvh, pvb);
    double sun[3], direction[3], distance = 0;
    for (int i = 0; i < 3; ++i)
        sun[i] = -pvh[0][i];
    eraPn(sun, &distance, direction);
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = pvb[1][i] * ERFA_AULT / ERFA_DAYSEC;  // Earth's velocity in units of c
    const double bm1 = std::sqrt(1.0 - eraPdp(v, v));
    double apparent[3], ofDate[3], rbpn[3][3];
    eraAb(direction, v, distance, bm1, apparent);
    eraPnm06a(tta, ttb, rbpn);
    eraRxp(rbpn, apparent, ofDate);
    const double alpha = std::atan2(ofDate[1], ofDate[0]);
    const double gast = eraGst06a(uta, utb, tta, ttb);
    const double meanSolar = 2 * ERFA_DPI * (julianDayUt - 0.5 - std::floor(julianDayUt - 0.5));
    const double e = eraAnpm(gast - alpha + ERFA_DPI - meanSolar);
    return e / (2 * ERFA_DPI) * 1440.0;
}

// Meeus, Astronomical Algorithms, example 28.a: 1992 October 13.0 TD,
// E = +13m42.6s (with the full VSOP87 right ascension; the low-accuracy one
// of ch. 25 that the engine uses differs from it by 0.7 s of time there).
TEST(EquationOfTime, MeeusWorkedExample)
{
    const double e = EquationOfTimeMinutes(2448908.5) * kSecondsPerMinute;
    EXPECT_NEAR(e, 13 * 60 + 42.6, 1.5);
}

// Every week and a few hours over 1900-2100 the engine agrees with ERFA to
// within 3 seconds (measured every 2.13 days: max 2.44 s, mean 0.58 s).
TEST(EquationOfTime, AgreesWithASecondMethodOver1900To2100)
{
    const double first = DayCount(1900, 1, 1) + kJulianDayOfDayCountZero;
    const double last = DayCount(2100, 12, 31) + kJulianDayOfDayCountZero;
    double worst = 0, sum = 0, worstDay = 0;
    int n = 0;
    for (double jd = first; jd <= last; jd += 7.13) {
        const double d =
            std::fabs(EquationOfTimeMinutes(jd) - ErfaEquationOfTimeMinutes(jd)) * kSecondsPerMinute;
        sum += d;
        ++n;
        if (d > worst) {
            worst = d;
            worstDay = jd;
        }
    }
    std::printf("equation of time against ERFA: max %.2f s (JD %.2f), mean %.2f s over %d days\n", worst,
                worstDay, sum / n, n);
    EXPECT_LT(worst, 3.0);
}

// The year's turning points as published: about -14m13s around 11-12
// February and +16m25s to +16m33s around 3-4 November (both methods).
TEST(EquationOfTime, PublishedExtremes)
{
    const double feb = EquationOfTimeMinutes(DayCount(2021, 2, 11) + 0.5 + kJulianDayOfDayCountZero);
    const double nov = EquationOfTimeMinutes(DayCount(2021, 11, 3) + 0.5 + kJulianDayOfDayCountZero);
    EXPECT_NEAR(feb * kSecondsPerMinute, -(14 * 60 + 13), 10);
    EXPECT_NEAR(nov * kSecondsPerMinute, 16 * 60 + 29, 10);
}

// The turn from standard time: 4 minutes a degree from 120°E, then the
// equation of time at that instant; seconds are kept.
TEST(TrueSolarTime, PartsOfTheTurn)
{
    struct Case {
        const char *place;
        double longitude;
        double longitudeMinutes;
    } const cases[] = {
        {"Shanghai 121.47", 121.47, 5.88},
        {"Beijing 116.41", 116.41, -14.36},
        {"Urumqi 87.62", 87.62, -129.52},
        {"120E", 120.0, 0.0},
        {"180E", 180.0, 240.0},
        {"180W", -180.0, -1200.0},
    };
    const double standard = DayCount(1990, 1, 27) + 12.0 / 24;
    for (const Case &c : cases) {
        StarSolarTime t{};
        ASSERT_EQ(Dll_TrueSolarTime(standard, c.longitude, &t), 1) << c.place;
        EXPECT_NEAR(t.longitudeMinutes, c.longitudeMinutes, 1e-9) << c.place;
        // 1990-01-27 04:00 UT: E about -12m40s (ERFA).
        EXPECT_NEAR(t.equationMinutes,
                    ErfaEquationOfTimeMinutes(DayCount(1990, 1, 27) + 4.0 / 24 + kJulianDayOfDayCountZero),
                    3.0 / kSecondsPerMinute)
            << c.place;
        EXPECT_NEAR((t.apparent - standard) * 1440.0, c.longitudeMinutes + t.equationMinutes, 1e-6)
            << c.place;
    }
}

TEST(TrueSolarTime, BadArgumentsAreRefusedAndWriteNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double noon = DayCount(1990, 1, 27) + 0.5;
    const struct {
        double time, longitude;
    } cases[] = {
        {noon, nan},
        {noon, inf},
        {noon, 400.0},
        {noon, -180.5},
        {noon, 180.0001},
        {nan, 120.0},
        {-inf, 120.0},
        {inf, 120.0},
        {DayCount(1899, 12, 31), 120.0},
        {DayCount(2101, 1, 1), 120.0},
    };
    for (const auto &c : cases) {
        StarSolarTime t{1, 2, 3};
        EXPECT_EQ(Dll_TrueSolarTime(c.time, c.longitude, &t), 0) << c.time << " " << c.longitude;
        EXPECT_EQ(t.apparent, 1);
        EXPECT_EQ(t.longitudeMinutes, 2);
        EXPECT_EQ(t.equationMinutes, 3);
    }
    EXPECT_EQ(Dll_TrueSolarTime(noon, 120.0, nullptr), 0);
}

}  // namespace
}  // namespace star
