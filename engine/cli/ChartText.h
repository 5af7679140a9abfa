// A chart as text to paste into notes or a message: the header, the Four
// Pillars and the luck pillars, each palace with its stem, its stars (every
// one, with brightness and 四化) and 身, the layers of a date with their
// 四化, and how the chart was cast. Plain text, or Markdown.
//
// Built from what the engine gives: the four output blocks of Dll_PanEx, the
// rows of Dll_PalaceRows and, for a date, Dll_Horoscope, all cast with the
// same options. Uses the engine's name exports and nothing else; its GBK
// texts are turned into UTF-8 by the caller's converter, so that starchart
// (iconv) and the program (Qt) share it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "star.h"

namespace chart_text {

// GBK bytes to UTF-8.
using GbkToUtf8 = std::function<std::string(std::string_view gbk)>;

struct ChartTextInput {
    // The blocks Dll_PanEx filled (GBK), each of its full size.
    const char *palaces = nullptr;        // STAR_PALACE_BLOCK_SIZE
    const char *header = nullptr;         // STAR_HEADER_BLOCK_SIZE
    const char *pillars = nullptr;        // STAR_PILLAR_BLOCK_SIZE
    const char *luck = nullptr;           // STAR_LUCK_BLOCK_SIZE
    const StarPalaceRow *rows = nullptr;  // the twelve rows of Dll_PalaceRows
    // The overlays of a date (Dll_Horoscope), or nullptr; `date` names it.
    const StarHoroscope *horoscope = nullptr;
    std::string date;
    // The layers of the date told, a bit each from the lowest: 大限, 小限,
    // 流年, 流月, 流日, 流时 (all by default; the chart page tells those it
    // shows).
    unsigned layers = 0x3F;
    // The birth as entered, UTF-8 ("1990-01-27 10:00"); empty to leave out.
    std::string birth;
    // The options the chart was cast with; the conventions and the school
    // of the four transformations are told from them.
    StarOptions options{STAR_OPTIONS_VERSION,
                        STAR_ZI_HOUR_NEXT_DAY,
                        STAR_LEAP_MONTH_NEXT,
                        STAR_TERMS_BY_CAST_TIME,
                        0,
                        STAR_TRANSFORMATIONS_SYSTEM,
                        {}};
    // Further lines on how it was cast (UTF-8): the correction, the zone.
    std::vector<std::string> castLines;
    // The time the chart was cast for (a day count), or 0: the 农历 line
    // then names the chart's lunar date and the 公历 line that of its civil
    // date beside it when they differ (LunarDatesOf); with 0 both lines are
    // the header's.
    double cast = 0;
};

// The lunar date a chart is cast for and that of its civil date. They part
// for a birth from 23:00 under the next-day 子 rule: its chart is cast for
// the day after, whose lunar year, month and day its palaces follow.
struct ChartLunarDates {
    LunarDate chart{}, civil{};
    bool Differ() const
    {
        return chart.year != civil.year || chart.month != civil.month || chart.day != civil.day;
    }
};
ChartLunarDates LunarDatesOf(double cast, const StarOptions &options);

// A lunar date as the header writes it, UTF-8: "一九八四年正月初一",
// "二〇二〇年闰四月十五"; without the year "正月初一".
std::string LunarDateText(const LunarDate &date, bool withYear);

// The 农历 and 公历 lines of the chart cast at `cast` (UTF-8, with "：" after
// the label), lunarOut and solarOut holding the header's on entry: the
// chart's lunar date, and the civil date with, when they differ, its own
// lunar date: "公历：一九八四年二月一日（农历一九八三年腊月三十）"
// (shortCivil: "（腊月三十）", for the board's narrow lines). Outside the
// calendar the lines stay as they were.
void CoherentDateLines(double cast, const StarOptions &options, bool shortCivil, std::string &lunarOut,
                       std::string &solarOut);

// The chart as UTF-8 text, lines ending in '\n': plain, or Markdown.
std::string ChartText(const ChartTextInput &input, bool markdown, const GbkToUtf8 &toUtf8);

// The name of the options' table of the four transformations, UTF-8: a
// preset's name ("系统默认", "中州派" ...) or "自定" for a table of one's own.
std::string TransformationsName(const StarOptions &options, const GbkToUtf8 &toUtf8);

}  // namespace chart_text
