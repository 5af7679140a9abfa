#!/usr/bin/env python3
"""Checks starchart's births abroad against values worked out here by other
means: every UTC instant from Python's zoneinfo (the system's tzdata), the
apparent solar time as UTC + longitude / 15 h + the equation of time by the
NOAA solar calculator's formula (Meeus), the solar terms from a second
ephemeris, and the twelve charts of an unknown hour against twelve
single casts.

    python3 starchart_zones_test.py PATH-TO-STARCHART
"""
import json
import math
import subprocess
import sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

BIN = sys.argv[1]
UTC = timezone.utc
HOURS = "子丑寅卯辰巳午未申酉戌亥"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(*args):
    return subprocess.run([BIN, *args], capture_output=True, text=True)


def chart(*args):
    done = run(*args, "--json")
    if done.returncode != 0:
        raise SystemExit(f"FAIL: refused: {args}: {done.stderr}")
    return json.loads(done.stdout)


def utc_of(zone, clock):
    """The instant of a clock time in a zone; a time shown twice is the first."""
    local = datetime.fromisoformat(clock).replace(tzinfo=ZoneInfo(zone), fold=0)
    return local.astimezone(UTC), local.utcoffset()


def equation_of_time(utc):
    """Apparent less mean solar time, minutes (NOAA solar calculator, after Meeus)."""
    jd = utc.timestamp() / 86400 + 2440587.5
    t = (jd - 2451545.0) / 36525
    l0 = math.radians((280.46646 + t * (36000.76983 + t * 0.0003032)) % 360)
    m = math.radians(357.52911 + t * (35999.05029 - 0.0001537 * t))
    e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t)
    eps0 = 23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60) / 60
    eps = math.radians(eps0 + 0.00256 * math.cos(math.radians(125.04 - 1934.136 * t)))
    y = math.tan(eps / 2) ** 2
    eq = (y * math.sin(2 * l0) - 2 * e * math.sin(m) + 4 * e * y * math.sin(m) * math.cos(2 * l0)
          - 0.5 * y * y * math.sin(4 * l0) - 1.25 * e * e * math.sin(2 * m))
    return 4 * math.degrees(eq)


def apparent_of(utc, longitude):
    return (utc + timedelta(hours=longitude / 15, minutes=equation_of_time(utc))).replace(tzinfo=None)


def parse(text):
    return datetime.fromisoformat(text)


def text(moment):
    return moment.strftime("%Y-%m-%d %H:%M:%S")


def pillar(c, column):
    return c["pillars"][1][column] + c["pillars"][2][column]


