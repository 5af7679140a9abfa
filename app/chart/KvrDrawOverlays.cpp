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
    // Hues far from each other and from the board's own six colours.
    case OverlayKind::Decade: return QColor(214, 110, 0);  // orange
    case OverlayKind::Minor: return QColor(70, 100, 170);  // slate blue
    case OverlayKind::Year: return QColor(0, 140, 140);    // teal
    case OverlayKind::Month: return QColor(200, 40, 130);  // magenta
    default: return QColor(110, 140, 0);                   // olive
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

int TKeloDraw::TagLines() const
{
    // As many rows as the most layers transforming one star of the board.
    int most = 0;
    for (int k = 1; k <= STAR_PALACE_COUNT; ++k)
        for (int s = 0; s < StarCount(k); ++s) {
            const QString star = StarNameAt(k, s);
            if (star.isEmpty())
                continue;
            int layers = 0;
            for (const OverlayLayer &o : Overlays)
                for (int t = 0; o.layer.present && o.layer.stem != 0 && t < 4; ++t)
                    layers += ItemNameText(o.layer.transformed[t]) == star ? 1 : 0;
            most = std::max(most, layers);
        }
    return most;
}

void TKeloDraw::DrawOverlays(int k)
{
    const int32_t C = CharHeight, P = PenWidth, L = OverlayLineHeight();
    // The band begins where the natal cell's lower part began.
    int32_t y = PalacePoint(k, 0, NatalCellHeight - 2 * C - 4 * P).y;
    canvas->saveFont();
    canvas->setFontHeight(-L);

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
        DrawHorizontal(x, y, false, kWhite, OverlayColor(o.kind), name);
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
            DrawHorizontal(x, y, false, kWhite, OverlayColor(o.kind), name);
            AddHitRegion(name, x, y, 2 * L, L);
            x += 2 * L + L / 2;
            ++onLine;
        }
    }
    // The 四化 tags of the layers, white on the layer's colour as the natal
    // marks are drawn, under the natal star they fall on: the first row in
    // the gap under the natal marks, any further row below the moving stars.
    static const QString kMarks[4] = {QStringLiteral("禄"), QStringLiteral("权"), QStringLiteral("科"),
                                      QStringLiteral("忌")};
    static const QString kLayerNames[5] = {QStringLiteral("大限"), QStringLiteral("小限"),
                                           QStringLiteral("流年"), QStringLiteral("流月"),
                                           QStringLiteral("流日")};
    const int32_t firstRow = PalacePoint(k, 0, 4 * P + 2 * C + 2 * P + 2 * C + 4 * P + C + P).y;
    const int32_t laterRows =
        PalacePoint(k, 0, NatalCellHeight - 2 * C - 4 * P).y + (1 + MovingStarLines()) * L;
    int32_t dx = CellWidth - C - 3 * P;
    for (int s = 0; s < StarCount(k); ++s, dx -= StarColumnStep(k)) {
        const QString star = StarNameAt(k, s);
        if (star.isEmpty())
            continue;
        int row = 0;
        for (const OverlayLayer &o : Overlays) {
            for (int t = 0; o.layer.present && o.layer.stem != 0 && t < 4; ++t) {
                if (ItemNameText(o.layer.transformed[t]) != star)
                    continue;
                const int32_t ty = row == 0 ? firstRow : laterRows + (row - 1) * L;
                const Point pt = PalacePoint(k, dx, 0);
                DrawHorizontal(pt.x, ty, false, OverlayColor(o.kind), kWhite, kMarks[t]);
                AddHitRegion(kLayerNames[int(o.kind)] + QStringLiteral("化") + kMarks[t], pt.x, ty, L, L);
                ++row;
            }
        }
    }
    canvas->restoreFont();
}
