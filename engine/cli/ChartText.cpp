#include "ChartText.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace chart_text {

namespace {

constexpr const char *kMarks[4] = {"禄", "权", "科", "忌"};
constexpr const char *kPillarNames[4] = {"年柱", "月柱", "日柱", "时柱"};
constexpr int32_t kFirstPalaceName = 23;  // item codes 23..34: 命宫 .. 父母

// Reads the engine's blocks and names as UTF-8.
class Reader {
public:
    Reader(const ChartTextInput &input, const GbkToUtf8 &toUtf8) : in_(input), toUtf8_(toUtf8) {}

    // A NUL-terminated GBK text of at most `width` bytes.
    std::string Text(const char *gbk, int width) const
    {
        return toUtf8_(std::string_view(gbk, strnlen(gbk, static_cast<size_t>(width))));
    }
    std::string Item(int32_t code) const
    {
        char gbk[8] = {};
        return code != 0 && Dll_ItemName(code, gbk) ? Text(gbk, sizeof gbk) : std::string();
    }
    std::string Brightness(int32_t value) const
    {
        char gbk[8] = {};
        return value != 0 && Dll_BrightnessName(value, gbk) ? Text(gbk, sizeof gbk) : std::string();
    }
    const char *SlotAt(int record, int slot) const
    {
        return in_.palaces + STAR_PALACE_RECORD_SIZE * record + STAR_SLOT_SIZE * slot;
    }
    std::string Slot(int record, int slot) const { return Text(SlotAt(record, slot), STAR_SLOT_TEXT_SIZE); }
    int32_t SlotCode(int record, int slot) const
    {
        int32_t code = 0;
        std::memcpy(&code, SlotAt(record, slot) + STAR_SLOT_CODE_OFFSET, sizeof code);  // little-endian hosts
        return code;
    }
    // A header line with its label's separator "¨" written as "：".
    std::string Header(int line) const
    {
        std::string text = Text(in_.header + STAR_HEADER_LINE_SIZE * line, STAR_HEADER_LINE_SIZE);
        const size_t at = text.find("¨");
        return at == std::string::npos ? text : text.replace(at, std::strlen("¨"), "：");
    }
    std::string Pillar(int row, int column) const
    {
        return Text(in_.pillars + STAR_PILLAR_ROW_SIZE * row + STAR_PILLAR_CELL_SIZE * column,
                    STAR_PILLAR_CELL_SIZE);
    }
    std::string Luck(int cell) const
    {
        return Text(in_.luck + STAR_LUCK_CELL_SIZE * cell, STAR_LUCK_CELL_SIZE);
    }

    const ChartTextInput &in_;
    const GbkToUtf8 &toUtf8_;
};

// Lines of one section, written plain ("【title】" over its lines) or as
// Markdown (a heading over a list, or a table).
class Writer {
public:
    explicit Writer(bool markdown) : markdown_(markdown) {}
    void Section(const std::string &title)
    {
        if (!out_.empty())
            out_ += "\n";
        out_ += markdown_ ? "## " + title + "\n\n" : "【" + title + "】\n";
    }
    void Line(const std::string &text) { out_ += (markdown_ ? "- " : "") + text + "\n"; }
    void Raw(const std::string &text) { out_ += text + "\n"; }
    bool Markdown() const { return markdown_; }
    const std::string &Text() const { return out_; }

private:
    bool markdown_;
    std::string out_;
};

// Words joined by a separator, empty ones left out.
std::string Join(const std::vector<std::string> &words, const char *separator)
{
    std::string out;
    for (const std::string &w : words)
        if (!w.empty())
            out += (out.empty() ? "" : separator) + w;
    return out;
}

// Text given by the user (the name) as Markdown shows it, not as markup:
// every ASCII punctuation mark Markdown may read is escaped.
std::string MarkdownLiteral(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (std::strchr("\\`*_{}[]<>()#+-.!|~&", c) != nullptr && c != '\0')
            out += '\\';
        out += c;
    }
    return out;
}