def hour_of(moment):
    """The 时辰 of a time of day: 子 from 23:00, 丑 from 01:00, ..."""
    return HOURS[(moment.hour + 1) // 2 % 12]


# ---- Births in other zones ------------------------------------------------------

# Zone, clock time, longitude (degrees east) of the birthplace.
BIRTHS = [
    ("America/New_York", "1990-05-01 10:00", -74.006),   # EDT, UTC-4
    ("Europe/London", "1970-01-15 12:00", -0.1278),      # British Standard Time, UTC+1 all winter
    ("Asia/Hong_Kong", "1970-07-01 12:00", 114.17),      # Hong Kong summer time, UTC+9
    ("Asia/Kuala_Lumpur", "1975-06-01 12:00", 101.69),   # UTC+7:30 until 1981
    ("Australia/Sydney", "1990-01-15 12:00", 151.21),    # AEDT, UTC+11
    ("Pacific/Honolulu", "1990-07-01 12:00", -157.86),   # HST, UTC-10
    ("Pacific/Auckland", "1990-01-15 12:00", 174.76),    # NZDT, UTC+13: the day before in UTC
]

for zone, clock, longitude in BIRTHS:
    utc, offset = utc_of(zone, clock)
    offset_minutes = offset.total_seconds() / 60
    what = f"{zone} {clock}"

    # By the clock: cast at the clock time, the solar terms by the instant.
    c = chart("--birth", clock, "--sex", "M", "--zone", zone)
    check(c["zone"] == zone, f"{what}: zone {c['zone']}")
    check(c["utc_time"] == text(utc), f"{what}: utc_time {c['utc_time']}, tzdata {text(utc)}")
    check(c["cast_time"] == clock + ":00", f"{what}: cast_time {c['cast_time']}")
    check(c["correction_minutes"] == {"clock_offset": offset_minutes, "total": 0},
          f"{what}: correction {c['correction_minutes']}")
    check(c["terms_by"] == "instant", f"{what}: terms_by {c['terms_by']}")
    plain = chart("--birth", clock, "--sex", "M")
    check(c["palaces"] == plain["palaces"], f"{what}: the Zi Wei chart goes by the clock time")

    # By true solar time at the birthplace.
    c = chart("--birth", clock, "--sex", "M", "--zone", zone, "--true-solar-time", str(longitude))
    apparent = apparent_of(utc, longitude)
    cast = parse(c["cast_time"])
    check(c["utc_time"] == text(utc), f"{what}: utc_time {c['utc_time']}")
    check(abs((cast - apparent).total_seconds()) <= 60,
          f"{what}: cast_time {c['cast_time']}, apparent solar time {text(apparent)}")
    parts = c["correction_minutes"]
    check(parts["clock_offset"] == offset_minutes, f"{what}: clock_offset {parts['clock_offset']}")
    check(abs(parts["longitude"] - 4 * longitude) <= 0.006, f"{what}: longitude {parts['longitude']}")
    check(abs(parts["equation_of_time"] - equation_of_time(utc)) <= 1,
          f"{what}: equation of time {parts['equation_of_time']}")
    total = (cast - parse(clock)).total_seconds() / 60
    # cast_time is given to the second, the parts to the hundredth of a minute.
    check(abs(parts["total"] - total) <= 0.02, f"{what}: total {parts['total']}, cast - clock {total:.2f}")
    check(c["pillars"][2][3] == hour_of(cast), f"{what}: hour {c['pillars'][2][3]} at {c['cast_time']}")

# The brief's figure: New York 1990-05-01 10:00 EDT at 74.006°W is about 09:07.
c = chart("--birth", "1990-05-01 10:00", "--sex", "F", "--zone", "America/New_York",
          "--true-solar-time", "-74.006")
check(c["cast_time"].startswith("1990-05-01 09:0"), f"New York: cast_time {c['cast_time']}")

# A time shown twice (summer time ending) is the first; one never shown is refused.
c = chart("--birth", "1990-10-28 01:30", "--sex", "M", "--zone", "America/New_York")
check(c["utc_time"] == text(utc_of("America/New_York", "1990-10-28 01:30")[0]) == "1990-10-28 05:30:00",
      f"repeated hour: utc_time {c['utc_time']}")
gap = datetime(1990, 4, 1, 2, 30, tzinfo=ZoneInfo("America/New_York"))
check(gap.astimezone(UTC).astimezone(gap.tzinfo).hour != 2, "tzdata: 1990-04-01 02:30 New York never shown")
done = run("--birth", "1990-04-01 02:30", "--sex", "M", "--zone", "America/New_York")
check(done.returncode == 2 and "不存在" in done.stderr, f"skipped hour: {done.returncode} {done.stderr}")
for zone in ["Mars/Olympus", "../../etc/passwd", "/usr/share/zoneinfo/UTC", "", "America/"]:
    done = run("--birth", "1990-05-01 10:00", "--sex", "M", "--zone", zone)
    check(done.returncode == 2 and "未知时区" in done.stderr, f"zone '{zone}': {done.returncode} {done.stderr}")

# ---- The 节 as an instant -----------------------------------------------------------

# The solar terms to the minute, Beijing time (UTC+8), as the ERFA library's
# ephemeris puts them (the Earth by eraEpv00, IAU 2006/2000A precession-
# nutation, annual aberration): 立春 1984-02-04 23:18:38 and 1990-02-04
# 10:13:53; 惊蛰 1990-03-06 04:19:13, 小寒 1990-01-05 22:33:06.
LICHUN_1984 = datetime(1984, 2, 4, 15, 19, tzinfo=UTC)
LICHUN_1990 = datetime(1990, 2, 4, 2, 14, tzinfo=UTC)

# Urumqi keeps Beijing time: ten minutes after 立春 by the clock, its apparent
# solar time (87.62°E) is about 21:05, before 立春's Beijing time.
clock = (LICHUN_1984 + timedelta(minutes=10)).astimezone(ZoneInfo("Asia/Shanghai"))
c = chart("--birth", clock.strftime("%Y-%m-%d %H:%M"), "--sex", "M", "--true-solar-time", "87.62")
check(parse(c["cast_time"]) < datetime(1984, 2, 4, 23, 19), f"Urumqi: cast_time {c['cast_time']}")
check((pillar(c, 0), pillar(c, 1)) == ("甲子", "丙寅"), f"Urumqi: year and month {pillar(c, 0)} {pillar(c, 1)}")
board = run("--birth", clock.strftime("%Y-%m-%d %H:%M"), "--sex", "M", "--true-solar-time", "87.62").stdout
check("节气按出生时刻（协调世界时）比较" in board, "Urumqi: the board states the rule")

# New York, ten minutes after 1990 立春: the evening before by its clock.
clock = (LICHUN_1990 + timedelta(minutes=10)).astimezone(ZoneInfo("America/New_York"))
check(clock.strftime("%Y-%m-%d %H:%M") == "1990-02-03 21:24", f"tzdata: New York clock {clock}")
c = chart("--birth", "1990-02-03 21:24", "--sex", "M", "--zone", "America/New_York")
check((pillar(c, 0), pillar(c, 1)) == ("庚午", "戊寅"), f"New York: year and month {pillar(c, 0)} {pillar(c, 1)}")
plain = chart("--birth", "1990-02-03 21:24", "--sex", "M")
check(pillar(plain, 1) == "丁丑", f"New York clock read as Beijing time: month {pillar(plain, 1)}")
# A 庚 year man runs forward from the instant to 惊蛰: 29 d 17 h 55 min,
# 42835 / 12 = 3569.6 days of life: 9 years 10 months 29 days.
check(c["header"][4] == "起运¨九岁十月二十九天", f"New York: luck start {c['header'][4]}")
# Honolulu 1990-01-31 20:00 (UTC-10) is 1990-02-01 06:00 UTC: a 己巳 man
# runs backward from 小寒 to the instant, 26 d 15 h 27 min, 3197.3 days:
# 8 years 10 months 17 days (from the clock time it would be 8 years 7 months).
c = chart("--birth", "1990-01-31 20:00", "--sex", "M", "--zone", "Pacific/Honolulu")
check(c["utc_time"] == text(utc_of("Pacific/Honolulu", "1990-01-31 20:00")[0]), f"Honolulu: {c['utc_time']}")
check(c["header"][4] == "起运¨八岁十月十七天", f"Honolulu: luck start {c['header'][4]}")

# ---- Births of unknown hour ---------------------------------------------------------

def twelve(*args):
    charts = chart(*args, "--hour-unknown")
    check(len(charts) == 12 and [c["hour"] for c in charts] == list(HOURS), f"{args}: the twelve hours")
    return charts


# By the clock: each chart is the single cast at its even hour, 子 00:00 ... 亥 22:00.
for date, extra in [("1984-02-04", []), ("1990-05-01", ["--zone", "America/New_York"]),
                    ("1990-04-01", ["--zone", "America/New_York"]), ("2020-06-01", ["--zi-hour", "same-day"])]:
    for i, c in enumerate(twelve("--birth", date, "--sex", "F", "--name", "某", *extra)):
        birth = f"{date} {2 * i:02d}:00"
        if extra[:2] == ["--zone", "America/New_York"] and date == "1990-04-01" and i == 1:
            # 02:00 was never shown that night: read by standard time, UTC-5.
            check(c["utc_time"] == "1990-04-01 07:00:00", f"skipped 02:00: utc_time {c['utc_time']}")
            continue
        single = chart("--birth", birth, "--sex", "F", "--name", "某", *extra)
        hour = c.pop("hour")
        check(c == single, f"{date} {hour} {extra}: not the single cast at {birth}")

# Under true solar time the hours are those of apparent solar time: the
# instant is worked back from it.
for c in twelve("--birth", "1990-05-01", "--sex", "M", "--true-solar-time", "87.62"):
    cast = parse(c["cast_time"])
    check(c["pillars"][2][3] == c["hour"], f"Urumqi {c['hour']}: hour pillar {c['pillars'][2][3]}")
    check(c["cast_time"] == f"1990-05-01 {2 * HOURS.index(c['hour']):02d}:00:00", f"Urumqi: {c['cast_time']}")
    utc = parse(c["utc_time"]).replace(tzinfo=UTC)
    check(abs((apparent_of(utc, 87.62) - cast).total_seconds()) <= 60,
          f"Urumqi {c['hour']}: utc_time {c['utc_time']} for {c['cast_time']}")

done = run("--birth", "1990-05-01 10:00", "--sex", "M", "--hour-unknown")
check(done.returncode == 2, "--hour-unknown with a time of day is refused")

if failures:
    sys.exit(1)
print("starchart zones: all checks passed")
