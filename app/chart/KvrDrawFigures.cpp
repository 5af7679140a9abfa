// The figures drawn across the board: the red figure joining the life
// palace with its three-way palaces, and the flights of a palace's stem.
#include "KvrDraw.h"

#include "KvrDrawBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

QRect TKeloDraw::InnerEdge(int k) const
{
    const Point middle = PalacePoint(0, 0, 0), cell = PalacePoint(k, 0, 0);
    const int32_t left = std::max(middle.x, cell.x),
                  right = std::min(middle.x + 2 * CellWidth, cell.x + CellWidth);
    const int32_t top = std::max(middle.y, cell.y),
                  bottom = std::min(middle.y + 2 * CellHeight, cell.y + CellHeight);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TKeloDraw::DrawFlights()
{
    // Each of the four transformations of FlightPalace's stem flies to the
    // palace where its star stands: an arrow in the transformation's colour
    // across the middle block to the edge of the target, labelled near its
    // middle, white on its colour. Heads and labels keep off the middle
    // block's texts and off each other: the head slides along the target's
    // edge, the label along its arrow, and beside it when the arrow runs over
    // texts all the way. A flight into its own palace (自化) is marked beside
    // its star instead.
    const int32_t C = CharHeight, P = PenWidth;
    const Point middle = PalacePoint(0, 0, 0);
    const QRect block(middle.x, middle.y, 2 * CellWidth, 2 * CellHeight);
    const StarPalaceFlights &from = Flights.palace[FlightPalace - 1];
    const double head = C * 2.0 / 3;
    std::vector<QRect> taken = m_middleTexts;
    // Whether r keeps off the first `among` boxes taken (all by default).
    auto free = [&](const QRect &r, size_t among = SIZE_MAX) {
        for (size_t i = 0; i < taken.size() && i < among; ++i)
            if (taken[i].intersects(r))
                return false;
        return true;
    };
    auto at = [](const QPointF &p) { return p.toPoint(); };
    // The points of a palace's edge, its middle first, then ever farther out
    // (the corner alone for a corner palace).
    auto edgePoints = [&](int k) {
        const QRect edge = InnerEdge(k);
        std::vector<QPointF> points;
        const bool across = edge.width() > edge.height();
        const int32_t first = across ? edge.left() : edge.top(), last = across ? edge.right() : edge.bottom();
        const int32_t mid = (first + last) / 2, margin = int32_t(head / 2) + 2 * P;
        points.push_back(across ? QPointF(mid, edge.top()) : QPointF(edge.left(), mid));
        for (int32_t d = P; mid - d >= first + margin; d += P)
            for (const int32_t v : {mid - d, mid + d})
                points.push_back(across ? QPointF(v, edge.top()) : QPointF(edge.left(), v));
        return points;
    };
    // An arrow runs from inside FlightPalace's corner of the red figure (four
    // fifths of the way from the block's centre to its edge), the four side
    // by side, to a point just inside the target, and on square to its edge,
    // so that its head stands inside the block however the arrow comes.
    struct Arrow {
        QPointF a, bend, b, along, across;
        bool shown = false;
    };
    const QPointF centre(block.left() + CellWidth, block.top() + CellHeight);
    const QPointF start = centre + (QPointF(InnerEdge(FlightPalace).center()) - centre) * 0.8;
    auto arrowTo = [&](int t, const QPointF &b) {
        Arrow arrow;
        QPointF inward = centre - b;  // a corner's
        if (b.y() == block.top() && b.x() > block.left() && b.x() < block.right())
            inward = QPointF(0, 1);
        else if (b.y() == block.bottom() + 1 && b.x() > block.left() && b.x() < block.right())
            inward = QPointF(0, -1);
        else if (b.x() == block.left() && b.y() > block.top() && b.y() < block.bottom())
            inward = QPointF(1, 0);
        else if (b.x() == block.right() + 1 && b.y() > block.top() && b.y() < block.bottom())
            inward = QPointF(-1, 0);
        inward /= std::hypot(inward.x(), inward.y());
        arrow.b = b;
        arrow.bend = b + inward * (2 * head);
        const QPointF d = arrow.bend - start;
        arrow.a = start + QPointF(-d.y(), d.x()) / std::hypot(d.x(), d.y()) * double((2 * t - 3) * 3 * P);
        arrow.along = -inward;
        arrow.across = QPointF(-arrow.along.y(), arrow.along.x());
        arrow.shown = true;
        return arrow;
    };
    // The box of an arrow's head and its pen.
    auto headBox = [&](const Arrow &arrow) {
        double left = arrow.b.x(), right = left, top = arrow.b.y(), bottom = top;
        for (const double side : {-1.0, 1.0}) {
            const QPointF barb = arrow.b - arrow.along * head + arrow.across * (side * head / 2);
            left = std::min(left, barb.x()), right = std::max(right, barb.x());
            top = std::min(top, barb.y()), bottom = std::max(bottom, barb.y());
        }
        return QRect(QPoint(int32_t(std::floor(left)) - P, int32_t(std::floor(top)) - P),
                     QPoint(int32_t(std::ceil(right)) + P, int32_t(std::ceil(bottom)) + P));
    };
    std::array<Arrow, 4> arrows{};
    for (int t = 0; t < 4; ++t) {
        const int to = from.toPalace[t];
        if (to < 1 || to > STAR_PALACE_COUNT || to == FlightPalace)
            continue;
        // Off the texts and the other heads; where a palace's edge has no
        // such room (the luck pillars along the bottom), off the texts alone.
        const std::vector<QPointF> points = edgePoints(to);
        arrows[t] = arrowTo(t, points.front());
        bool placed = false;
        for (const size_t among : {taken.size(), m_middleTexts.size()}) {
            for (size_t i = 0; i < points.size() && !placed; ++i)
                if (free(headBox(arrowTo(t, points[i])), among)) {
                    arrows[t] = arrowTo(t, points[i]);
                    placed = true;
                }
        }
        taken.push_back(headBox(arrows[t]));
    }
    // The arrows first, then their labels over them.
    for (int t = 0; t < 4; ++t) {
        const Arrow &arrow = arrows[t];
        if (!arrow.shown)
            continue;
        canvas->setPenColor(FlightColor(t));
        canvas->setPenWidth(2 * P);
        canvas->moveTo(at(arrow.a).x(), at(arrow.a).y());
        canvas->lineTo(at(arrow.bend).x(), at(arrow.bend).y());
        canvas->lineTo(at(arrow.b).x(), at(arrow.b).y());
        for (const double side : {-1.0, 1.0}) {
            const QPointF barb = arrow.b - arrow.along * head + arrow.across * (side * head / 2);
            canvas->moveTo(at(arrow.b).x(), at(arrow.b).y());
            canvas->lineTo(at(barb).x(), at(barb).y());
        }
    }
    canvas->setPenWidth(P);
    const QRect inside = block.adjusted(2 * P, 2 * P, -2 * P, -2 * P);
    for (int t = 0; t < 4; ++t) {
        const Arrow &arrow = arrows[t];
        if (!arrow.shown)
            continue;
        const int32_t w = canvas->textWidth(kTransformMarks[t]), h = canvas->textHeight(kTransformMarks[t]);
        auto labelAt = [&](const QPointF &c) {
            return QRect(int32_t(std::lround(c.x())) - w / 2, int32_t(std::lround(c.y())) - h / 2, w, h);
        };
        auto fits = [&](const QRect &r) { return inside.contains(r) && free(r.adjusted(-P, -P, P, P)); };
        // Along the arrow's long stretch.
        const double length = std::hypot(arrow.bend.x() - arrow.a.x(), arrow.bend.y() - arrow.a.y());
        const QPointF mid = (arrow.a + arrow.bend) / 2;
        const QPointF along = length > 0 ? (arrow.bend - arrow.a) / length : arrow.along;
        const QPointF across(-along.y(), along.x());
        QRect label = labelAt(mid);
        bool placed = false;
        // Along the arrow from its middle, then ever farther beside it.
        for (int side = 0; side <= 8 && !placed; ++side)
            for (double s = 0; s <= length / 2 && !placed; s += std::max(1, P)) {
                for (const double sign : {1.0, -1.0}) {
                    for (const double beside : {1.0, -1.0}) {
                        const QPointF c = mid + along * (sign * s) + across * (beside * side * C);
                        if (fits(labelAt(c))) {
                            label = labelAt(c);
                            placed = true;
                            break;
                        }
                        if (side == 0)
                            break;
                    }
                    if (placed || s == 0)
                        break;
                }
            }
        taken.push_back(label);
        DrawHorizontal(label.x(), label.y(), false, FlightColor(t), kWhite, kTransformMarks[t]);
        AddHitRegion(QStringLiteral("飞化") + kTransformMarks[t], label.x(), label.y(), w, h);
    }
}
