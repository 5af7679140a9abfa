/* star: the chart engine's public interface.
 *
 * Three C entries: Dll_Pan casts the Zi Wei Dou Shu chart and the Four
 * Pillars chart of one birth and writes them into four caller-owned output
 * blocks of fixed-width GBK texts and int32 codes; Dll_LunarToSolar and
 * Dll_SolarToLunar convert between Chinese lunar and Gregorian dates.
 *
 * Birth instants and dates are doubles counting days since 1899-12-30 00:00,
 * the fraction being the time of day on the civil clock. Supported births run
 * from 1902-01-01 00:00 to 2051-12-31 22:59.
 *
 * The engine keeps nothing between calls and allocates nothing across the
 * boundary. The entries are not safe for overlapping calls.
 */
#ifndef STAR_H
#define STAR_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(STAR_BUILDING_LIBRARY)
#    define STAR_API __declspec(dllexport)
#  else
#    define STAR_API __declspec(dllimport)
#  endif
#  define STAR_CALL __stdcall
#else
#  define STAR_API __attribute__((visibility("default")))
#  define STAR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Lunar date: year named by the Gregorian year in which the lunar year
 * begins; month 1..12, negated for a leap month; day 1..30. */
typedef struct LunarDate {
    int32_t year;
    int32_t month;
    int32_t day;
} LunarDate;

/* ---- Output block layout ------------------------------------------------ */

/* Palace block: 12 records (record r = palace on branch r + 1, 子 first) of
 * 60 slots; a slot is 8 bytes of NUL-terminated GBK text and an int32 code. */
enum {
    STAR_PALACE_COUNT = 12,
    STAR_SLOTS_PER_PALACE = 60,
    STAR_SLOT_SIZE = 12,
    STAR_SLOT_TEXT_SIZE = 8,
    STAR_SLOT_CODE_OFFSET = 8,
    STAR_PALACE_RECORD_SIZE = STAR_SLOTS_PER_PALACE * STAR_SLOT_SIZE, /* 720 */
    STAR_PALACE_BLOCK_SIZE = STAR_PALACE_COUNT * STAR_PALACE_RECORD_SIZE, /* 8640 */

    /* Slot map of a palace record. */
    STAR_SLOT_STAR = 0,          /* 0..9: stars of the palace, code = display class */
    STAR_SLOT_BRIGHTNESS = 10,   /* 10..19: brightness of the star in slot k, code 5 */
    STAR_SLOT_TRANSFORM = 20,    /* 20..29: transformation of the star in slot k, code 10 */
    STAR_STARS_SHOWN = 10,
    STAR_SLOT_BOSHI = 50,        /* 博士 cycle star */
    STAR_SLOT_JIANGQIAN = 51,    /* 将前 cycle star */
    STAR_SLOT_SUIQIAN = 52,      /* 岁前 cycle star */
    STAR_SLOT_CHANGSHENG = 53,   /* 长生 stage */
    STAR_SLOT_STEM_BRANCH = 54,  /* palace stem and branch, e.g. 丙寅 */
    STAR_SLOT_PALACE_NAME = 55,  /* palace name, code = first age of its decade */
    STAR_SLOT_BODY = 56,         /* "身" with code 13 in the body palace */

    /* Slot codes. */
    STAR_CODE_PLAIN = 0,
    STAR_CODE_MAIN = 1,
    STAR_CODE_LUCKY = 2,
    STAR_CODE_MALEFIC = 3,
    STAR_CODE_TIANMA = 4,
    STAR_CODE_BRIGHTNESS = 5,
    STAR_CODE_TRANSFORM = 10,
    STAR_CODE_BODY = 13,

    /* Header block: 8 lines of 31 bytes. Line 0 holds the name on entry. */
    STAR_HEADER_LINES = 8,
    STAR_HEADER_LINE_SIZE = 31,
    STAR_HEADER_BLOCK_SIZE = STAR_HEADER_LINES * STAR_HEADER_LINE_SIZE, /* 248 */
    STAR_HEADER_NAME = 0,
    STAR_HEADER_BUREAU = 1,
    STAR_HEADER_LUNAR = 2,
    STAR_HEADER_SOLAR = 3,
    STAR_HEADER_LUCK_START = 4,

