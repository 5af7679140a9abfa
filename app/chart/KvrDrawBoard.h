#pragma once
// What the board's drawing files share: where each palace's cell lies, the
// inner edges the red figure joins, the board's fixed colours and the few
// texts the drawing compares with. Internal to TKeloDraw's files.

#include <QColor>
#include <QString>

namespace kvrboard {

// Grid column and row of each palace's cell; index 0 is the middle block.
inline constexpr int kCellColumn[13] = {1, 2, 1, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
inline constexpr int kCellRow[13] = {1, 3, 3, 3, 2, 1, 0, 0, 0, 0, 1, 2, 3};
// Middle of the edge each palace shares with the middle block (the corner of
// the middle block for a corner palace), in half cells from its top-left.
inline constexpr int kInnerEdgeX[13] = {0, 3, 1, 0, 0, 0, 0, 1, 3, 4, 4, 4, 4};
inline constexpr int kInnerEdgeY[13] = {0, 4, 4, 4, 3, 1, 0, 0, 0, 0, 1, 3, 4};

inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kGreen(0, 128, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kPurple(128, 0, 128);

inline const QString kFullWidthSpace = QStringLiteral("\u3000");
inline const QString kLifePalaceName = QStringLiteral("命宫");

// The four transformations, kind 0..3, and the layers' names in the order
// of OverlayKind.
inline const QString kTransformMarks[4] = {QStringLiteral("禄"), QStringLiteral("权"), QStringLiteral("科"),
                                           QStringLiteral("忌")};
inline const QString kLayerNames[5] = {QStringLiteral("大限"), QStringLiteral("小限"), QStringLiteral("流年"),
                                       QStringLiteral("流月"), QStringLiteral("流日")};

// Palace slot texts are read to 5 bytes: two GBK characters and the end.
inline constexpr int kSlotTextWidth = 5;

}  // namespace kvrboard
