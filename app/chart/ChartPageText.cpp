// The chart shown as text, to paste into notes or a message: the header,
// the pillars, every palace with its stars, the layers shown and how the
// chart was cast.

#include "ChartPage.h"

#include "BirthInstant.h"
#include "ChartText.h"
#include "Gbk.h"
#include "HoroscopeBar.h"
#include "TrueSolarTime.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>

QString ChartPage::ChartAsText() const
{
    if (!m_hasChart)
        return {};
    const CastPlan plan = m_showingOther ? m_plan.At(m_boundary.otherInstant) : m_plan;
    // The blocks as drawn, and the rows and the layers cast with the same
    // options.
    StarPalaceRow rows[STAR_PALACE_COUNT];
    Dll_PalaceRows(plan.instant, Sex ? 1 : 0, &plan.options, rows);
    chart_text::ChartTextInput input;
    input.palaces = PalaceBlock;
    input.header = TextBlock;
    input.pillars = TextBlock + STAR_HEADER_BLOCK_SIZE;
    input.luck = TextBlock + STAR_HEADER_BLOCK_SIZE + STAR_PILLAR_BLOCK_SIZE;
    input.rows = rows;
    input.options = plan.options;
    input.cast = plan.instant;
    input.birth = InstantMinuteText(Birthday).toStdString();
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    if (!KeloDraw.Overlays.empty()
        && Dll_Horoscope(plan.instant, Sex ? 1 : 0, &plan.options, barHoroscope->ChosenDate(), &h) == 1) {
        input.horoscope = &h;
        // The layers on the board, as the OverlayKind order is the text's.
        static_assert(int(OverlayKind::Minor) == 1 && int(OverlayKind::Day) == 4);
        input.layers = 0;
        for (const OverlayLayer &shown : KeloDraw.Overlays)
            input.layers |= 1u << unsigned(shown.kind);
        input.date =
            KeloToDate(barHoroscope->ChosenDate()).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    }
    // How it was cast: the pieces of the line below the board the text does
    // not tell from the options itself (the conventions, the school and how
    // the terms were compared).
    const QString note = CastNote();
    for (const QString &piece :
         note.mid(note.indexOf(u'：') + 1).split(QStringLiteral("；"), Qt::SkipEmptyParts))
        if (!piece.startsWith(QStringLiteral("四化：")) && !piece.startsWith(QStringLiteral("子时："))
            && !piece.startsWith(QStringLiteral("闰月：")) && !piece.startsWith(QStringLiteral("节气")))
            input.castLines.push_back(piece.toStdString());
    const std::string text = chart_text::ChartText(input, false, [](std::string_view gbk) {
        return FromGbk(gbk.data(), qsizetype(gbk.size())).toStdString();
    });
    return QString::fromStdString(text);
}

void ChartPage::CopyAsText() { QGuiApplication::clipboard()->setText(ChartAsText()); }