    /* Pillar block: 11 rows by 4 columns (year, month, day, hour) of 9 bytes;
     * the cell of row i, column j starts at 36 i + 9 j. */
    STAR_PILLAR_ROWS = 11,
    STAR_PILLAR_COLUMNS = 4,
    STAR_PILLAR_CELL_SIZE = 9,
    STAR_PILLAR_ROW_SIZE = STAR_PILLAR_COLUMNS * STAR_PILLAR_CELL_SIZE, /* 36 */
    STAR_PILLAR_BLOCK_SIZE = STAR_PILLAR_ROWS * STAR_PILLAR_ROW_SIZE,   /* 396 */
    STAR_PILLAR_TEN_GOD = 0,
    STAR_PILLAR_STEM = 1,
    STAR_PILLAR_BRANCH = 2,
    STAR_PILLAR_NAYIN = 3,
    STAR_PILLAR_HIDDEN_GODS = 4,
    STAR_PILLAR_HIDDEN_STEMS = 5,
    STAR_PILLAR_SPIRITS = 6,     /* rows 6..10 */

    /* Luck block: 12 cells of 7 bytes. */
    STAR_LUCK_CELLS = 12,
    STAR_LUCK_CELL_SIZE = 7,
    STAR_LUCK_BLOCK_SIZE = STAR_LUCK_CELLS * STAR_LUCK_CELL_SIZE, /* 84 */
    STAR_LUCK_START_AGE = 0,     /* decimal ASCII age of the first luck pillar */
    STAR_LUCK_PILLARS = 1,       /* cells 1..8: luck pillars 0..7 */
    STAR_LUCK_LIFE_MASTER = 9,
    STAR_LUCK_BODY_MASTER = 10,
    STAR_LUCK_DOU_JUN = 11,

    /* The header, pillar and luck blocks lie back to back in the caller. */
    STAR_TEXT_BLOCKS_SIZE = STAR_HEADER_BLOCK_SIZE + STAR_PILLAR_BLOCK_SIZE + STAR_LUCK_BLOCK_SIZE
};

/* Casts both charts of one birth and fills the four blocks. `male` counts by
 * its low byte only (nonzero = man); `reserved` has no effect. Line 0 of
 * `header` holds the person's name (GBK, NUL-terminated) on entry. */
STAR_API void STAR_CALL Dll_Pan(double birth, uint8_t male, int32_t reserved,
                                void *palaces, void *header, void *pillars, void *luck);

/* ---- Cast options -------------------------------------------------------- */

/* Conventions a cast may follow in place of the system's own. Every field at
 * 0 is the system's rule, under which Dll_PanEx writes exactly what Dll_Pan
 * writes. `version` is STAR_OPTIONS_VERSION; later versions only append
 * fields, and the engine reads the fields of the version it is given. */
enum {
    STAR_OPTIONS_VERSION = 3, /* version 1: the first three fields only (12 bytes);
                                 version 2: the first five (24 bytes) */

    /* The hour 23:00-23:59 (夜子时). */
    STAR_ZI_HOUR_NEXT_DAY = 0, /* opens the next day: day pillar and lunar date of the next day */
    STAR_ZI_HOUR_SAME_DAY = 1, /* keeps the civil date for the day pillar and the lunar date;
                                  the hour pillar is the 子 hour of the next day either way */

    /* How a leap month places the stars that go by the lunar month. */
    STAR_LEAP_MONTH_NEXT = 0,  /* the whole leap month counts as the following month */
    STAR_LEAP_MONTH_SPLIT = 1, /* days 1-15 count as the month itself, days 16 on as the following */
    STAR_LEAP_MONTH_OWN = 2,   /* the whole leap month counts as its own number */

