#include "ChartFacts.h"

#include "Gbk.h"

#include <QByteArray>

#include <cstring>

namespace chartsearch {

namespace {

// The GBK forms of the texts the blocks are read by, made once.
struct BlockWords {
    char life[8] = {};                 // 命宫
    char stems[10][2];                 // 甲 .. 癸
    char branches[12][2];              // 子 .. 亥
    char digits[11][2];                // 零 一 … 九, and 〇 for 零
    char cycles[kCycles][12][8] = {};  // each cycle's twelve names

    BlockWords()
    {
        char text[8];
        auto item = [&](int code) {
            std::memset(text, 0, sizeof text);
            Dll_ItemName(code, text);
            return text;
        };
        std::memcpy(life, item(23), sizeof life);
        for (int s = 0; s < 10; ++s)
            std::memcpy(stems[s], item(1 + s), 2);
        for (int b = 0; b < 12; ++b)
            std::memcpy(branches[b], item(11 + b), 2);
        for (int c = 0; c < kCycles; ++c)
            for (int i = 0; i < 12; ++i)
                std::memcpy(cycles[c][i], item(kFirstCycleStar + 12 * c + i), 8);
        const QByteArray numerals = ToGbk(QStringLiteral("零一二三四五六七八九〇"));
        for (int d = 0; d < 11; ++d)
            std::memcpy(digits[d], numerals.constData() + 2 * d, 2);
    }
};

const BlockWords &Words()
{
    static const BlockWords words;
    return words;
}

template <int N>
int IndexOf(const char (&table)[N][2], const char *cell)
{
    for (int i = 0; i < N; ++i)
        if (cell[0] == table[i][0] && cell[1] == table[i][1])
            return i;
    return -1;
}

const char *Slot(const char *palaces, int palace, int slot)
{
    return palaces + STAR_PALACE_RECORD_SIZE * palace + STAR_SLOT_SIZE * slot;
}

int32_t SlotCode(const char *slot)
{
    int32_t code;
    std::memcpy(&code, slot + STAR_SLOT_CODE_OFFSET, sizeof code);
    return code;
}

// The lunar year the header's date line names in its four numerals
// ("农历¨一九九零年…"); -1 when it names none.
int LunarYear(const char *line)
{
    const BlockWords &w = Words();
    int year = 0, numerals = 0;
    for (int i = 0; i + 1 < STAR_HEADER_LINE_SIZE && line[i] != 0 && numerals < 4;) {
        if (static_cast<unsigned char>(line[i]) < 0x80) {
            ++i;
            continue;
        }
        const int digit = IndexOf(w.digits, line + i);
        if (digit >= 0) {
            year = year * 10 + digit % 10;
            ++numerals;
        } else if (numerals > 0) {
            return -1;
        }
        i += 2;
    }
    return numerals == 4 ? year : -1;
}

}  // namespace

ChartCaster::ChartCaster()
{
    Words();
    m_flights.version = STAR_FLIGHTS_VERSION;
}

bool ChartCaster::cast(const CastPlan &plan, bool male, unsigned needs, ChartFacts *facts)
{
    const uint8_t sex = male ? 1 : 0;
    if (needs & (NeedRows | NeedCycles))
        std::memset(facts->stars, 0, sizeof facts->stars);
    if (needs & (NeedBlocks | NeedCycles)) {
        m_header[0] = 0;  // no name
        if (!Dll_PanEx(plan.instant, sex, &plan.options, m_palaces, m_header, m_pillars, m_luck))
            return false;
        readBlocks(facts);
        if (needs & NeedCycles)
            readCycles(facts);
    }
    if (needs & NeedRows) {
        if (!Dll_PalaceRows(plan.instant, sex, &plan.options, m_rows))
            return false;
        std::memset(facts->transformationOf, -1, sizeof facts->transformationOf);
        facts->body = -1;
        for (int p = 0; p < 12; ++p) {
            const StarPalaceRow &row = m_rows[p];
            if (row.body)
                facts->body = int8_t(p);
            for (int i = 0; i < row.count; ++i) {
                const int code = row.star[i];
                if (code <= 0 || code >= kItemCodes)
                    continue;
                facts->stars[p][code >> 6] |= uint64_t(1) << (code & 63);
                const int k = row.transformation[i] - 64;
                if (k >= 0 && k < 4 && code <= kLastTransformable) {
                    facts->transformationOf[code] = int8_t(k);
                    facts->transformed[k] = int8_t(p);
                }
            }
        }
    }
    if (needs & NeedFlights) {
        if (!Dll_Flights(plan.instant, sex, &plan.options, &m_flights))
            return false;
        for (int p = 0; p < 12; ++p)
            for (int k = 0; k < 4; ++k)
                facts->flight[p][k] = int8_t(m_flights.palace[p].toPalace[k] - 1);
    }
    return true;
}

// The stars of the four cycles stand in their own slots of the palace
// block, one a cycle.
void ChartCaster::readCycles(ChartFacts *facts) const
{
    const BlockWords &w = Words();
    for (int p = 0; p < 12; ++p)
        for (int c = 0; c < kCycles; ++c) {
            const char *text = Slot(m_palaces, p, STAR_SLOT_BOSHI + c);
            for (int i = 0; i < 12; ++i)
                if (std::strncmp(text, w.cycles[c][i], STAR_SLOT_TEXT_SIZE) == 0) {
                    const int code = kFirstCycleStar + 12 * c + i;
                    facts->stars[p][code >> 6] |= uint64_t(1) << (code & 63);
                    break;
                }
        }
}

void ChartCaster::readBlocks(ChartFacts *facts) const
{
    const BlockWords &w = Words();
    facts->life = -1;
    facts->bureau = 0;
    for (int p = 0; p < 12; ++p) {
        const char *name = Slot(m_palaces, p, STAR_SLOT_PALACE_NAME);
        if (std::strncmp(name, w.life, STAR_SLOT_TEXT_SIZE) == 0) {
            facts->life = int8_t(p);
            // 命宫's decade starts at the bureau's age.
            facts->bureau = int8_t(SlotCode(name));
        }
    }
    const int year = LunarYear(m_header + STAR_HEADER_LINE_SIZE * STAR_HEADER_LUNAR);
    facts->yearStem = int8_t(year < 0 ? -1 : ((year - 4) % 10 + 10) % 10);
    facts->yearBranch = int8_t(year < 0 ? -1 : ((year - 4) % 12 + 12) % 12);
    for (int column = 0; column < 4; ++column) {
        const char *stem =
            m_pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_STEM + STAR_PILLAR_CELL_SIZE * column;
        const char *branch =
            m_pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_BRANCH + STAR_PILLAR_CELL_SIZE * column;
        facts->pillarStem[column] = int8_t(IndexOf(w.stems, stem));
        facts->pillarBranch[column] = int8_t(IndexOf(w.branches, branch));
    }
}

}  // namespace chartsearch
