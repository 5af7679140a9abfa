#include "ChartFacts.h"

#include <cstring>

namespace chartsearch {

ChartCaster::ChartCaster()
{
    m_codes.version = STAR_CHART_CODES_VERSION;
    m_flights.version = STAR_FLIGHTS_VERSION;
}

bool ChartCaster::cast(const CastPlan &plan, bool male, unsigned needs, ChartFacts *facts)
{
    const uint8_t sex = male ? 1 : 0;
    if (needs & (NeedBlocks | NeedRows | NeedCycles)) {
        if (!Dll_ChartCodes(plan.instant, sex, &plan.options, &m_codes))
            return false;
        readCodes(needs, facts);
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

void ChartCaster::readCodes(unsigned needs, ChartFacts *facts) const
{
    // Stems and branches by item code: 1..10 甲..癸, 11..22 子..亥.
    auto stem = [](int32_t code) { return int8_t(code >= 1 && code <= 10 ? code - 1 : -1); };
    auto branch = [](int32_t code) { return int8_t(code >= 11 && code <= 22 ? code - 11 : -1); };
    if (needs & NeedBlocks) {
        facts->life = int8_t(m_codes.lifePalace - 1);
        facts->bureau = int8_t(m_codes.bureau);
        facts->yearStem = stem(m_codes.yearStem);
        facts->yearBranch = branch(m_codes.yearBranch);
        for (int column = 0; column < 4; ++column) {
            facts->pillarStem[column] = stem(m_codes.pillarStem[column]);
            facts->pillarBranch[column] = branch(m_codes.pillarBranch[column]);
        }
    }
    if (needs & (NeedRows | NeedCycles))
        std::memset(facts->stars, 0, sizeof facts->stars);
    auto put = [facts](int palace, int code) {
        if (code > 0 && code < kItemCodes)
            facts->stars[palace][code >> 6] |= uint64_t(1) << (code & 63);
    };
    if (needs & NeedCycles)
        for (int p = 0; p < 12; ++p)
            for (int c = 0; c < kCycles; ++c)
                put(p, m_codes.cycles[p][c]);
    if (needs & NeedRows) {
        std::memset(facts->transformationOf, -1, sizeof facts->transformationOf);
        facts->body = int8_t(m_codes.bodyPalace - 1);
        for (int p = 0; p < 12; ++p) {
            const StarPalaceRow &row = m_codes.rows[p];
            for (int i = 0; i < row.count; ++i) {
                const int code = row.star[i];
                put(p, code);
                const int k = row.transformation[i] - 64;
                if (k >= 0 && k < 4 && code > 0 && code <= kLastTransformable) {
                    facts->transformationOf[code] = int8_t(k);
                    facts->transformed[k] = int8_t(p);
                }
            }
        }
    }
}

}  // namespace chartsearch
