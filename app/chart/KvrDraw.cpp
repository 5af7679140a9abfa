#include "KvrDraw.h"

#include "Gbk.h"
#include "IntegerText.h"
#include "KeloError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Grid column and row of each palace's cell; index 0 is the middle block.
constexpr int kCellColumn[13] = {1, 2, 1, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
constexpr int kCellRow[13] = {1, 3, 3, 3, 2, 1, 0, 0, 0, 0, 1, 2, 3};
// Middle of the edge each palace shares with the middle block (the corner of
// the middle block for a corner palace), in half cells from its top-left.
constexpr int kInnerEdgeX[13] = {0, 3, 1, 0, 0, 0, 0, 1, 3, 4, 4, 4, 4};
constexpr int kInnerEdgeY[13] = {0, 4, 4, 4, 3, 1, 0, 0, 0, 0, 1, 3, 4};

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kPurple(128, 0, 128);

const QString kFullWidthSpace = QStringLiteral("\u3000");
const QString kLifePalaceName = QStringLiteral("命宫");

// Palace slot texts are read to 5 bytes: two GBK characters and the end.
constexpr int kSlotTextWidth = 5;

}  // namespace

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

void TKeloDraw::SetChartData(const void *palaces, const void *header, const void *pillars, const void *luck)
{
    std::memcpy(PalaceRecords, palaces, sizeof PalaceRecords);
    std::memcpy(HeaderLines, header, sizeof HeaderLines);
    std::memcpy(PillarTable, pillars, sizeof PillarTable);
    std::memcpy(LuckTable, luck, sizeof LuckTable);
}

void TKeloDraw::HitTest(int32_t x, int32_t y, QString &name, QString *shown) const
{
    for (int i = 0; i < HitCount; ++i) {
        const HitRegion &r = HitRegions[i];
        if (r.Left < x && x < r.Right && r.Top < y && y < r.Bottom) {
            name = r.Name;
            if (shown)
                *shown = r.Shown;
        }
    }
}

void TKeloDraw::AddHitRegion(const QString &name, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (name.isEmpty() || name.startsWith(kFullWidthSpace) || !RecordHits)
        return;
    if (HitCount >= kMaxHitRegions)
        return;  // the list is full: further regions are dropped
    QString lookup = name;
    if (name == QStringLiteral("截正") || name == QStringLiteral("截傍"))
        lookup = QStringLiteral("截空");
    else if (name == QStringLiteral("旬正") || name == QStringLiteral("旬傍"))
        lookup = QStringLiteral("旬空");
    HitRegions[HitCount] = HitRegion{lookup, x, y, x + width, y + height, lookup != name ? name : QString()};
    ++HitCount;
}

TKeloDraw::Point TKeloDraw::PalacePoint(int k, int32_t dx, int32_t dy) const
{
    return {OriginX + kCellColumn[k] * CellWidth + dx, OriginY + kCellRow[k] * CellHeight + dy};
}

QString TKeloDraw::SlotText(int k, int slot) const
{
    return GbkCellText(PalaceRecords[k - 1] + slot * STAR_SLOT_SIZE, kSlotTextWidth);
}

int32_t TKeloDraw::SlotCode(int k, int slot) const
{
    int32_t code;
    std::memcpy(&code, PalaceRecords[k - 1] + slot * STAR_SLOT_SIZE + STAR_SLOT_CODE_OFFSET, sizeof code);
    return code;
}

void TKeloDraw::DrawVertical(int32_t x, int32_t y, const QString &text, const QColor &font,
                             const QColor &back)
{
    if (text.isEmpty() || text.startsWith(kFullWidthSpace))
        return;
    canvas->setFontColor(font);
    canvas->setBrushColor(back);
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n) {
        qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        canvas->textOut(x, y + n * CharHeight, text.mid(i, len));
        i += len - 1;
    }
}

void TKeloDraw::DrawHeaderLine(int32_t x, int32_t y, int32_t bottom, const QString &text)
{
    const int32_t C = CharHeight;
    QStringList chars;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        chars << text.mid(i, len);
        i += len - 1;
    }
    const auto n = int32_t(chars.size());
    if (y + n * C <= bottom || text.startsWith(kFullWidthSpace)) {
        DrawVertical(x, y, text, kBlack, kWhite);
        return;
    }
    // A long name (its line ends in 男 or 女): the line is drawn smaller to
    // fit, down to five sevenths of the board's characters (10 pixels at
    // 100 %), and cut at a whole character past that.
    const int32_t smallest = std::max<int32_t>(1, C * 5 / 7);
    const int32_t h = std::clamp<int32_t>((bottom - y) / n, smallest, C);
    const int32_t fit = std::clamp<int32_t>((bottom - y) / h, 0, n);
    canvas->saveFont();
    canvas->setFontHeight(-h);
    canvas->setFontColor(kBlack);
    canvas->setBrushColor(kWhite);
    for (int32_t i = 0; i < fit; ++i)
        canvas->textOut(x + (C - h) / 2, y + i * h, chars.at(i));
    canvas->restoreFont();
}

