#include "HourCandidates.h"

#include "Gbk.h"

#include <QGridLayout>
#include <QToolButton>

#include <cstring>

namespace {

QString BlockText(const char *cell, int size) { return FromGbk(cell, qsizetype(strnlen(cell, size))); }

QString ItemName(int32_t code)
{
    char text[8] = {};
    return Dll_ItemName(code, text) == 1 ? BlockText(text, sizeof text) : QString();
}

}  // namespace

HourCandidate CandidateOf(double birth, bool male, CastSettings settings, int hour)
{
    settings.hourUnknown = true;
    settings.candidateHour = hour;
    const CastPlan plan = PlanCast(birth, settings);
    static char palaces[STAR_PALACE_BLOCK_SIZE], header[STAR_HEADER_BLOCK_SIZE],
        pillars[STAR_PILLAR_BLOCK_SIZE], luck[STAR_LUCK_BLOCK_SIZE];
    static StarPalaceRow rows[STAR_PALACE_COUNT];
    std::memset(header, 0, sizeof header);
    CastBlocks(plan, male, palaces, header, pillars, luck);
    Dll_PalaceRows(plan.instant, male ? 1 : 0, &plan.options, rows);

    HourCandidate c;
    c.hour = HourName(hour);
    // The bureau's line reads "命局¨金四局": its name is what follows the mark.
    const QString bureauLine =
        BlockText(header + STAR_HEADER_LINE_SIZE * STAR_HEADER_BUREAU, STAR_HEADER_LINE_SIZE);
    c.bureau = bureauLine.mid(bureauLine.indexOf(QChar(0x00A8)) + 1);
    c.hourPillar =
        BlockText(pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_STEM + STAR_PILLAR_CELL_SIZE * 3,
                  STAR_PILLAR_CELL_SIZE)
        + BlockText(pillars + STAR_PILLAR_ROW_SIZE * STAR_PILLAR_BRANCH + STAR_PILLAR_CELL_SIZE * 3,
                    STAR_PILLAR_CELL_SIZE);
    for (int p = 0; p < STAR_PALACE_COUNT; ++p) {
        const char *record = palaces + STAR_PALACE_RECORD_SIZE * p;
        const QString name = BlockText(record + STAR_SLOT_SIZE * STAR_SLOT_PALACE_NAME, STAR_SLOT_TEXT_SIZE);
        const QString branch = ItemName(11 + p);
        if (rows[p].body)
            c.bodyBranch = branch;
        if (name != QStringLiteral("命宫"))
            continue;
        c.lifeBranch = branch;
        QStringList stars;
        for (int i = 0; i < rows[p].count; ++i)
            if (rows[p].displayClass[i] == STAR_CODE_MAIN)
                stars << ItemName(rows[p].star[i]);
        c.lifeStars = stars.isEmpty() ? QStringLiteral("无主星") : stars.join(u' ');
    }
    return c;
}

HourCandidates::HourCandidates(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlHourCandidates"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int hour = 0; hour < 12; ++hour) {
        auto *button = m_buttons[size_t(hour)] = new QToolButton(this);
        button->setObjectName(QStringLiteral("btnHour%1").arg(hour));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        grid->addWidget(button, hour / Columns, hour % Columns);
        connect(button, &QToolButton::clicked, this, [this, hour] { emit chosen(hour); });
    }
}

void HourCandidates::SetBirth(double birth, bool male, const CastSettings &settings)
{
    for (int hour = 0; hour < 12; ++hour) {
        const HourCandidate c = CandidateOf(birth, male, settings, hour);
        QToolButton *button = m_buttons[size_t(hour)];
        button->setText(QStringLiteral("%1时 %2\n命宫%3 %4\n身宫%5 %6")
                            .arg(c.hour, c.hourPillar, c.lifeBranch, c.lifeStars, c.bodyBranch, c.bureau));
        button->setToolTip(QStringLiteral("按%1时排盘").arg(c.hour));
        button->setChecked(hour == settings.candidateHour);
    }
}
