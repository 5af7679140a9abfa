#pragma once
// What the chart drawing tests share: the chart page's screen set-up on a
// recording canvas, the six board colours, and finders for drawn texts and
// hit regions.

#include "KvrDraw.h"
#include "RecordingCanvas.h"

#include <QColor>
#include <QList>

inline const QColor kPurple(128, 0, 128), kRed(255, 0, 0), kGreen(0, 128, 0), kWhite(255, 255, 255),
    kBlack(0, 0, 0);

// The screen set-up of the chart page: 14-pixel character height, origin (1, 1).
inline void ScreenSetup(TKeloDraw &draw, RecordingCanvas &canvas)
{
    draw.SetCanvas(&canvas);
    canvas.setFontCharset(kGb2312Charset);
    canvas.setFontName(kSongTi);
    canvas.setFontHeight(-14);
    draw.SetOrigin(1, 1);
}

inline const RecordingCanvas::Call *FindText(const RecordingCanvas &canvas, const QString &text, int nth = 0)
{
    for (const auto &c : canvas.calls)
        if (c.op == QLatin1String("textOut") && c.text == text && nth-- == 0)
            return &c;
    return nullptr;
}

inline QList<HitRegion> Regions(const TKeloDraw &draw)
{
    return QList<HitRegion>(draw.HitRegions.begin(), draw.HitRegions.begin() + draw.HitCount);
}

inline const HitRegion *FindRegion(const TKeloDraw &draw, const QString &name)
{
    for (int i = 0; i < draw.HitCount; ++i)
        if (draw.HitRegions[i].Name == name)
            return &draw.HitRegions[i];
    return nullptr;
}