    /* What the solar terms (节, instants in Beijing time) are compared with for
     * the year pillar (立春), the month pillar and the luck start (起运). The
     * pillars turn at a 节's instant: at or after it is after it. */
    STAR_TERMS_BY_CAST_TIME = 0, /* the cast time `birth`, read as Beijing time */
    STAR_TERMS_BY_INSTANT = 1,   /* the birth's instant, birthInstant: for a birth cast
                                    at a time other than Beijing clock time (local
                                    apparent solar time, a clock abroad) */

    /* The table of the four transformations (四化) of the natal chart (the
     * palace block's slots 20..29, Dll_PalaceRows), of every layer of
     * Dll_Horoscope and of Dll_Flights. */
    STAR_TRANSFORMATIONS_SYSTEM = 0, /* the system's own table (preset STAR_PRESET_SYSTEM) */
    STAR_TRANSFORMATIONS_TABLE = 1   /* the table in transformationTable */
};

typedef struct StarOptions {
    int32_t version;   /* STAR_OPTIONS_VERSION */
    int32_t ziHour;    /* STAR_ZI_HOUR_* */
    int32_t leapMonth; /* STAR_LEAP_MONTH_* */
    /* From version 2. */
    int32_t termsBy;     /* STAR_TERMS_BY_* */
    double birthInstant; /* under STAR_TERMS_BY_INSTANT: the instant of the birth as a
                            day count of Beijing standard time (UTC+8, no summer time),
                            within a day of `birth` as it is anywhere on Earth; not read
                            otherwise. The year and month pillars and the luck start
                            (its distance to the next or from the previous 节, the
                            header's luck-start line, the start age) go by it; the day
                            and hour pillars, the 子-hour rule, the lunar date and the
                            whole Zi Wei Dou Shu chart go by `birth`. */
    /* From version 3. */
    int32_t transformations;            /* STAR_TRANSFORMATIONS_* */
    int32_t transformationTable[10][4]; /* under STAR_TRANSFORMATIONS_TABLE (not read
                                           otherwise): [stem - 1][k], the item code of the
                                           star taking 禄 (k = 0), 权, 科, 忌 (k = 3) from
                                           that stem. Each row names four stars that can
                                           take a transformation (the fourteen main stars,
                                           文昌 文曲 左辅 右弼: codes 36..53), none twice
                                           (Dll_TransformationTableFault). */
} StarOptions;

/* Dll_Pan under the conventions of `options` (NULL: the system's own). Returns
 * 1 when the blocks were filled; 0, every block untouched, for an unknown
 * version or value, a birthInstant that is NaN or more than a day from
 * `birth`, a transformation table that cannot be cast, or a NULL block. */
STAR_API int32_t STAR_CALL Dll_PanEx(double birth, uint8_t male, const StarOptions *options,
                                     void *palaces, void *header, void *pillars, void *luck);

/* ---- The four transformations by school ----------------------------------- */

/* The tables of the four transformations that books and schools teach. They
 * agree on 甲 廉破武阳, 乙 机梁紫阴, 丙 同机昌廉, 丁 阴同机巨, 己 武贪梁曲 and
 * 辛 巨阳曲昌 (禄 权 科 忌) and part over 戊 庚 壬 癸. */
enum {
    STAR_PRESET_SYSTEM = 0,    /* the system's own: 戊 贪阴弼机 庚 阳武同阴 壬 梁紫左武 癸 破巨阴贪 */
    STAR_PRESET_QUANSHU = 1,   /* 全书: 壬 梁紫府武 */
    STAR_PRESET_QUANJI = 2,    /* 全集: 庚 阳武阴同 */
    STAR_PRESET_ZHONGZHOU = 3, /* 中州派: 戊 贪阴阳机 庚 阳武府同 壬 梁紫府武 */
    STAR_PRESET_BEIPAI = 4,    /* 北派: 庚 阳武同相 */
    STAR_PRESET_ZIYUN = 5,     /* 紫云派: 庚 阳武阴同 癸 破巨阳贪 */
    STAR_PRESET_COUNT = 6,

