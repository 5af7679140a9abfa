// The figures drawn across the board: the red figure joining the life
// palace with its three-way palaces.
#include "KvrDraw.h"

#include "KvrDrawBoard.h"

using namespace kvrboard;

void TKeloDraw::DrawLifeTriangle(int k0)
{
    if (k0 < 1 || k0 > 12)
        return;  // no palace of this chart is the life palace
    const Point middle = PalacePoint(0, 0, 0);
    const int32_t hw = CellWidth / 2, hh = CellHeight / 2;
    auto point = [&](int k) { return Point{middle.x + kInnerEdgeX[k] * hw, middle.y + kInnerEdgeY[k] * hh}; };
    auto wrap = [](int k) { return k > 12 ? k - 12 : (k < 1 ? k + 12 : k); };
    const int k1 = wrap(k0 + 4), k2 = wrap(k1 + 4), k3 = wrap(k2 - 2);
    canvas->setPenColor(kRed);
    canvas->setPenWidth(PenWidth);
    canvas->moveTo(point(k0).x, point(k0).y);
    canvas->lineTo(point(k1).x, point(k1).y);
    canvas->lineTo(point(k2).x, point(k2).y);
    canvas->lineTo(point(k0).x, point(k0).y);
    canvas->lineTo(point(k3).x, point(k3).y);
}