void WriteHeader(const Reader &r, Writer &w)
{
    w.Section("命盘");
    const std::string name = r.Header(STAR_HEADER_NAME);
    w.Line(w.Markdown() ? MarkdownLiteral(name) : name);
    if (!r.in_.birth.empty())
        w.Line("出生：" + r.in_.birth);
    std::string lunar = r.Header(STAR_HEADER_LUNAR), solar = r.Header(STAR_HEADER_SOLAR);
    if (r.in_.cast != 0)
        CoherentDateLines(r.in_.cast, r.in_.options, false, lunar, solar);
    for (int line = STAR_HEADER_BUREAU; line <= STAR_HEADER_LUCK_START; ++line)
        w.Line(line == STAR_HEADER_LUNAR ? lunar : line == STAR_HEADER_SOLAR ? solar : r.Header(line));
}

// The spirit stars of a pillar, rows 6..10.
std::string Spirits(const Reader &r, int column)
{
    std::vector<std::string> names;
    for (int row = STAR_PILLAR_SPIRITS; row < STAR_PILLAR_ROWS; ++row)
        names.push_back(r.Pillar(row, column));
    return Join(names, " ");
}

void WritePillars(const Reader &r, Writer &w)
{
    w.Section("四柱");
    if (w.Markdown()) {
        std::string line = "| |";
        std::string rule = "|---|";
        for (const char *name : kPillarNames)
            line += std::string(" ") + name + " |", rule += "---|";
        w.Raw(line);
        w.Raw(rule);
        static const char *const kRows[] = {"十神", "天干", "地支", "纳音", "藏神", "藏干", "神煞"};
        for (int row = 0; row <= STAR_PILLAR_SPIRITS; ++row) {
            line = std::string("| ") + kRows[row] + " |";
            for (int c = 0; c < STAR_PILLAR_COLUMNS; ++c) {
                line += ' ';
                line += row == STAR_PILLAR_SPIRITS ? Spirits(r, c) : r.Pillar(row, c);
                line += " |";
            }
            w.Raw(line);
        }
        w.Raw("");
    } else {
        for (int c = 0; c < STAR_PILLAR_COLUMNS; ++c) {
            const std::string god = c == 2 ? "日主" : r.Pillar(STAR_PILLAR_TEN_GOD, c);
            std::string line = std::string(kPillarNames[c]) + "：" + r.Pillar(STAR_PILLAR_STEM, c)
                               + r.Pillar(STAR_PILLAR_BRANCH, c) + "　" + god + "　"
                               + r.Pillar(STAR_PILLAR_NAYIN, c) + "　藏干 "
                               + r.Pillar(STAR_PILLAR_HIDDEN_STEMS, c) + "（"
                               + r.Pillar(STAR_PILLAR_HIDDEN_GODS, c) + "）";
            const std::string spirits = Spirits(r, c);
            if (!spirits.empty())
                line += "　神煞 " + spirits;
            w.Line(line);
        }
    }
    std::vector<std::string> pillars;
    for (int i = 0; i < 8; ++i)
        pillars.push_back(r.Luck(STAR_LUCK_PILLARS + i));
    w.Line("大运（" + r.Luck(STAR_LUCK_START_AGE) + "岁起）：" + Join(pillars, " "));
    w.Line("命主：" + r.Luck(STAR_LUCK_LIFE_MASTER) + "　身主：" + r.Luck(STAR_LUCK_BODY_MASTER)
           + "　子年斗君：" + r.Luck(STAR_LUCK_DOU_JUN));
}

// A star with its brightness and its 四化: "武曲(旺)化权", "天刑".
std::string StarWord(const Reader &r, const StarPalaceRow &row, int i)
{
    std::string word = r.Item(row.star[i]);
    const std::string bright = r.Brightness(row.brightness[i]);
    if (!bright.empty())
        word += "(" + bright + ")";
    if (row.transformation[i] != 0)
        word += "化" + r.Item(row.transformation[i]);
    return word;
}