    STAR_PRESET_KEY_SIZE = 16,
    STAR_PRESET_NAME_SIZE = 16,
    STAR_PRESET_SOURCE_SIZE = 64
};

typedef struct StarTransformationPreset {
    int32_t table[10][4];                 /* as StarOptions.transformationTable */
    char key[STAR_PRESET_KEY_SIZE];       /* ASCII, NUL-terminated: "system", "quanshu", "quanji",
                                             "zhongzhou", "beipai", "ziyun" */
    char name[STAR_PRESET_NAME_SIZE];     /* GBK, NUL-terminated: "系统默认", "全书", "中州派" ... */
    char source[STAR_PRESET_SOURCE_SIZE]; /* GBK, NUL-terminated: the book or school it comes
                                             from, e.g. "《紫微斗数全书》卷二" */
} StarTransformationPreset;

/* Preset STAR_PRESET_* into *out. Returns 1, or 0 (*out untouched) for
 * another preset or a NULL out. */
STAR_API int32_t STAR_CALL Dll_TransformationPreset(int32_t preset, StarTransformationPreset *out);

/* Whether a table of the four transformations can be cast: 0 when every row
 * names four stars that can take a transformation (codes 36..53), none
 * twice; else the stem 1..10 of the first row that does not; -1 for NULL. */
STAR_API int32_t STAR_CALL Dll_TransformationTableFault(const int32_t table[10][4]);

/* ---- 宫干四化: the flights of the palaces' stems ----------------------------- */

/* Each palace's stem transforms four stars (by the chart's table); each
 * "flies" into the palace where its star stands. A star transformed by the
 * stem of its own palace is 自化. Palaces are numbered by branch ordinal,
 * 1 子 .. 12 亥; k is 0 禄, 1 权, 2 科, 3 忌. */
enum { STAR_FLIGHTS_VERSION = 1 };

typedef struct StarPalaceFlights {
    int32_t stem;            /* item code 1..10 of the palace's stem */
    int32_t star[4];         /* item code of the star the stem gives transformation k */
    int32_t toPalace[4];     /* palace 1..12 where star[k] stands; 0 if it is not on the
                                chart (never for these stars, which every chart holds) */
    int32_t self[4];         /* 1 when star[k] stands in this palace (自化), else 0 */
    int32_t fromOpposite[4]; /* 向心: the star of this palace that the opposite palace's
                                stem gives transformation k, or 0 when that star stands
                                elsewhere */
} StarPalaceFlights;

typedef struct StarFlights {
    int32_t version;              /* the caller sets STAR_FLIGHTS_VERSION */
    StarPalaceFlights palace[12]; /* palace[p - 1] for palace p */
} StarFlights;

/* The flights of the twelve palaces of the chart Dll_PanEx casts for
 * `birth`, `male` and `options` (NULL: the system's own), under the options'
 * table of the four transformations. Returns 1 and fills *out; 0, *out
 * untouched, for a NULL out, another version or unknown options. */
STAR_API int32_t STAR_CALL Dll_Flights(double birth, uint8_t male, const StarOptions *options, StarFlights *out);

/* ---- True solar time --------------------------------------------------------- */

/* The parts of a turn from standard time to local apparent solar time. */
typedef struct StarSolarTime {
    double apparent;         /* local apparent solar time, day count (seconds kept) */
    double longitudeMinutes; /* 4 minutes a degree east of 120°E (negative west of it) */
    double equationMinutes;  /* equation of time: apparent minus mean solar time */
} StarSolarTime;

/* Local apparent solar time at a longitude (degrees east, -180..180) of a
 * clock time in China's standard time UTC+8 (any summer time already taken
 * off by the caller), as a day count. The equation of time follows Meeus,
 * Astronomical Algorithms (2nd ed.), ch. 25 and 28: within 3 seconds of the
 * IAU 2006/2000A ephemeris over 1900-2100. Returns 1 and fills *out; 0, *out untouched, for a NULL
 * out, a NaN or out-of-range longitude, or a time outside 1900-2100. */
STAR_API int32_t STAR_CALL Dll_TrueSolarTime(double standardTime, double longitude, StarSolarTime *out);

