#pragma once
// The layers of the chart over time an event falls in: for its date, the
// 大限, 小限, 流年 and 流月 of the member's chart, each with its 命宫 (the
// branch, and the natal palace it lies on) and its four transformations (the
// star, and the natal palace the star stands in). The chart is the one the
// chart page draws: cast by the member's plan (conventions, true solar time,
// school of the four transformations), its layers by the engine's
// Dll_Horoscope at the date the chart page's strips go to.

#include "ChartCast.h"
#include "KvrDraw.h"
#include "LifeEvents.h"

#include <QString>
#include <array>
#include <vector>

struct LayerReading {
    OverlayKind kind = OverlayKind::Decade;
    QString name;                        // 大限 小限 流年 流月
    QString stemBranch;                  // 丙寅; the branch alone for the 小限
    QString lifeBranch;                  // the branch of the layer's 命宫
    QString lifePalace;                  // the natal palace it lies on: 夫妻
    std::array<QString, 4> stars;        // 禄 权 科 忌: the star (none for the 小限)
    std::array<QString, 4> starPalaces;  // the natal palace where each stands
};

struct EventReading {
    double date = 0;                        // the day the layers are read at
    OverlayKind finest = OverlayKind::Day;  // the finest layer the date's precision gives
    std::vector<LayerReading> layers;       // those present, coarsest first
    QString problem;                        // why there are none: before the birth, past the calendar
};

// One member's chart, cast once, read at any number of dates.
class MemberLayers {
public:
    MemberLayers(const CastPlan &plan, bool male);

    // The day an event's layers are read at: the day itself, the 15th of a
    // month, the 1st of July of a year (within the lunar year of that
    // year), and never before the birth's day.
    double DateOf(const EventDate &date) const;
    EventReading Read(const EventDate &date) const;

    // The natal palace of palace p (1 子 .. 12 亥).
    const QString &PalaceName(int p) const { return m_palaceNames[p - 1]; }

private:
    CastPlan m_plan;
    bool m_male;
    std::array<QString, 12> m_palaceNames;
    std::array<std::vector<int>, 12> m_stars;  // item codes of each palace's stars
};
