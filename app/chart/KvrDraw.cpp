// The board as a whole: its geometry from the canvas font, the chart data it
// keeps, the colours of the palace slots, and Draw, which lays the grid and
// has each part drawn in turn.
#include "KvrDraw.h"

#include "ChartText.h"

#include "Gbk.h"
#include "KvrDrawBoard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace kvrboard;

// The name of an engine item code.
QString ItemNameText(int code)
{
    char gbk[8] = {};
    Dll_ItemName(code, gbk);
    return GbkCellText(gbk, sizeof gbk);
}

QString GbkCellText(const char *cell, int width)
{
    const auto *p = reinterpret_cast<const unsigned char *>(cell);
    int length = 0;
    while (length < width && p[length] != 0)
        ++length;
    // Walk whole characters; a lead byte without its second byte is dropped.
    int whole = 0;
    while (whole < length) {
        const int size = (p[whole] >= 0x81 && p[whole] <= 0xFE) ? 2 : 1;
        if (whole + size > length)
            break;
        whole += size;
    }
    return FromGbk(cell, whole);
}

int64_t TKeloDraw::RoundHalfEven(int64_t a, int64_t b)
{
    int64_t q = a / b, r = a % b;
    if (r < 0) {  // floor division
        r += b;
        --q;
    }
    const int64_t twice = 2 * r;
    if (twice > b || (twice == b && (q & 1)))
        ++q;
    return q;
}

QColor TKeloDraw::ClassColor(int32_t code)
{
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4: return kPurple;
    case 5:
    case 13: return kRed;
    case 10: return kGreen;
    default:  // 0, the unused codes 6-9, 11, 12, 14 and anything outside 0..14
        return kBlack;
    }
}

void TKeloDraw::SetCanvas(Canvas *newCanvas)
{
    canvas = newCanvas;
    SetOrigin(13, 10);
}

void TKeloDraw::SetOrigin(int32_t x, int32_t y)
{
    OriginX = x;
    OriginY = y;
    if (!canvas)
        return;
    CharHeight = std::abs(canvas->fontHeight());
    const int screenPpi = canvas->screenPixelsPerInch() > 0 ? canvas->screenPixelsPerInch() : 96;
    PenWidth = int32_t(RoundHalfEven(canvas->fontPixelsPerInch(), screenPpi));
    if (PenWidth < 1)
        PenWidth = 1;
    const int64_t c = CharHeight;
    if (c >= 14) {
        CellHeight = int32_t(RoundHalfEven(c * 64, 7));
        CellWidth = int32_t(RoundHalfEven(c * 90, 7));
    } else {
        CellHeight = int32_t(9 * c);
        CellWidth = int32_t(12 * c);
    }
    RecordHits = CharHeight <= 14;
    NatalCellHeight = CellHeight;
    // The first row of tags takes the gap under the natal marks; names,
    // moving stars and any further rows of tags widen the cell.
    if (!Overlays.empty())
        CellHeight +=
            (1 + MovingStarLines() + std::max(0, TagLines() - 1)) * OverlayLineHeight() + 2 * PenWidth;
    ChartHeight = 4 * CellHeight;
    ChartWidth = 4 * CellWidth;
}

void TKeloDraw::SetChartData(const void *palaces, const void *header, const void *pillars, const void *luck)
{
    std::memcpy(PalaceRecords, palaces, sizeof PalaceRecords);
    std::memcpy(HeaderLines, header, sizeof HeaderLines);
    std::memcpy(PillarTable, pillars, sizeof PillarTable);
    std::memcpy(LuckTable, luck, sizeof LuckTable);
    m_headerLines = {};
}

void TKeloDraw::SetCastDate(double cast, const StarOptions &options)
{
    // The block's lines with "¨" after the label, as the text has "：".
    const QString separator = QStringLiteral("¨");
    auto line = [&](int l) {
        return GbkCellText(HeaderLines[l], STAR_HEADER_LINE_SIZE)
            .replace(separator, QStringLiteral("："))
            .toStdString();
    };
    std::string lunar = line(STAR_HEADER_LUNAR), solar = line(STAR_HEADER_SOLAR);
    chart_text::CoherentDateLines(cast, options, true, lunar, solar);
    m_headerLines[STAR_HEADER_LUNAR] = QString::fromStdString(lunar).replace(QStringLiteral("："), separator);
    m_headerLines[STAR_HEADER_SOLAR] = QString::fromStdString(solar).replace(QStringLiteral("："), separator);
}

void TKeloDraw::Draw()
{
    if (!canvas)
        return;
    if (RecordHits)
        HitCount = 0;
    m_noteMiddle = false;
    const int32_t P = PenWidth, W = CellWidth, H = CellHeight;

    canvas->setPenModeCopy();
    canvas->setPenColor(kBlack);
    canvas->setPenWidth(P);
    canvas->setBrushColor(kWhite);
    canvas->fillRect(canvas->clipRect());

    // The grid; the middle lines leave the middle block open.
    for (int i = 0; i <= 4; ++i) {
        const int32_t y = OriginY + i * H, x = OriginX + i * W;
        if (i == 2) {
            canvas->moveTo(OriginX, y);
            canvas->lineTo(OriginX + W, y);
            canvas->moveTo(OriginX + 3 * W, y);
            canvas->lineTo(OriginX + 4 * W, y);
            canvas->moveTo(x, OriginY);
            canvas->lineTo(x, OriginY + H);
            canvas->moveTo(x, OriginY + 3 * H);
            canvas->lineTo(x, OriginY + 4 * H);
        } else {
            canvas->moveTo(OriginX, y);
            canvas->lineTo(OriginX + 4 * W, y);
            canvas->moveTo(x, OriginY);
            canvas->lineTo(x, OriginY + 4 * H);
        }
    }

    m_tagLines = TagLines();
    int lifePalace = 0;
    for (int k = 1; k <= STAR_PALACE_COUNT; ++k)
        DrawPalace(k, lifePalace);

    // Header lines 0..4, right to left from the middle block's right edge,
    // each ending above the 命主 lines that run under them.
    const int32_t C = CharHeight;
    m_middleTexts.clear();
    m_noteMiddle = true;
    Point pt = PalacePoint(0, 2 * W - 2 * C - 3 * P, 8 * P);
    const int32_t bottom = PalacePoint(0, 0, 2 * H - 3 * C - 5 * P).y;
    for (int line = 0; line <= STAR_HEADER_LUCK_START; ++line) {
        DrawHeaderLine(pt.x, pt.y, bottom,
                       m_headerLines[line].isEmpty() ? GbkCellText(HeaderLines[line], STAR_HEADER_LINE_SIZE)
                                                     : m_headerLines[line]);
        pt.x -= C + P;
    }

    int32_t pillarX = 0;
    DrawPillars(pillarX);
    DrawLuck(pillarX);
    m_noteMiddle = false;
    // The red figure from the natal 命宫, or from a layer's when asked; the
    // flights of a palace over everything.
    DrawLifeTriangle(FigurePalace >= 1 && FigurePalace <= STAR_PALACE_COUNT ? FigurePalace : lifePalace);
    if (HasFlights() && FlightPalace >= 1 && FlightPalace <= STAR_PALACE_COUNT)
        DrawFlights();
}
