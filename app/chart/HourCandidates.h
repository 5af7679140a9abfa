#pragma once
// The twelve charts of a birth whose hour is unknown (时辰不详), one a 时辰,
// side by side in a compact view: for each its 时辰, the 命宫's branch and
// main stars, the 身宫's branch, the 五行局 and the hour pillar. A click on
// one opens it full size on the board.

#include "ChartCast.h"

#include <QString>
#include <QWidget>
#include <array>

class QToolButton;

// What the compact view shows of one candidate chart.
struct HourCandidate {
    QString hour;        // "子"
    QString lifeBranch;  // "午"
    QString lifeStars;   // "紫微 天府", or "无主星"
    QString bodyBranch;  // "子"
    QString bureau;      // "水二局"
    QString hourPillar;  // "丙子"
};
// The candidate chart of `hour` (0 子 .. 11 亥) of a birth on the day of
// `birth`, cast as settings say.
HourCandidate CandidateOf(double birth, bool male, CastSettings settings, int hour);

class HourCandidates : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 6;
    explicit HourCandidates(QWidget *parent = nullptr);

    // The twelve candidates of a birth, `chosen` marked as the one on the board.
    void SetBirth(double birth, bool male, const CastSettings &settings);
    QToolButton *Button(int hour) const { return m_buttons[size_t(hour)]; }

signals:
    void chosen(int hour);

private:
    std::array<QToolButton *, 12> m_buttons{};
};
