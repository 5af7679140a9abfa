// The layers of the chart over time drawn over the natal board: their
// colours and marks, the band each cell grows by, and what a layer writes in
// a palace (its palace names, the moving stars, the 四化 tags).
#include "KvrDraw.h"

#include "KvrDrawBoard.h"

#include <algorithm>

using namespace kvrboard;

QColor TKeloDraw::OverlayColor(OverlayKind kind)
{
    switch (kind) {
    // Colours that stay apart at the board's 14 pixels, from each other and
    // from the board's own six: at least 27 apart by CIEDE2000, and apart in
    // lightness and red-green too, which small text keeps better than
    // yellow-blue; each dark enough to carry white text.
    case OverlayKind::Decade: return QColor(184, 120, 0);  // ochre
    case OverlayKind::Minor: return QColor(64, 104, 104);  // slate green
    case OverlayKind::Year: return QColor(16, 144, 224);   // azure
    case OverlayKind::Month: return QColor(216, 96, 160);  // rose
    default: return QColor(112, 72, 56);                   // brown
    }
}

QString TKeloDraw::OverlayPrefix(OverlayKind kind)
{
    switch (kind) {
    case OverlayKind::Decade: return QStringLiteral("大");
    case OverlayKind::Minor: return QStringLiteral("小");
    case OverlayKind::Year: return QStringLiteral("流");
    case OverlayKind::Month: return QStringLiteral("月");
    default: return QStringLiteral("日");
    }
}

int32_t TKeloDraw::OverlayLineHeight() const
{
    return std::max<int32_t>(1, int32_t(RoundHalfEven(int64_t(CharHeight) * 6, 7)));
}

int32_t TKeloDraw::MovingStarsPerLine() const
{
    // Two characters and a gap of half a character each.
    const int32_t each = 2 * OverlayLineHeight() + OverlayLineHeight() / 2;
    return std::max<int32_t>(1, (CellWidth - 8 * PenWidth) / std::max<int32_t>(1, each));
}

int TKeloDraw::MovingStarLines() const
{
    int most = 0;
    for (int k = 1; k <= STAR_PALACE_COUNT; ++k) {
        int count = 0;
        for (const OverlayLayer &o : Overlays)
            if (o.kind == OverlayKind::Decade || o.kind == OverlayKind::Year)
                for (int32_t palace : o.layer.movingStars)
                    count += palace == k ? 1 : 0;
        most = std::max(most, (count + MovingStarsPerLine() - 1) / MovingStarsPerLine());
    }
    return most;
}

int TKeloDraw::TagsOfStar(int k, const QString &star) const
{
    // Its 向心 mark, when asked for, and each layer transforming it.
    int tags = 0;
    if (ShowInwardMarks && HasFlights())
        for (int t = 0; t < 4; ++t)
            tags += ItemNameText(Flights.palace[k - 1].fromOpposite[t]) == star ? 1 : 0;
    for (const OverlayLayer &o : Overlays)
        for (int t = 0; o.layer.present && o.layer.stem != 0 && t < 4; ++t)
            tags += ItemNameText(o.layer.transformed[t]) == star ? 1 : 0;
    return tags;
}

int TKeloDraw::TagLines() const
{
    // As many rows as the most tags under one star of the board.
    int most = 0;
    for (int k = 1; k <= STAR_PALACE_COUNT; ++k)
        for (int s = 0; s < StarCount(k); ++s) {
            const QString star = StarNameAt(k, s);
            if (!star.isEmpty())
                most = std::max(most, TagsOfStar(k, star));
        }
    return most;
}

