// The figures drawn across the board: the red figure joining the life
// palace with its three-way palaces, and the flights of a palace's stem.
#include "KvrDraw.h"

#include "KvrDrawBoard.h"

#include <cmath>

using namespace kvrboard;

void TKeloDraw::DrawLifeTriangle(int k0)
{
    if (k0 < 1 || k0 > 12)
        return;  // no palace of this chart is the life palace
    const Point middle = PalacePoint(0, 0, 0);
    const int32_t hw = CellWidth / 2, hh = CellHeight / 2;
    auto point = [&](int k) { return Point{middle.x + kInnerEdgeX[k] * hw, middle.y + kInnerEdgeY[k] * hh}; };
    // The trines four palaces on and four back, then the palace opposite.
    const auto [self, k1, k2, k3] = ThreeWayPalaces(k0);
    canvas->setPenColor(kRed);
    canvas->setPenWidth(PenWidth);
    canvas->moveTo(point(k0).x, point(k0).y);
    canvas->lineTo(point(k1).x, point(k1).y);
    canvas->lineTo(point(k2).x, point(k2).y);
    canvas->lineTo(point(k0).x, point(k0).y);
    canvas->lineTo(point(k3).x, point(k3).y);
}

void TKeloDraw::DrawFlights()
{
    // Each of the four transformations of FlightPalace's stem flies to the
    // palace where its star stands: an arrow in the transformation's colour
    // across the middle block, from a point four fifths of the way from the
    // block's centre to the palace's inner edge (inside the red figure) to
    // the target's, the four side by side, each labelled at its middle,
    // white on its colour. A flight into its own palace (自化) is marked
    // beside its star instead.
    const int32_t C = CharHeight, P = PenWidth;
    const Point middle = PalacePoint(0, 0, 0);
    const int32_t hw = CellWidth / 2, hh = CellHeight / 2;
    const QPointF centre(middle.x + 2 * hw, middle.y + 2 * hh);
    auto anchor = [&](int k) {
        return centre
               + (QPointF(middle.x + kInnerEdgeX[k] * hw, middle.y + kInnerEdgeY[k] * hh) - centre) * 0.8;
    };
    auto at = [](const QPointF &p) { return p.toPoint(); };
    const StarPalaceFlights &from = Flights.palace[FlightPalace - 1];
    const double head = C * 2.0 / 3;
    // The arrows first, then their labels over them.
    for (const bool labels : {false, true})
        for (int t = 0; t < 4; ++t) {
            const int to = from.toPalace[t];
            if (to < 1 || to > STAR_PALACE_COUNT || to == FlightPalace)
                continue;
            QPointF a = anchor(FlightPalace), b = anchor(to);
            const QPointF along = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
            const QPointF across(-along.y(), along.x());
            const QPointF shift = across * double((2 * t - 3) * 3 * P);
            a += shift;
            b += shift;
            if (!labels) {
                canvas->setPenColor(FlightColor(t));
                canvas->setPenWidth(2 * P);
                canvas->moveTo(at(a).x(), at(a).y());
                canvas->lineTo(at(b).x(), at(b).y());
                for (const double side : {-1.0, 1.0}) {
                    const QPointF barb = b - along * head + across * (side * head / 2);
                    canvas->moveTo(at(b).x(), at(b).y());
                    canvas->lineTo(at(barb).x(), at(barb).y());
                }
                continue;
            }
            // Labels of flights into one palace stand one behind another.
            int before = 0, into = 0;
            for (int u = 0; u < 4; ++u) {
                into += from.toPalace[u] == to ? 1 : 0;
                before += u < t && from.toPalace[u] == to ? 1 : 0;
            }
            const QPointF label = (a + b) / 2 + along * ((before - (into - 1) / 2.0) * (C + 2 * P));
            const int32_t x = int32_t(std::lround(label.x())) - C / 2;
            const int32_t y = int32_t(std::lround(label.y())) - C / 2;
            DrawHorizontal(x, y, false, FlightColor(t), kWhite, kTransformMarks[t]);
            AddHitRegion(QStringLiteral("飞化") + kTransformMarks[t], x, y, C, C);
        }
    canvas->setPenWidth(P);
}