void TKeloDraw::DrawHorizontal(int32_t x, int32_t y, bool centre, const QColor &back, const QColor &font,
                               const QString &text)
{
    if (text.isEmpty())
        return;
    canvas->setFontColor(font);
    canvas->setBrushColor(back);
    if (centre)
        x -= canvas->textWidth(text) / 2;
    canvas->textOut(x, y, text);
}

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
        vertical(pt.x, pt.y, star, ClassColor(row.displayClass[s]), kWhite);
        AddHitRegion(star, pt.x, pt.y, c, 2 * c);
        pt.y += 2 * CharHeight + 2 * P;
        char gbk[8] = {};
        if (Dll_BrightnessName(row.brightness[s], gbk))
            vertical(pt.x, pt.y, GbkCellText(gbk, sizeof gbk), ClassColor(STAR_CODE_BRIGHTNESS), kWhite);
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

    // Ten star columns from the cell's right edge leftwards: name, brightness
    // below it, transformation mark below that (white on its colour).
    int32_t dx = W - C - 3 * P;
    for (int s = 0; s < STAR_STARS_SHOWN && !UseAllStars; ++s) {
        Point pt = PalacePoint(k, dx, 4 * P);
        const QString star = SlotText(k, STAR_SLOT_STAR + s);
        DrawVertical(pt.x, pt.y, star, ClassColor(SlotCode(k, STAR_SLOT_STAR + s)), kWhite);
        AddHitRegion(star, pt.x, pt.y, C, 2 * C);
        pt.y += 2 * C + 2 * P;
        DrawVertical(pt.x, pt.y, SlotText(k, STAR_SLOT_BRIGHTNESS + s),
                     ClassColor(SlotCode(k, STAR_SLOT_BRIGHTNESS + s)), kWhite);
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
        DrawVertical(pt.x, pt.y, star, ClassColor(SlotCode(k, s)), kWhite);
        if (!star.isEmpty())
            AddHitRegion(star + QString::number(s - STAR_SLOT_BOSHI + 1), pt.x, pt.y, C, 2 * C);
        dx += C + P;
    }

    // Palace name, its decade range below and the body mark beside it.
    const int32_t x = pt.x + 3 * C, y = pt.y;
    const QString palaceName = SlotText(k, STAR_SLOT_PALACE_NAME);
    DrawHorizontal(x, y, false, kWhite, kBlack, palaceName);
    AddHitRegion(palaceName, x, y, 2 * C, C);
    if (palaceName == kLifePalaceName) {
        LifePalace = k;
        lifePalaceFound = k;
    }
    const int64_t age = SlotCode(k, STAR_SLOT_PALACE_NAME);
    DrawHorizontal(x, y + C, false, kWhite, kBlack, QStringLiteral("%1-%2").arg(age).arg(age + 10));
    if (UseAllStars)
        DrawAllStars(k);
    const QString body =
        UseAllStars ? (AllStars[k - 1].body ? QStringLiteral("身") : QString()) : SlotText(k, STAR_SLOT_BODY);
    DrawHorizontal(x + 2 * C, y, false, kWhite,
                   ClassColor(UseAllStars ? STAR_CODE_BODY : SlotCode(k, STAR_SLOT_BODY)), body);
    AddHitRegion(body, x + 2 * C, y, C, C);

    // Stem and branch of the palace, the 长生 stage one column to its left.
    pt = PalacePoint(k, W - C - 3 * P, lowerY);
    DrawVertical(pt.x, pt.y, SlotText(k, STAR_SLOT_STEM_BRANCH),
                 ClassColor(SlotCode(k, STAR_SLOT_STEM_BRANCH)), kWhite);
    DrawVertical(pt.x - C - P, pt.y, SlotText(k, STAR_SLOT_CHANGSHENG),
                 ClassColor(SlotCode(k, STAR_SLOT_CHANGSHENG)), kWhite);
    if (!Overlays.empty())
        DrawOverlays(k);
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