/* ---- The chart over time ----------------------------------------------------- */

/* The overlays of a date on a natal chart: the decade (大限), the minor
 * period (小限), the year (流年), the month (流月), the day (流日) and the hour
 * (流时). Palaces are numbered by branch ordinal, 1 子 .. 12 亥. */
enum {
    STAR_HOROSCOPE_VERSION = 1,
    /* The moving stars of the decade (运禄 ...) and of the year (流禄 ...), in
     * the order of StarHoroscopeLayer.movingStars. */
    STAR_MOVING_LU = 0,   /* 禄: 禄存's palace by the layer's stem */
    STAR_MOVING_YANG,     /* 羊: one palace forward of 禄 */
    STAR_MOVING_TUO,      /* 陀: one palace backward of 禄 */
    STAR_MOVING_KUI,      /* 魁: 天魁's palace by the stem */
    STAR_MOVING_YUE,      /* 钺: 天钺's palace by the stem */
    STAR_MOVING_CHANG,    /* 昌 by the stem */
    STAR_MOVING_QU,       /* 曲 by the stem */
    STAR_MOVING_MA,       /* 马 by the layer's branch */
    STAR_MOVING_LUAN,     /* 鸾 by the branch */
    STAR_MOVING_XI,       /* 喜: opposite 鸾 */
    STAR_MOVING_STARS = 10
};

typedef struct StarHoroscopeLayer {
    int32_t present;         /* 1 when the layer is there: no decade before the first one
                                starts, no minor period before nominal age 1 */
    int32_t stem;            /* item code 1..10 of the layer's stem (0 for the minor period) */
    int32_t branch;          /* item code 11..22 of the layer's branch */
    int32_t lifePalace;      /* palace 1..12 of the layer's 命宫 */
    int32_t palaceNames[12]; /* [p - 1]: item code 23..34 of the name the layer gives palace p */
    int32_t transformed[4];  /* item codes of the stars taking 禄 权 科 忌 by the layer's stem
                                (0 for the minor period) */
    int32_t movingStars[STAR_MOVING_STARS]; /* palace 1..12 of each moving star (decade and
                                               year only; 0 otherwise) */
} StarHoroscopeLayer;

typedef struct StarHoroscope {
    int32_t version;    /* the caller sets STAR_HOROSCOPE_VERSION */
    int32_t nominalAge; /* 虚岁: lunar year of the date - the chart's lunar year + 1 */
    LunarDate lunarDate; /* of the date's civil day */
    StarHoroscopeLayer decade, minor, year, month, day, hour;
} StarHoroscope;

/* The overlays at `date` (a day count; its time of day gives the hour) on the
 * chart Dll_PanEx casts for `birth`, `male` and `options` (NULL: the
 * system's own). The date runs from the birth's day to 2051-12-31. Returns 1
 * and fills *out; 0, *out untouched, for a NULL out, another
 * version, unknown options or a date outside that range. */
STAR_API int32_t STAR_CALL Dll_Horoscope(double birth, uint8_t male, const StarOptions *options, double date,
                                         StarHoroscope *out);

/* The name of a moving star as GBK text into text (8 bytes, NUL-terminated):
 * "运禄" ... "运喜" for the decade (year = 0), "流禄" ... "流喜" for the year
 * (year = 1). Returns 1, or 0 (text untouched) for another star or layer or
 * a NULL text. */
STAR_API int32_t STAR_CALL Dll_MovingStarName(int32_t year, int32_t star, char *text);

/* ---- Every star of a palace ------------------------------------------------ */

/* A palace row as the chart holds it: every star in the order of placement,
 * with nothing left out (the palace block of Dll_Pan shows at most ten lines
 * a palace, so a crowded palace there drops stars and, now and then, 身). */
enum { STAR_ROW_STARS = 21 };

