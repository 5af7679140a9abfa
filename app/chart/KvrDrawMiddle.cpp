// The middle block's Four Pillars table, its luck pillars with their ages
// and the master-star lines.
#include "KvrDraw.h"

#include "IntegerText.h"
#include "KvrDrawBoard.h"

using namespace kvrboard;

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
