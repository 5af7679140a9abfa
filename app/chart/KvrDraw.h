#pragma once
// TKeloDraw: the chart board. Turns the four output blocks of one chart
// (palace, header, pillar and luck blocks) into a square board of 4 × 4 cells
// on a Canvas: the twelve palaces in the border cells at their fixed branch
// positions, the header lines, the four pillars, the luck pillars and the
// master stars in the open middle block, and the red figure joining the life
// palace with its three-way palaces. While drawing for the screen it records
// where each clickable name lies, for HitTest.
//
// All geometry follows from the canvas font's pixel height C and the pen
// width P, so a printed chart is the screen chart at the printer's
// resolution.
//
// Texts are GBK cells read up to their width or their first NUL; a two-byte
// character cut by the cell's end is dropped.

#include "Canvas.h"

#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include <star.h>

// A layer of the chart over time drawn over the natal board: which one, and
// the engine's layer (Dll_Horoscope).
enum class OverlayKind { Decade, Minor, Year, Month, Day };
struct OverlayLayer {
    OverlayKind kind;
    StarHoroscopeLayer layer;
};

struct HitRegion {
    QString Name;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    QString Shown;  // the text drawn there, when it is looked up by another name (截傍 as 截空)
};

class TKeloDraw {
public:
    // Room for the natal chart (at most 168) and every overlay: four layers
    // of names, their tags and the moving stars, every star above 100 %.
    static constexpr int kMaxHitRegions = 512;

    int32_t ChartHeight = 0;  // 4 × CellHeight
    int32_t ChartWidth = 0;   // 4 × CellWidth
    int32_t OriginX = 0, OriginY = 0;
    int32_t CellHeight = 0, CellWidth = 0;
    char HeaderLines[STAR_HEADER_LINES][STAR_HEADER_LINE_SIZE] = {};
    char PillarTable[STAR_PILLAR_BLOCK_SIZE] = {};
    char LuckTable[STAR_LUCK_CELLS][STAR_LUCK_CELL_SIZE] = {};
    char PalaceRecords[STAR_PALACE_COUNT][STAR_PALACE_RECORD_SIZE] = {};
    int32_t CharHeight = 0;    // C
    int32_t PenWidth = 1;      // P
    Canvas *canvas = nullptr;  // lent by the caller, never owned
    int32_t LifePalace = 0;    // palace 1..12 named "命宫" in the last drawing that had one
    bool RecordHits = false;   // screen drawing: hit regions are recorded
    // The first kMaxHitRegions clickable texts of the last screen drawing;
    // any further ones are dropped (a chart of the engine has at most 14 per
    // palace, 168 in all).
    std::array<HitRegion, kMaxHitRegions> HitRegions{};
    int32_t HitCount = 0;

    // The layers drawn over the natal board; none: the natal board alone.
    // With layers, each cell grows by a band between its stars and its lower
    // part: the names the layers give the palace, the moving stars of the
    // decade and the year, and one row of 四化 tags per layer under the natal
    // stars they fall on. NatalCellHeight is the cell height without it.
    std::vector<OverlayLayer> Overlays;
    int32_t NatalCellHeight = 0;
    // Every star of each palace (Dll_PalaceRows), drawn instead of the ten
    // lines of the palace block when UseAllStars is on (the page and its
    // printouts, at every size): a crowded palace's columns close up to hold
    // them all, 身 with them.
    bool UseAllStars = false;
    std::array<StarPalaceRow, STAR_PALACE_COUNT> AllStars{};

    // What the reader asks to see over the board; all at their defaults (0,
    // off, no flights): the board as ever.
    // The palace clicked: it and its 三方四正 are tinted.
    int32_t ChosenPalace = 0;
    // The palace the red figure starts from in place of the natal 命宫 (a
    // layer's 命宫); 0: the natal 命宫.
    int32_t FigurePalace = 0;
    // The chart's 宫干四化 (Dll_Flights); version 0 while not given.
    StarFlights Flights{};
    // The palace whose four flights are drawn as arrows to the palaces they
    // fly into (its 自化 marked beside the stars).
    int32_t FlightPalace = 0;
    bool ShowSelfMarks = false;    // 自化 marked beside the stars of every palace
    bool ShowInwardMarks = false;  // 向心 marked under the stars of every palace

    // Create: no data, no canvas, no hit regions.
    TKeloDraw() = default;

    // Keeps canvas for later drawing and sets the origin (13, 10).
    void SetCanvas(Canvas *newCanvas);
    // Sets the board's top-left corner and takes the geometry from the
    // canvas font as it is now (and from the overlays and the palace data).
    void SetOrigin(int32_t x, int32_t y);
    // The colour and the one-character prefix of a layer.
    static QColor OverlayColor(OverlayKind kind);
    static QString OverlayPrefix(OverlayKind kind);
    // Copies the four blocks (8640, 248, 396 and 84 bytes).
    void SetChartData(const void *palaces, const void *header, const void *pillars, const void *luck);
    // The 农历 and 公历 lines of the chart cast at `cast` with `options`,
    // drawn in place of the header block's: the chart's lunar date, and the
    // civil date's beside the civil date when they differ (a birth from 23:00
    // under the next-day 子 rule). SetChartData drops them.
    void SetCastDate(double cast, const StarOptions &options);
    // Draws the whole chart. A luck cell 0 that is not a decimal number stops
    // the drawing with a KeloError; what was drawn before stays.
    void Draw();
    // Sets name to the lookup name of the last region that holds (x, y)
    // strictly inside; leaves it as passed when there is none.
    void HitTest(int32_t x, int32_t y, QString &name, QString *shown = nullptr) const;
    // Records a clickable text (not when the name is empty or begins with "　", nor when
    // RecordHits is off). 截正/截傍 are recorded as 截空, 旬正/旬傍 as 旬空.
    void AddHitRegion(const QString &name, int32_t x, int32_t y, int32_t width, int32_t height);

