// What the reader asks of the board: a palace and its 三方四正 tinted, with
// the line that names their main stars and the 四化 met there; the 自化
// marks beside the stars; and what lies under a click.
#include "KvrDraw.h"

#include "KvrDrawBoard.h"

#include <QStringList>
#include <algorithm>

using namespace kvrboard;

namespace {

int Wrap12(int k) { return (k - 1 + 120) % 12 + 1; }

}  // namespace

std::array<int32_t, 4> TKeloDraw::ThreeWayPalaces(int32_t k)
{
    return {Wrap12(k), Wrap12(k + 4), Wrap12(k + 8), Wrap12(k + 6)};
}

QColor TKeloDraw::ThreeWayTint(bool chosen)
{
    // Pale ambers under the board's text: every colour of it reads on them.
    return chosen ? QColor(255, 226, 150) : QColor(255, 243, 204);
}

QColor TKeloDraw::FlightColor(int kind)
{
    switch (kind) {
    case 0: return kGreen;
    case 1: return kPurple;
    case 2: return kBlue;
    default: return kRed;
    }
}

QColor TKeloDraw::Paper(int k) const
{
    if (ChosenPalace < 1 || ChosenPalace > STAR_PALACE_COUNT)
        return kWhite;
    for (int32_t p : ThreeWayPalaces(ChosenPalace))
        if (p == k)
            return ThreeWayTint(k == ChosenPalace);
    return kWhite;
}

void TKeloDraw::TintCell(int k)
{
    // Inside the grid lines, which keep their black.
    const int32_t inset = (PenWidth + 1) / 2;
    const Point corner = PalacePoint(k, inset, inset);
    canvas->setBrushColor(Paper(k));
    canvas->fillRect(QRect(corner.x, corner.y, CellWidth - 2 * inset + 1, CellHeight - 2 * inset + 1));
}

int32_t TKeloDraw::PalaceAt(int32_t x, int32_t y) const
{
    if (CellWidth <= 0 || CellHeight <= 0 || x <= OriginX || y <= OriginY)
        return 0;
    const int32_t dx = x - OriginX, dy = y - OriginY;
    if (dx % CellWidth == 0 || dy % CellHeight == 0)
        return 0;  // on a grid line
    const int column = dx / CellWidth, row = dy / CellHeight;
    for (int k = 1; k <= STAR_PALACE_COUNT; ++k)
        if (kCellColumn[k] == column && kCellRow[k] == row)
            return k;
    return 0;
}

TKeloDraw::Spot TKeloDraw::SpotAt(int32_t x, int32_t y) const
{
    Spot spot;
    spot.palace = PalaceAt(x, y);
    HitTest(x, y, spot.name, &spot.shown);
    const QRect &stem = m_stemBoxes[spot.palace];
    if (!spot.name.isEmpty())
        spot.part = spot.palace && spot.name == SlotText(spot.palace, STAR_SLOT_PALACE_NAME)
                        ? Spot::PalaceName
                        : Spot::Item;
    else if (spot.palace && stem.isValid() && stem.left() < x && x < stem.left() + stem.width()
             && stem.top() < y && y < stem.top() + stem.height())
        spot.part = Spot::Stem;
    else if (spot.palace)
        spot.part = Spot::Cell;
    return spot;
}

int TKeloDraw::FlightKindOf(int from, const QString &star) const
{
    for (int t = 0; t < 4 && HasFlights(); ++t)
        if (ItemNameText(Flights.palace[from - 1].star[t]) == star)
            return t;
    return -1;
}