// The twelve palaces from 命宫 on, in the order of their names.
void WritePalaces(const Reader &r, Writer &w)
{
    w.Section("十二宫");
    for (int n = 0; n < 12; ++n) {
        const std::string name = r.Item(kFirstPalaceName + n);
        for (int record = 0; record < STAR_PALACE_COUNT; ++record) {
            if (r.Slot(record, STAR_SLOT_PALACE_NAME) != name)
                continue;
            const StarPalaceRow &row = r.in_.rows[record];
            const int age = r.SlotCode(record, STAR_SLOT_PALACE_NAME);
            std::string title = name + (row.body ? "·身宫" : "");
            if (w.Markdown())
                title = "**" + title + "**";
            std::vector<std::string> stars;
            for (int i = 0; i < row.count; ++i)
                stars.push_back(StarWord(r, row, i));
            const std::string list = Join(stars, " ");
            w.Line(title + " " + r.Slot(record, STAR_SLOT_STEM_BRANCH) + "（大限 " + std::to_string(age) + "-"
                   + std::to_string(age + 9) + "）：" + (list.empty() ? "无主星" : list));
            // Under it, as the board has them in the cell's lower corners: the
            // stars of the 博士, 将前 and 岁前 cycles and the 长生 stage.
            const std::string cycles = "博士：" + r.Slot(record, STAR_SLOT_BOSHI) + "　将前："
                                       + r.Slot(record, STAR_SLOT_JIANGQIAN) + "　岁前："
                                       + r.Slot(record, STAR_SLOT_SUIQIAN) + "　长生："
                                       + r.Slot(record, STAR_SLOT_CHANGSHENG);
            w.Raw(w.Markdown() ? "  - " + cycles : "　" + cycles);
        }
    }
}

std::string Transformed(const Reader &r, const StarHoroscopeLayer &layer)
{
    std::vector<std::string> words;
    for (int k = 0; k < 4; ++k)
        words.push_back(r.Item(layer.transformed[k]) + "化" + kMarks[k]);
    return Join(words, " ");
}

void WriteLayers(const Reader &r, Writer &w)
{
    const StarHoroscope &h = *r.in_.horoscope;
    w.Section("运限 " + r.in_.date + "（虚岁 " + std::to_string(h.nominalAge) + "）");
    const struct {
        const char *label;
        const StarHoroscopeLayer &layer;
    } layers[] = {{"大限", h.decade}, {"小限", h.minor}, {"流年", h.year},
                  {"流月", h.month},  {"流日", h.day},   {"流时", h.hour}};
    for (size_t i = 0; i < std::size(layers); ++i) {
        const auto &l = layers[i];
        if ((r.in_.layers >> i & 1u) == 0)
            continue;
        if (!l.layer.present) {
            w.Line(std::string(l.label) + "：" + (h.nominalAge > 12 ? "已过十二大限" : "未起"));
            continue;
        }
        // The minor period is its palace alone; the others say where their
        // 命宫 stands and give their 四化.
        std::string line = std::string(l.label) + " " + r.Item(l.layer.stem) + r.Item(l.layer.branch);
        if (l.layer.stem != 0)
            line += "（命宫在" + r.Item(l.layer.lifePalace + 10) + "）：" + Transformed(r, l.layer);
        w.Line(line);
    }
}

// The rows of a table that differ from the system's: "庚 太阳 武曲 天府 天同".
std::string RowsUnlikeTheSystems(const Reader &r, const StarOptions &options)
{
    StarTransformationPreset system{};
    Dll_TransformationPreset(STAR_PRESET_SYSTEM, &system);
    std::vector<std::string> rows;
    for (int s = 0; s < 10; ++s) {
        if (std::memcmp(options.transformationTable[s], system.table[s], sizeof system.table[s]) == 0)
            continue;
        std::vector<std::string> stars{r.Item(s + 1)};
        for (int k = 0; k < 4; ++k)
            stars.push_back(r.Item(options.transformationTable[s][k]));
        rows.push_back(Join(stars, " "));
    }
    return Join(rows, "；");
}

