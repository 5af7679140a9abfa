// A palace's cell: its star columns (the ten lines of the palace block, or
// every star of the palace above 100 %), the cycle stars, the palace name
// with its decade and 身, the stem and branch and the 长生 stage.
#include "KvrDraw.h"

#include "KvrDrawBoard.h"

#include <algorithm>

using namespace kvrboard;

int TKeloDraw::StarCount(int k) const
{
    if (UseAllStars)
        return AllStars[k - 1].count;
    return STAR_STARS_SHOWN;
}

QString TKeloDraw::StarNameAt(int k, int s) const
{
    if (UseAllStars)
        return s < AllStars[k - 1].count ? ItemNameText(AllStars[k - 1].star[s]) : QString();
    return SlotText(k, STAR_SLOT_STAR + s);
}

// Columns C + P apart; a palace with more stars than fit closes them up.
int32_t TKeloDraw::StarColumnStep(int k) const
{
    const int32_t C = CharHeight, P = PenWidth;
    const int n = StarCount(k);
    const int32_t room = CellWidth - C - 7 * P;  // from the rightmost column to the left edge
    if (!UseAllStars || n <= 1 || (n - 1) * (C + P) <= room)
        return C + P;
    return std::max<int32_t>(1, room / (n - 1));
}

int32_t TKeloDraw::StarTextHeight(int k) const { return std::min(CharHeight, StarColumnStep(k) - PenWidth); }

void TKeloDraw::DrawAllStars(int k)
{
    const int32_t P = PenWidth, step = StarColumnStep(k), c = StarTextHeight(k);
    const StarPalaceRow &row = AllStars[k - 1];
    const QColor paper = Paper(k);
    canvas->saveFont();
    canvas->setFontHeight(-c);
    // Vertical texts at this palace's text height.
    auto vertical = [&](int32_t x, int32_t y, const QString &text, const QColor &font, const QColor &back) {
        if (text.isEmpty())
            return;
        canvas->setFontColor(font);
        canvas->setBrushColor(back);
        for (qsizetype i = 0; i < text.size(); ++i)
            canvas->textOut(x, y + int32_t(i) * c, text.mid(i, 1));
    };
    int32_t dx = CellWidth - CharHeight - 3 * P;
    for (int s = 0; s < row.count; ++s, dx -= step) {
        Point pt = PalacePoint(k, dx, 4 * P);
        const QString star = ItemNameText(row.star[s]);
        vertical(pt.x, pt.y, star, ClassColor(row.displayClass[s]), paper);
        AddHitRegion(star, pt.x, pt.y, c, 2 * c);
        pt.y += 2 * CharHeight + 2 * P;
        char gbk[8] = {};
        if (Dll_BrightnessName(row.brightness[s], gbk))
            vertical(pt.x, pt.y, GbkCellText(gbk, sizeof gbk), ClassColor(STAR_CODE_BRIGHTNESS), paper);
        pt.y += 2 * CharHeight + 4 * P;
        if (row.transformation[s]) {
            const QString mark = ItemNameText(row.transformation[s]);
            vertical(pt.x, pt.y, mark, kWhite, ClassColor(STAR_CODE_TRANSFORM));
            AddHitRegion(mark, pt.x, pt.y, c, c);
        }
    }
    canvas->restoreFont();
}