void TKeloDraw::DrawFlightMarks(int k)
{
    if (!ShowSelfMarks && FlightPalace != k)
        return;
    // A star transformed by its own palace's stem: the transformation in a
    // frame of the flight's colour, in the free line under its brightness.
    const int32_t C = CharHeight, P = PenWidth, w = StarTextHeight(k);
    const int32_t h = std::max<int32_t>(1, w - 2 * P);
    const QColor paper = Paper(k);
    int32_t dx = CellWidth - C - 3 * P;
    for (int s = 0; s < StarCount(k); ++s, dx -= StarColumnStep(k)) {
        const QString star = StarNameAt(k, s);
        const int t = star.isEmpty() ? -1 : FlightKindOf(k, star);
        if (t < 0 || !Flights.palace[k - 1].self[t])
            continue;
        const Point pt = PalacePoint(k, dx, 4 * P + 2 * C + 2 * P + C);
        canvas->saveFont();
        canvas->setFontHeight(-h);
        DrawHorizontal(pt.x + P, pt.y + P, false, paper, FlightColor(t), kTransformMarks[t]);
        canvas->restoreFont();
        canvas->setPenColor(FlightColor(t));
        canvas->setPenWidth(P);
        canvas->moveTo(pt.x, pt.y);
        canvas->lineTo(pt.x + w - 1, pt.y);
        canvas->lineTo(pt.x + w - 1, pt.y + w - 1);
        canvas->lineTo(pt.x, pt.y + w - 1);
        canvas->lineTo(pt.x, pt.y);
        AddHitRegion(QStringLiteral("自化") + kTransformMarks[t], pt.x, pt.y, w, w);
    }
}

QString TKeloDraw::ThreeWayText(int32_t k) const
{
    if (k < 1 || k > STAR_PALACE_COUNT)
        return {};
    const std::array<int32_t, 4> palaces = ThreeWayPalaces(k);
    // The main stars and the natal 四化 of a palace as the board holds them.
    auto isMain = [&](int p, int s) {
        return UseAllStars ? AllStars[p - 1].displayClass[s] == STAR_CODE_MAIN
                           : SlotCode(p, STAR_SLOT_STAR + s) == STAR_CODE_MAIN;
    };
    auto natalMark = [&](int p, int s) {
        return UseAllStars ? ItemNameText(AllStars[p - 1].transformation[s])
                           : SlotText(p, STAR_SLOT_TRANSFORM + s);
    };
    QStringList parts;
    QStringList met[4];  // the natal 四化 met, by kind
    for (int32_t p : palaces) {
        QStringList mains;
        for (int s = 0; s < StarCount(p); ++s) {
            const QString star = StarNameAt(p, s);
            if (star.isEmpty())
                continue;
            if (isMain(p, s))
                mains << star;
            const QString mark = natalMark(p, s);
            for (int t = 0; t < 4; ++t)
                if (mark == kTransformMarks[t])
                    met[t] << QStringLiteral("化%1 %2（%3）").arg(mark, star, ItemNameText(p + 10));
        }
        parts << QStringLiteral("%1 %2：%3")
                     .arg(SlotText(p, STAR_SLOT_PALACE_NAME), ItemNameText(p + 10),
                          mains.isEmpty() ? QStringLiteral("空宫") : mains.join(QLatin1Char(' ')));
    }
    QStringList transformations;
    for (const QStringList &kind : met)
        transformations << kind;
    // The layers' 四化 that fall on a star of the four palaces.
    for (const OverlayLayer &o : Overlays)
        for (int t = 0; o.layer.present && o.layer.stem != 0 && t < 4; ++t) {
            const QString star = ItemNameText(o.layer.transformed[t]);
            for (int32_t p : palaces)
                for (int s = 0; s < StarCount(p); ++s)
                    if (!star.isEmpty() && StarNameAt(p, s) == star)
                        transformations << QStringLiteral("%1化%2 %3（%4）")
                                               .arg(kLayerNames[int(o.kind)], kTransformMarks[t], star,
                                                    ItemNameText(p + 10));
        }
    QString line = parts.join(QStringLiteral(" · "));
    if (!transformations.isEmpty())
        line += QStringLiteral(" — ") + transformations.join(QLatin1Char(' '));
    return line;
}
