// The board's text primitives: slot texts and codes of the palace block,
// the point of a palace's cell, vertical and horizontal texts, the name line
// of the middle block, and the hit regions of the clickable names.
#include "KvrDraw.h"

#include "KvrDrawBoard.h"

#include <QStringList>
#include <algorithm>
#include <cstring>

using namespace kvrboard;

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
        if (m_noteMiddle)
            NoteText(x, y + n * CharHeight, canvas->textWidth(text.mid(i, len)), CharHeight);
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
    for (int32_t i = 0; i < fit; ++i) {
        canvas->textOut(x + (C - h) / 2, y + i * h, chars.at(i));
        NoteText(x + (C - h) / 2, y + i * h, canvas->textWidth(chars.at(i)), h);
    }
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
    if (m_noteMiddle)
        NoteText(x, y, canvas->textWidth(text), canvas->textHeight(text));
}

void TKeloDraw::NoteText(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_noteMiddle)
        m_middleTexts.emplace_back(x, y, width, height);
}
