#include "EventLayers.h"

#include "BirthInstant.h"

#include <algorithm>
#include <cmath>

MemberLayers::MemberLayers(const CastPlan &plan, bool male) : m_plan(plan), m_male(male)
{
    char palaces[STAR_PALACE_BLOCK_SIZE] = {}, text[STAR_TEXT_BLOCKS_SIZE] = {};
    CastBlocks(plan, male, palaces, text, text + STAR_HEADER_BLOCK_SIZE,
               text + STAR_HEADER_BLOCK_SIZE + STAR_PILLAR_BLOCK_SIZE);
    for (int r = 0; r < STAR_PALACE_COUNT; ++r)
        m_palaceNames[r] =
            GbkCellText(palaces + STAR_PALACE_RECORD_SIZE * r + STAR_SLOT_SIZE * STAR_SLOT_PALACE_NAME,
                        STAR_SLOT_TEXT_SIZE);
    StarPalaceRow rows[STAR_PALACE_COUNT] = {};
    if (Dll_PalaceRows(plan.instant, male ? 1 : 0, &plan.options, rows) == 1)
        for (int r = 0; r < STAR_PALACE_COUNT; ++r)
            m_stars[r].assign(rows[r].star, rows[r].star + std::clamp(rows[r].count, 0, int(STAR_ROW_STARS)));
}

double MemberLayers::DateOf(const EventDate &date) const
{
    QDate day = date.firstDay();
    if (date.precision() == EventDate::Precision::Month)
        day = QDate(date.year, date.month, 15);
    else if (date.precision() == EventDate::Precision::Year)
        day = QDate(date.year, 7, 1);
    return std::max(KeloDate(day), std::floor(m_plan.instant));
}

EventReading MemberLayers::Read(const EventDate &date) const
{
    EventReading reading;
    reading.date = DateOf(date);
    reading.finest = date.precision() == EventDate::Precision::Year    ? OverlayKind::Year
                     : date.precision() == EventDate::Precision::Month ? OverlayKind::Month
                                                                       : OverlayKind::Day;
    if (KeloDate(date.lastDay()) < std::floor(m_plan.instant)) {
        reading.problem = QStringLiteral("在出生之前");
        return reading;
    }
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    if (reading.date > kLastCalendarDay
        || Dll_Horoscope(m_plan.instant, m_male ? 1 : 0, &m_plan.options, reading.date, &h) != 1) {
        reading.problem = QStringLiteral("超出历法范围（到 2051 年）");
        return reading;
    }
    const struct {
        OverlayKind kind;
        const StarHoroscopeLayer &layer;
    } layers[] = {{OverlayKind::Decade, h.decade},
                  {OverlayKind::Minor, h.minor},
                  {OverlayKind::Year, h.year},
                  {OverlayKind::Month, h.month}};
    for (const auto &[kind, layer] : layers) {
        if (!layer.present || layer.lifePalace < 1 || layer.lifePalace > STAR_PALACE_COUNT)
            continue;
        if (kind == OverlayKind::Month && reading.finest == OverlayKind::Year)
            continue;
        LayerReading l;
        l.kind = kind;
        static const QString names[] = {QStringLiteral("大限"), QStringLiteral("小限"),
                                        QStringLiteral("流年"), QStringLiteral("流月")};
        l.name = names[int(kind)];
        l.stemBranch = (layer.stem ? ItemNameText(layer.stem) : QString()) + ItemNameText(layer.branch);
        l.lifeBranch = ItemNameText(layer.lifePalace + 10);
        l.lifePalace = PalaceName(layer.lifePalace);
        for (int t = 0; layer.stem != 0 && t < 4; ++t) {
            l.stars[t] = ItemNameText(layer.transformed[t]);
            for (int p = 0; p < STAR_PALACE_COUNT; ++p)
                if (std::find(m_stars[p].begin(), m_stars[p].end(), layer.transformed[t]) != m_stars[p].end())
                    l.starPalaces[t] = m_palaceNames[p];
        }
        reading.layers.push_back(l);
    }
    return reading;
}