void TKeloDraw::DrawPillars(int32_t &pillarX)
{
    const int32_t C = CharHeight, P = PenWidth;
    const int32_t a = int32_t(RoundHalfEven(int64_t(CellWidth) * 28, 100));
    const Point first = PalacePoint(0, 4 * a, 10 * P);
    pillarX = first.x;
    int32_t y = first.y;
    auto row = [&](int r, const QColor &color) {
        for (int j = 0; j < STAR_PILLAR_COLUMNS; ++j)
            DrawHorizontal(pillarX - j * a, y, true, kWhite, color,
                           GbkCellText(PillarTable + r * STAR_PILLAR_ROW_SIZE + j * STAR_PILLAR_CELL_SIZE,
                                       STAR_PILLAR_CELL_SIZE));
    };

    row(STAR_PILLAR_TEN_GOD, kBlue);

    // Stems and branches in the heavy pillar font.
    canvas->saveFont();
    canvas->setFontName(kHeiTi);
    canvas->setFontSize(15);
    const int32_t R = canvas->textHeight(QStringLiteral("随便"));
    y += C + 5 * P;
    row(STAR_PILLAR_STEM, kBlack);
    y += R;
    row(STAR_PILLAR_BRANCH, kBlack);
    y += R;
    canvas->restoreFont();

    y += 5 * P;
    row(STAR_PILLAR_NAYIN, kGreen);
    y += C + 5 * P;
    for (int r = STAR_PILLAR_HIDDEN_GODS; r <= STAR_PILLAR_HIDDEN_STEMS; ++r) {
        row(r, kBlack);
        y += C;
    }
    y += 5 * P;
    for (int r = STAR_PILLAR_SPIRITS; r < STAR_PILLAR_ROWS; ++r) {
        row(r, kPurple);
        y += C;
    }
}

void TKeloDraw::DrawLuck(int32_t pillarX)
{
    const int32_t C = CharHeight, P = PenWidth;
    const QString startText = GbkCellText(LuckTable[STAR_LUCK_START_AGE], STAR_LUCK_CELL_SIZE);
    // The start age converts like any integer text the program reads: the
    // same rule and the same message as the birth fields of the details page.
    int64_t age = IntegerFromText(startText);

    const Point middle = PalacePoint(0, 0, 0);
    const int32_t y = middle.y + 2 * CellHeight - 3 * C - 4 * P;
    const int32_t step = int32_t(RoundHalfEven(int64_t(C) * 18, 10));
    int32_t x = pillarX;
    for (int n = STAR_LUCK_PILLARS; n < STAR_LUCK_PILLARS + 8; ++n) {
        DrawVertical(x, y, GbkCellText(LuckTable[n], STAR_LUCK_CELL_SIZE), kBlack, kWhite);
        DrawHorizontal(x + C / 2, y + 2 * C, true, kWhite, kBlack, QString::number(age));
        x -= step;
        age += 10;
    }

    const int32_t mx = middle.x + 2 * CellWidth - 7 * C - 3 * P;
    DrawHorizontal(mx, y, false, kWhite, kBlack,
                   QStringLiteral("命主：\u3000")
                       + GbkCellText(LuckTable[STAR_LUCK_LIFE_MASTER], STAR_LUCK_CELL_SIZE));
    DrawHorizontal(mx, y + C, false, kWhite, kBlack,
                   QStringLiteral("身主：\u3000")
                       + GbkCellText(LuckTable[STAR_LUCK_BODY_MASTER], STAR_LUCK_CELL_SIZE));
    DrawHorizontal(mx, y + 2 * C, false, kWhite, kBlack,
                   QStringLiteral("子年斗君：")
                       + GbkCellText(LuckTable[STAR_LUCK_DOU_JUN], STAR_LUCK_CELL_SIZE));
}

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

void TKeloDraw::Draw()
{
    if (!canvas)
        return;
    if (RecordHits)
        HitCount = 0;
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

    int lifePalace = 0;
    for (int k = 1; k <= STAR_PALACE_COUNT; ++k)
        DrawPalace(k, lifePalace);

    // Header lines 0..4, right to left from the middle block's right edge,
    // each ending above the 命主 lines that run under them.
    const int32_t C = CharHeight;
    Point pt = PalacePoint(0, 2 * W - 2 * C - 3 * P, 8 * P);
    const int32_t bottom = PalacePoint(0, 0, 2 * H - 3 * C - 5 * P).y;
    for (int line = 0; line <= STAR_HEADER_LUCK_START; ++line) {
        DrawHeaderLine(pt.x, pt.y, bottom, GbkCellText(HeaderLines[line], STAR_HEADER_LINE_SIZE));
        pt.x -= C + P;
    }

    int32_t pillarX = 0;
    DrawPillars(pillarX);
    DrawLuck(pillarX);
    DrawLifeTriangle(lifePalace);
}
