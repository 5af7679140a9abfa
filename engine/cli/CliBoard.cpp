#include "CliBoard.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ChartText.h"

namespace starchart {

namespace {

constexpr int kCellColumns = 28;  // display columns inside a palace cell
constexpr int kCellLines = 9;     // text lines inside a palace cell
constexpr int kStarsPerLine = 3;

// The lines of one palace cell.
std::vector<std::string> PalaceLines(const Chart &chart, int r)
{
    std::vector<std::string> lines;
    // Every star of the palace row and its 身, which a crowded palace's
    // slots have no room for.
    const StarPalaceRow &row = chart.rows[r];
    std::string title = chart.Slot(r, STAR_SLOT_PALACE_NAME);
    if (row.body)
        title += "·身";
    lines.push_back(Pad(title, 12) + chart.Slot(r, STAR_SLOT_STEM_BRANCH));
    const int age = chart.Code(r, STAR_SLOT_PALACE_NAME);
    lines.push_back(Pad("大限 " + std::to_string(age) + "-" + std::to_string(age + 9), 12)
                    + chart.Slot(r, STAR_SLOT_CHANGSHENG));
    std::string line;
    int onLine = 0;
    for (int k = 0; k < row.count; ++k) {
        char gbk[8] = {};
        const std::string brightness =
            row.brightness[k] != 0 && Dll_BrightnessName(row.brightness[k], gbk) ? Utf8(gbk, sizeof gbk) : "";
        std::string token = ItemText(row.star[k]) + brightness + ItemText(row.transformation[k]);
        if (onLine == kStarsPerLine) {
            lines.push_back(line);
            line.clear();
            onLine = 0;
        }
        line += Pad(token, 9);
        ++onLine;
    }
    if (onLine > 0)
        lines.push_back(line);
    while (static_cast<int>(lines.size()) < kCellLines - 1)
        lines.push_back("");
    lines.push_back(chart.Slot(r, STAR_SLOT_BOSHI) + " " + chart.Slot(r, STAR_SLOT_JIANGQIAN) + " "
                    + chart.Slot(r, STAR_SLOT_SUIQIAN));
    return lines;
}

std::vector<std::string> MiddleLines(const Chart &chart, double cast, const StarOptions &options)
{
    std::vector<std::string> lines;
    lines.push_back(Pad(chart.Header(0), 28) + chart.Header(1));
    // The 农历 line names the chart's lunar date, the civil day's beside the
    // 公历 line when they differ ("¨" after the label, as in the header).
    auto labelled = [](std::string line, const char *from, const char *to) {
        const size_t at = line.find(from);
        return at == std::string::npos ? line : line.replace(at, std::strlen(from), to);
    };
    std::string lunar = labelled(chart.Header(STAR_HEADER_LUNAR), "¨", "："),
                solar = labelled(chart.Header(STAR_HEADER_SOLAR), "¨", "：");
    chart_text::CoherentDateLines(cast, options, false, lunar, solar);
    lines.push_back(labelled(lunar, "：", "¨"));
    lines.push_back(labelled(solar, "：", "¨"));
    lines.push_back(chart.Header(STAR_HEADER_LUCK_START));
    lines.push_back(Pad("", 6) + "年柱      月柱      日柱      时柱");
    static const char *const kRowNames[STAR_PILLAR_ROWS] = {"十神", "天干", "地支", "纳音", "藏神", "藏干",
                                                            "神煞", "",     "",     "",     ""};
    for (int i = 0; i < STAR_PILLAR_ROWS; ++i) {
        std::string line = Pad(kRowNames[i], 6);
        bool any = false;
        for (int j = 0; j < STAR_PILLAR_COLUMNS; ++j) {
            const std::string cell = chart.Pillar(i, j);
            any = any || !cell.empty();
            line += Pad(cell, 10);
        }
        if (i < STAR_PILLAR_SPIRITS || any)
            lines.push_back(line);
    }
    std::string luck = "大运 " + chart.Luck(STAR_LUCK_START_AGE) + "岁起:";
    for (int i = 0; i < 8; ++i) {
        luck += ' ';
        luck += chart.Luck(STAR_LUCK_PILLARS + i);
    }
    lines.push_back(luck);
    lines.push_back("命主 " + chart.Luck(STAR_LUCK_LIFE_MASTER) + "  身主 "
                    + chart.Luck(STAR_LUCK_BODY_MASTER) + "  子年斗君 " + chart.Luck(STAR_LUCK_DOU_JUN));
    return lines;
}

}  // namespace

void PrintBoard(const Chart &chart, double cast, const StarOptions &options)
{
    // Palace records by board position: 巳午未申 on top, 辰 酉 and 卯 戌 at
    // the sides, 寅丑子亥 at the bottom; -1 is the middle block.
    static const int kLayout[4][4] = {{5, 6, 7, 8}, {4, -1, -1, 9}, {3, -1, -1, 10}, {2, 1, 0, 11}};
    std::vector<std::string> cells[12];
    for (int r = 0; r < 12; ++r)
        cells[r] = PalaceLines(chart, r);
    const std::vector<std::string> middle = MiddleLines(chart, cast, options);
    const int middleColumns = 2 * kCellColumns + 1;

    const std::string rule = [] {
        std::string s = "+";
        for (int c = 0; c < 4; ++c)
            s += std::string(kCellColumns, '-') + "+";
        return s;
    }();
    std::string out;
    for (int row = 0; row < 4; ++row) {
        if (row == 0 || row == 3)
            out += rule + "\n";
        else if (row == 1) {  // the middle block begins: no rule across it
            out += "+" + std::string(kCellColumns, '-') + "+" + std::string(middleColumns, '-') + "+"
                   + std::string(kCellColumns, '-') + "+\n";
        } else {  // the middle block runs on through the rule between its rows
            const std::string &text = middle.size() > kCellLines ? middle[kCellLines] : std::string();
            out += "+" + std::string(kCellColumns, '-') + "+" + Pad(text, middleColumns) + "+"
                   + std::string(kCellColumns, '-') + "+\n";
        }
        for (int line = 0; line < kCellLines; ++line) {
            out += "|";
            for (int col = 0; col < 4; ++col) {
                const int r = kLayout[row][col];
                if (r >= 0) {
                    const auto &text = cells[r];
                    out += Pad(line < static_cast<int>(text.size()) ? text[line] : "", kCellColumns) + "|";
                } else if (col == 1) {
                    const int m = (row - 1) * (kCellLines + 1) + line;
                    out += Pad(m < static_cast<int>(middle.size()) ? middle[m] : "", middleColumns) + "|";
                }
            }
            out += "\n";
        }
    }
    out += rule + "\n";
    std::fputs(out.c_str(), stdout);
}

// One line a layer under the text board: its stem and branch, where its 命宫
// stands, its transformations and its moving stars.
void PrintHoroscope(const StarHoroscope &h, const std::string &date)
{
    std::string out = date + "  虚岁 " + std::to_string(h.nominalAge) + "\n";
    const struct {
        const char *label;
        const StarHoroscopeLayer &layer;
        int moving;
    } layers[] = {{"大限", h.decade, 0},
                  {"小限", h.minor, -1},
                  {"流年", h.year, 1},
                  {"流月", h.month, -1},
                  {"流日", h.day, -1}};
    for (const auto &l : layers) {
        out += std::string(l.label) + " ";
        if (!l.layer.present) {
            // Before the first decade (童限) or past the twelfth.
            out += h.nominalAge > 12 ? "（已过十二大限）\n" : "（未起）\n";
            continue;
        }
        if (l.layer.stem)
            out += ItemText(l.layer.stem);
        out += ItemText(l.layer.branch);
        out += " 命宫在";
        out += ItemText(l.layer.lifePalace + 10);
        if (l.layer.stem) {
            static const char *const kMarks[4] = {"禄", "权", "科", "忌"};
            out += "  ";
            for (int k = 0; k < 4; ++k) {
                out += ItemText(l.layer.transformed[k]);
                out += kMarks[k];
                if (k < 3)
                    out += ' ';
            }
        }
        if (l.moving >= 0) {
            out += " ";
            for (int k = 0; k < STAR_MOVING_STARS; ++k) {
                out += ' ';
                out += MovingStarText(l.moving == 1, k);
                out += ItemText(l.layer.movingStars[k] + 10);
            }
        }
        out += "\n";
    }
    std::fputs(out.c_str(), stdout);
}

}  // namespace starchart