typedef struct StarPalaceRow {
    int32_t count;                          /* stars listed, 0..STAR_ROW_STARS */
    int32_t body;                           /* 1 in the body palace (身), else 0 */
    int32_t star[STAR_ROW_STARS];           /* item codes, in the order of the row */
    int32_t displayClass[STAR_ROW_STARS];   /* STAR_CODE_MAIN .. STAR_CODE_TIANMA, or 0 */
    int32_t brightness[STAR_ROW_STARS];     /* 1..7 (see Dll_BrightnessName), 0 for none */
    int32_t transformation[STAR_ROW_STARS]; /* item code 64..67 of its 禄 权 科 忌, or 0 */
} StarPalaceRow;

/* The twelve rows of the chart Dll_PanEx casts (rows[p - 1] for the palace
 * on branch p). Returns 1, or 0 (rows untouched) for NULL rows or unknown
 * options. */
STAR_API int32_t STAR_CALL Dll_PalaceRows(double birth, uint8_t male, const StarOptions *options,
                                          StarPalaceRow *rows);

/* ---- A chart as codes ----------------------------------------------------- */

/* What a search across many charts reads of one, cast once and rendered into
 * no text: the rows of Dll_PalaceRows, where 命宫 and 身宫 stand, the bureau,
 * the four cycles, the chart's year and the Four Pillars. */
enum { STAR_CHART_CODES_VERSION = 1 };

typedef struct StarChartCodes {
    int32_t version;        /* the caller sets STAR_CHART_CODES_VERSION */
    int32_t lifePalace;     /* palace 1..12 of 命宫 */
    int32_t bodyPalace;     /* palace 1..12 of 身宫 */
    int32_t bureau;         /* 2 水二局 .. 6 火六局: the first age of 命宫's decade */
    int32_t yearStem;       /* item code 1..10 of the chart's lunar year (the year the
                               header's lunar line names) */
    int32_t yearBranch;     /* item code 11..22 of that year */
    int32_t pillarStem[4];  /* item codes 1..10 of the year, month, day and hour pillars
                               (the pillar block's) */
    int32_t pillarBranch[4];  /* item codes 11..22 of the same pillars */
    int32_t cycles[12][4];    /* [p - 1][c]: item code of the star of cycle c (博士, 将前,
                                 岁前, 长生) in palace p (the palace block's slots) */
    StarPalaceRow rows[12];   /* as Dll_PalaceRows gives them */
} StarChartCodes;

/* The chart Dll_PanEx casts for `birth`, `male` and `options` (NULL: the
 * system's own), as codes. Returns 1 and fills *out; 0, *out untouched, for
 * a NULL out, another version or unknown options. */
STAR_API int32_t STAR_CALL Dll_ChartCodes(double birth, uint8_t male, const StarOptions *options,
                                          StarChartCodes *out);

/* The name of a brightness 1..7 as GBK text into text (8 bytes). Returns 1,
 * or 0 (text untouched) for another value or a NULL text. */
STAR_API int32_t STAR_CALL Dll_BrightnessName(int32_t brightness, char *text);

/* The name of an item code (0..193: stems, branches, palace names, stars,
 * transformations, cycle stars) as GBK text into text (8 bytes,
 * NUL-terminated; empty for 0). Returns 1, or 0 (text untouched) for another
 * code or a NULL text. */
STAR_API int32_t STAR_CALL Dll_ItemName(int32_t code, char *text);

/* Gregorian date (00:00) of a lunar date into *out. Returns 1 when the date
 * exists, 0 otherwise (day 0 or above 30, day 30 of a 29-day month, a leap
 * month the year lacks, month 0 or beyond ±12, a year outside the data);
 * *out then means nothing. */
STAR_API int32_t STAR_CALL Dll_LunarToSolar(int32_t year, int32_t month, int32_t day, double *out);

/* Lunar date of the civil date of `date` (time of day ignored) into *record;
 * returns record. Outside 1902-01-01..2051-12-31 (and for NaN or infinite
 * dates) the record is filled with {0, 0, 0}. */
STAR_API LunarDate *STAR_CALL Dll_SolarToLunar(double date, LunarDate *record);

#ifdef __cplusplus
}
#endif

#endif /* STAR_H */