    // The palace, its two trine palaces (four on and four back) and the
    // palace opposite: p, p + 4, p + 8 and p + 6, counted round the twelve.
    static std::array<int32_t, 4> ThreeWayPalaces(int32_t k);
    // The cell's tint of a palace of the 三方四正 (the chosen one deeper).
    static QColor ThreeWayTint(bool chosen);
    // The colour of the flights, the 自化 and the 向心 marks of 禄 权 科 忌
    // (kind 0..3): the board's green, purple, blue and red.
    static QColor FlightColor(int kind);
    // What lies under (x, y) of the last drawing: the palace whose cell
    // holds it (inside its grid lines; 0 for the middle block and outside),
    // and there its name, its stem and branch, another clickable item (its
    // lookup name as HitTest gives it) or an empty part of the cell.
    struct Spot {
        enum Part { Outside, Cell, PalaceName, Stem, Item } part = Outside;
        int32_t palace = 0;
        QString name, shown;
    };
    Spot SpotAt(int32_t x, int32_t y) const;
    // The line of a palace's 三方四正: each of its four palaces with its
    // branch and main stars, then the 四化 of the chart (and of the layers
    // drawn) that stand in them: "命宫 午：紫微 天府 · … — 化禄 廉贞（寅） …".
    QString ThreeWayText(int32_t k) const;

    // Colour of a palace slot code; codes outside 0..14 draw black.
    static QColor ClassColor(int32_t code);
    // a ÷ b rounded to the nearest integer, halves to even (b > 0).
    static int64_t RoundHalfEven(int64_t a, int64_t b);

private:
    struct Point {
        int32_t x, y;
    };
    Point PalacePoint(int k, int32_t dx, int32_t dy) const;
    QString SlotText(int k, int slot) const;
    int32_t SlotCode(int k, int slot) const;
    void DrawVertical(int32_t x, int32_t y, const QString &text, const QColor &font, const QColor &back);
    // A vertical header line that ends above bottom: what follows its label
    // is drawn smaller when it would run past, and cut past the smallest.
    void DrawHeaderLine(int32_t x, int32_t y, int32_t bottom, const QString &text);
    void DrawHorizontal(int32_t x, int32_t y, bool centre, const QColor &back, const QColor &font,
                        const QString &text);
    void DrawPalace(int k, int &lifePalaceFound);
    void DrawPillars(int32_t &pillarX);
    void DrawLuck(int32_t pillarX);
    void DrawLifeTriangle(int lifePalace);
    void DrawOverlays(int k);
    // The paper of a palace's cell: white, or its 三方四正 tint.
    QColor Paper(int k) const;
    void TintCell(int k);
    // The 自化 and 向心 marks of a palace's stars, and the flights of
    // FlightPalace.
    void DrawFlightMarks(int k);
    void DrawFlights();
    // Where the texts of the middle block lie (header lines, pillars, luck,
    // masters), noted while they are drawn: the flights' heads and labels
    // keep off them.
    std::vector<QRect> m_middleTexts;
    bool m_noteMiddle = false;
    void NoteText(int32_t x, int32_t y, int32_t width, int32_t height);
    // The part of palace k's cell that touches the middle block: a stretch
    // of one side, or the corner point of a corner palace.
    QRect InnerEdge(int k) const;
    bool HasFlights() const { return Flights.version == STAR_FLIGHTS_VERSION; }
    // The kind (0..3) of a flight of palace `from` that transforms the star
    // named star, or -1.
    int FlightKindOf(int from, const QString &star) const;
    // The rows of tags under the natal marks: how many a star of palace k
    // takes (its 向心 mark and the layers' 四化), and how many the board needs.
    int TagsOfStar(int k, const QString &star) const;
    // The rows of tags of this drawing (TagLines, taken once a drawing).
    int m_tagLines = 0;
    // Where the stem and branch of each palace was last drawn for the screen.
    std::array<QRect, STAR_PALACE_COUNT + 1> m_stemBoxes{};
    // The palace whose cell holds (x, y) inside its grid lines, or 0.
    int32_t PalaceAt(int32_t x, int32_t y) const;
    // Header lines drawn in place of the block's, where not empty.
    std::array<QString, STAR_HEADER_LINES> m_headerLines{};
    // The star columns of a palace: how many, the name of column s, where it
    // stands and how high its text is.
    int StarCount(int k) const;
    QString StarNameAt(int k, int s) const;
    int32_t StarColumnStep(int k) const;
    int32_t StarTextHeight(int k) const;
    void DrawAllStars(int k);
    int32_t OverlayLineHeight() const;
    int32_t MovingStarsPerLine() const;
    int MovingStarLines() const;
    int TagLines() const;
};

// Text of a GBK cell of `width` bytes: up to the first NUL; a character cut
// by the cell's end is dropped.
QString GbkCellText(const char *cell, int width);
// The name of an item code of the engine (Dll_ItemName).
QString ItemNameText(int code);