void WriteCast(const Reader &r, Writer &w, const GbkToUtf8 &toUtf8)
{
    const StarOptions &o = r.in_.options;
    w.Section("排盘方式");
    w.Line(o.ziHour == STAR_ZI_HOUR_SAME_DAY ? "子时：夜子时（23 点后）不换日" : "子时：23 点后算次日");
    static const char *const kLeap[] = {"闰月：整月作下月", "闰月：前半月作本月，后半月作下月",
                                        "闰月：整月作本月"};
    w.Line(kLeap[o.leapMonth == STAR_LEAP_MONTH_SPLIT ? 1 : o.leapMonth == STAR_LEAP_MONTH_OWN ? 2 : 0]);
    if (o.version >= 2 && o.termsBy == STAR_TERMS_BY_INSTANT)
        w.Line("节气：按出生时刻比较");
    for (const std::string &line : r.in_.castLines)
        w.Line(line);
    const std::string name = TransformationsName(o, toUtf8);
    std::string school = "四化：" + name;
    if (name == "自定") {
        const std::string rows = RowsUnlikeTheSystems(r, o);
        school += rows.empty() ? "（同系统默认）" : "（" + rows + "）";
    } else {
        for (int p = 0; p < STAR_PRESET_COUNT; ++p) {
            StarTransformationPreset preset{};
            if (Dll_TransformationPreset(p, &preset) && r.Text(preset.name, sizeof preset.name) == name)
                school += "；出处：" + r.Text(preset.source, sizeof preset.source);
        }
    }
    w.Line(school);
}

}  // namespace

ChartLunarDates LunarDatesOf(double cast, const StarOptions &options)
{
    // The day turns at 23:00 under the next-day rule, as the chart's does.
    const long long second = std::llround(cast * 86400.0);
    auto dayOf = [](long long s) { return s >= 0 ? s / 86400 : -((-s + 86399) / 86400); };
    const long long civilDay = dayOf(second);
    const long long chartDay = options.ziHour == STAR_ZI_HOUR_SAME_DAY ? civilDay : dayOf(second + 3600);
    ChartLunarDates out;
    Dll_SolarToLunar(static_cast<double>(civilDay), &out.civil);
    Dll_SolarToLunar(static_cast<double>(chartDay), &out.chart);
    return out;
}

std::string LunarDateText(const LunarDate &date, bool withYear)
{
    static const char *const kDigits[10] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    static const char *const kMonths[13] = {"",   "正", "二", "三", "四", "五", "六",
                                            "七", "八", "九", "十", "冬", "腊"};
    static const char *const kTens[4] = {"初", "十", "廿", "三"};
    std::string out;
    if (withYear) {
        for (const char c : std::to_string(date.year))
            out += kDigits[c - '0'];
        out += "年";
    }
    const int month = date.month < 0 ? -date.month : date.month;
    if (month < 1 || month > 12 || date.day < 1 || date.day > 30)
        return out;
    out += std::string(date.month < 0 ? "闰" : "") + kMonths[month] + "月";
    // 初一 .. 初十, 十一 .. 十九, 二十, 廿一 .. 廿九, 三十.
    if (date.day == 10)
        return out + "初十";
    if (date.day == 20)
        return out + "二十";
    if (date.day == 30)
        return out + "三十";
    return out + kTens[date.day / 10] + kDigits[date.day % 10];
}

void CoherentDateLines(double cast, const StarOptions &options, bool shortCivil, std::string &lunarOut,
                       std::string &solarOut)
{
    const ChartLunarDates dates = LunarDatesOf(cast, options);
    if (!dates.Differ() || dates.chart.year == 0 || dates.civil.year == 0)
        return;  // the header's lines say it already (or the date is outside the calendar)
    lunarOut = "农历：" + LunarDateText(dates.chart, true);
    solarOut += shortCivil ? "（" + LunarDateText(dates.civil, false) + "）"
                           : "（农历" + LunarDateText(dates.civil, true) + "）";
}

std::string TransformationsName(const StarOptions &options, const GbkToUtf8 &toUtf8)
{
    StarTransformationPreset preset{};
    const bool custom = options.version >= 3 && options.transformations == STAR_TRANSFORMATIONS_TABLE;
    for (int p = 0; p < STAR_PRESET_COUNT; ++p) {
        if (!Dll_TransformationPreset(p, &preset))
            continue;
        if (!custom || std::memcmp(preset.table, options.transformationTable, sizeof preset.table) == 0)
            return toUtf8(std::string_view(preset.name, strnlen(preset.name, sizeof preset.name)));
    }
    return "自定";
}

std::string ChartText(const ChartTextInput &input, bool markdown, const GbkToUtf8 &toUtf8)
{
    const Reader r(input, toUtf8);
    Writer w(markdown);
    WriteHeader(r, w);
    WritePillars(r, w);
    WritePalaces(r, w);
    if (input.horoscope)
        WriteLayers(r, w);
    WriteCast(r, w, toUtf8);
    return w.Text();
}

}  // namespace chart_text