void TKeloDraw::DrawPalace(int k, int &lifePalaceFound)
{
    const int32_t C = CharHeight, P = PenWidth, W = CellWidth, H = CellHeight;
    // Texts are written on the cell's paper: white, or the 三方四正 tint.
    const QColor paper = Paper(k);
    if (paper != kWhite)
        TintCell(k);

    // Ten star columns from the cell's right edge leftwards: name, brightness
    // below it, transformation mark below that (white on its colour).
    int32_t dx = W - C - 3 * P;
    for (int s = 0; s < STAR_STARS_SHOWN && !UseAllStars; ++s) {
        Point pt = PalacePoint(k, dx, 4 * P);
        const QString star = SlotText(k, STAR_SLOT_STAR + s);
        DrawVertical(pt.x, pt.y, star, ClassColor(SlotCode(k, STAR_SLOT_STAR + s)), paper);
        AddHitRegion(star, pt.x, pt.y, C, 2 * C);
        pt.y += 2 * C + 2 * P;
        DrawVertical(pt.x, pt.y, SlotText(k, STAR_SLOT_BRIGHTNESS + s),
                     ClassColor(SlotCode(k, STAR_SLOT_BRIGHTNESS + s)), paper);
        pt.y += 2 * C + 4 * P;
        const QString mark = SlotText(k, STAR_SLOT_TRANSFORM + s);
        DrawVertical(pt.x, pt.y, mark, kWhite, ClassColor(SlotCode(k, STAR_SLOT_TRANSFORM + s)));
        AddHitRegion(mark, pt.x, pt.y, C, C);
        dx -= C + P;
    }

    // The 博士, 将前 and 岁前 cycle stars in the lower left; the two cycles
    // share names (病符), so the lookup name carries the cycle's digit.
    dx = 4 * P;
    const int32_t lowerY = H - 2 * C - 4 * P;
    Point pt{};
    for (int s = STAR_SLOT_BOSHI; s <= STAR_SLOT_SUIQIAN; ++s) {
        pt = PalacePoint(k, dx, lowerY);
        const QString star = SlotText(k, s);
        DrawVertical(pt.x, pt.y, star, ClassColor(SlotCode(k, s)), paper);
        if (!star.isEmpty())
            AddHitRegion(star + QString::number(s - STAR_SLOT_BOSHI + 1), pt.x, pt.y, C, 2 * C);
        dx += C + P;
    }

    // Palace name, its decade range below and the body mark beside it.
    const int32_t x = pt.x + 3 * C, y = pt.y;
    const QString palaceName = SlotText(k, STAR_SLOT_PALACE_NAME);
    DrawHorizontal(x, y, false, paper, kBlack, palaceName);
    AddHitRegion(palaceName, x, y, 2 * C, C);
    if (palaceName == kLifePalaceName) {
        LifePalace = k;
        lifePalaceFound = k;
    }
    // The decade's ten years, its first age and its last, as the strip of
    // decades writes them.
    const int64_t age = SlotCode(k, STAR_SLOT_PALACE_NAME);
    DrawHorizontal(x, y + C, false, paper, kBlack, QStringLiteral("%1-%2").arg(age).arg(age + 9));
    if (UseAllStars)
        DrawAllStars(k);
    const QString body =
        UseAllStars ? (AllStars[k - 1].body ? QStringLiteral("身") : QString()) : SlotText(k, STAR_SLOT_BODY);
    DrawHorizontal(x + 2 * C, y, false, paper,
                   ClassColor(UseAllStars ? STAR_CODE_BODY : SlotCode(k, STAR_SLOT_BODY)), body);
    AddHitRegion(body, x + 2 * C, y, C, C);

    // Stem and branch of the palace, the 长生 stage one column to its left.
    pt = PalacePoint(k, W - C - 3 * P, lowerY);
    if (RecordHits)
        m_stemBoxes[k] = QRect(pt.x, pt.y, C, 2 * C);
    DrawVertical(pt.x, pt.y, SlotText(k, STAR_SLOT_STEM_BRANCH),
                 ClassColor(SlotCode(k, STAR_SLOT_STEM_BRANCH)), paper);
    DrawVertical(pt.x - C - P, pt.y, SlotText(k, STAR_SLOT_CHANGSHENG),
                 ClassColor(SlotCode(k, STAR_SLOT_CHANGSHENG)), paper);
    if (HasFlights())
        DrawFlightMarks(k);
    if (!Overlays.empty() || (ShowInwardMarks && HasFlights()))
        DrawOverlays(k);
}