void TKeloDraw::DrawOverlays(int k)
{
    const int32_t C = CharHeight, P = PenWidth, L = OverlayLineHeight();
    canvas->saveFont();
    canvas->setFontHeight(-L);
    const QColor paper = Paper(k);

    // Under each star, its tags one row after another: the 向心 mark (its
    // transformation in the flight's colour), then the 四化 of the layers,
    // white on the layer's colour as the natal marks are drawn. The first
    // row takes the gap under the natal marks; the cell grows by the others.
    const int32_t firstRow = PalacePoint(k, 0, 4 * P + 2 * C + 2 * P + 2 * C + 4 * P + C + P).y;
    const bool inward = ShowInwardMarks && HasFlights();
    int32_t dx = CellWidth - C - 3 * P;
    for (int s = 0; s < StarCount(k); ++s, dx -= StarColumnStep(k)) {
        const QString star = StarNameAt(k, s);
        if (star.isEmpty())
            continue;
        const int32_t x = PalacePoint(k, dx, 0).x;
        int32_t y = firstRow;
        for (int t = 0; inward && t < 4; ++t) {
            if (ItemNameText(Flights.palace[k - 1].fromOpposite[t]) != star)
                continue;
            DrawHorizontal(x, y, false, paper, FlightColor(t), kTransformMarks[t]);
            AddHitRegion(QStringLiteral("向心") + kTransformMarks[t], x, y, L, L);
            y += L;
        }
        for (const OverlayLayer &o : Overlays) {
            for (int t = 0; o.layer.present && o.layer.stem != 0 && t < 4; ++t) {
                if (ItemNameText(o.layer.transformed[t]) != star)
                    continue;
                DrawHorizontal(x, y, false, OverlayColor(o.kind), kWhite, kTransformMarks[t]);
                AddHitRegion(kLayerNames[int(o.kind)] + QStringLiteral("化") + kTransformMarks[t], x, y, L,
                             L);
                y += L;
            }
        }
    }
    if (Overlays.empty()) {
        canvas->restoreFont();
        return;
    }

    // The band of the layers' names and moving stars begins where the natal
    // cell's lower part began, below the rows of tags that pass the gap.
    int32_t y = PalacePoint(k, 0, NatalCellHeight - 2 * C - 4 * P).y + std::max(0, m_tagLines - 1) * L;

    // The names the layers give this palace: 大命, 流财, ...
    int32_t x = PalacePoint(k, 4 * P, 0).x;
    for (const OverlayLayer &o : Overlays) {
        if (!o.layer.present)
            continue;
        // 大命, 流财 ...: the layer's mark and the palace's first character,
        // 奴仆 written 友 as the short names are.
        const QString palace = ItemNameText(o.layer.palaceNames[k - 1]);
        const QString name = OverlayPrefix(o.kind)
                             + (palace == QStringLiteral("奴仆") ? QStringLiteral("友") : palace.left(1));
        DrawHorizontal(x, y, false, paper, OverlayColor(o.kind), name);
        // The decade's and the year's names have explanations of their own;
        // the other layers are explained by the layer.
        const QString lookup = o.kind == OverlayKind::Decade || o.kind == OverlayKind::Year ? name
                               : o.kind == OverlayKind::Minor ? QStringLiteral("小限")
                               : o.kind == OverlayKind::Month ? QStringLiteral("流月")
                                                              : QStringLiteral("流日");
        AddHitRegion(lookup, x, y, 2 * L, L);
        x += 2 * L + L / 2;
    }
    y += L;

    // The moving stars of the decade and the year in this palace.
    const int32_t left = PalacePoint(k, 4 * P, 0).x;
    x = left;
    int onLine = 0;
    for (const OverlayLayer &o : Overlays) {
        if (o.kind != OverlayKind::Decade && o.kind != OverlayKind::Year)
            continue;
        for (int star = 0; star < STAR_MOVING_STARS; ++star) {
            if (o.layer.movingStars[star] != k)
                continue;
            if (onLine == MovingStarsPerLine()) {
                onLine = 0;
                x = left;
                y += L;
            }
            char gbk[8] = {};
            Dll_MovingStarName(o.kind == OverlayKind::Year ? 1 : 0, star, gbk);
            const QString name = GbkCellText(gbk, sizeof gbk);
            DrawHorizontal(x, y, false, paper, OverlayColor(o.kind), name);
            AddHitRegion(name, x, y, 2 * L, L);
            x += 2 * L + L / 2;
            ++onLine;
        }
    }
    canvas->restoreFont();
}
