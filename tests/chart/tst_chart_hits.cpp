// The clickable names of the chart board: the hit regions a screen drawing
// records, their lookup names, hit-testing at edges and overlaps, the limit
// of regions, and a printer drawing that leaves the screen's regions.
#include "ChartBlocks.h"
#include "DrawFixtures.h"
#include "KeloError.h"
#include "KvrDraw.h"
#include "RecordingCanvas.h"

#include <QtTest>
#include <star.h>

// Each slot builds its own canvas and drawing, so no hit list carries over from one test to the
// next.
class TestChartHits : public QObject {
    Q_OBJECT
private slots:
    void hitRegionsOfAPalace();
    void lookupNames();
    void hitTestEdgesAndOverlaps();
    void hitRegionsBeyondTheLimitAreDropped();
    void printerDrawingKeepsTheScreenHitList();
};

void TestChartHits::hitRegionsOfAPalace()
{
    ChartBlocks b;
    b.slot(6, 0, QStringLiteral("紫微"), 1);
    b.slot(6, 10, QStringLiteral("庙"), 5);
    b.slot(6, 20, QStringLiteral("权"), 10);
    b.slot(6, 50, QStringLiteral("博士"));
    b.slot(6, 53, QStringLiteral("长生"));
    b.slot(6, 54, QStringLiteral("丁巳"));
    b.slot(6, 56, QStringLiteral("身"), 13);
    RecordingCanvas canvas;
    TKeloDraw draw;
    ScreenSetup(draw, canvas);
    draw.SetChartData(b.palaces, b.header(), b.pillars(), b.luck());
    draw.Draw();

    // QRect(QPoint, QPoint) counts both corners, so 164..178 gives a width of 15 and the
    // comparisons below read as the region's own edges.
    auto rect = [](const HitRegion *r) {
        return QRect(QPoint(r->Left, r->Top), QPoint(r->Right, r->Bottom));
    };
    QVERIFY(FindRegion(draw, "紫微"));
    QCOMPARE(rect(FindRegion(draw, "紫微")), QRect(QPoint(164, 5), QPoint(178, 33)));
    QCOMPARE(rect(FindRegion(draw, "权")), QRect(QPoint(164, 67), QPoint(178, 81)));
    QCOMPARE(rect(FindRegion(draw, "博士1")), QRect(QPoint(5, 97), QPoint(19, 125)));
    QCOMPARE(rect(FindRegion(draw, "疾厄")), QRect(QPoint(77, 97), QPoint(105, 111)));
    QCOMPARE(rect(FindRegion(draw, "身")), QRect(QPoint(105, 97), QPoint(119, 111)));
    // Brightness, stem and branch, the 长生 stage and the middle block are not clickable.
    QVERIFY(!FindRegion(draw, "庙"));
    QVERIFY(!FindRegion(draw, "丁巳"));
    QVERIFY(!FindRegion(draw, "长生"));
    // The middle block spans x 182..541 and y 130..385; no region may start inside it.
    for (const HitRegion &r : Regions(draw))
        QVERIFY2(!QRect(182, 130, 360, 256).contains(r.Left, r.Top), qPrintable(r.Name));
    // Twelve palace names, plus the five items above that are clickable.
    QCOMPARE(draw.HitCount, 12 + 4);
}

void TestChartHits::lookupNames()
{
    ChartBlocks b;
    // The three cycle slots 50, 51 and 52 take the suffixes 1, 2 and 3 in the lookup names, so the
    // two 病符 stay apart as 病符1 and 病符3.
    b.slot(5, 50, QStringLiteral("病符"));  // 博士 cycle
    b.slot(5, 51, QStringLiteral("将星"));
    b.slot(5, 52, QStringLiteral("病符"));  // 岁前 cycle
    b.slot(5, 3, QStringLiteral("截正"));
    b.slot(7, 4, QStringLiteral("截傍"));
    b.slot(8, 5, QStringLiteral("旬正"));
    b.slot(9, 6, QStringLiteral("旬傍"));
    RecordingCanvas canvas;
    TKeloDraw draw;
    ScreenSetup(draw, canvas);
    draw.SetChartData(b.palaces, b.header(), b.pillars(), b.luck());
    draw.Draw();
    QStringList names;
    for (const HitRegion &r : Regions(draw))
        names << r.Name;
    for (const char *n : {"病符1", "将星2", "病符3"})
        QVERIFY2(names.contains(QString::fromUtf8(n)), n);
    // 截正 and 截傍 are both recorded under 截空, and 旬正 and 旬傍 under 旬空, which makes two of each.
    QCOMPARE(names.count(QStringLiteral("截空")), 2);
    QCOMPARE(names.count(QStringLiteral("旬空")), 2);
    QVERIFY(!names.contains(QStringLiteral("截正")) && !names.contains(QStringLiteral("旬傍")));
    // The drawn text keeps its own characters.
    QVERIFY(FindText(canvas, QStringLiteral("正")));
    QVERIFY(FindText(canvas, QStringLiteral("傍")));
}

void TestChartHits::hitTestEdgesAndOverlaps()
{
    RecordingCanvas canvas;
    TKeloDraw draw;
    ScreenSetup(draw, canvas);
    draw.AddHitRegion(QStringLiteral("紫微"), 100, 100, 14, 28);  // 100..114 × 100..128
    draw.AddHitRegion(QStringLiteral("天机"), 110, 120, 14, 28);  // overlaps the lower right
    // The cases show that a hit needs x strictly between the left and right edges and y below the
    // top edge, since 100, 114 and y 100 all miss. Where the two regions overlap, at (112, 125),
    // the later 天机 wins.
    struct Case {
        int x, y;
        const char *expected;
    } cases[] = {
        {107, 110, "紫微"},   {100, 110, "(none)"}, {114, 110, "(none)"}, {107, 100, "(none)"},
        {107, 127, "紫微"},   {101, 101, "紫微"},   {112, 125, "天机"},   {123, 147, "天机"},
        {124, 140, "(none)"}, {115, 110, "(none)"},
    };
    for (const Case &c : cases) {
        // HitTest leaves the name untouched on a miss, so the preset "(none)" is what a miss
        // compares against.
        QString name = QStringLiteral("(none)");
        draw.HitTest(c.x, c.y, name);
        QCOMPARE(name, QString::fromUtf8(c.expected));
    }
}

void TestChartHits::hitRegionsBeyondTheLimitAreDropped()
{
    RecordingCanvas canvas;
    TKeloDraw draw;
    ScreenSetup(draw, canvas);
    constexpr int kMax = TKeloDraw::kMaxHitRegions;
    // Region i covers x from 2i to 2i+2, and the 30 past the limit are offered only to be dropped.
    for (int i = 0; i < kMax + 30; ++i)
        draw.AddHitRegion(QStringLiteral("星%1").arg(i), i * 2, 0, 2, 10);
    QCOMPARE(draw.HitCount, kMax);
    QString name;
    // The point lies in the middle of the last region kept, index kMax-1.
    draw.HitTest((kMax - 1) * 2 + 1, 5, name);
    QCOMPARE(name, QStringLiteral("星%1").arg(kMax - 1));
    name.clear();
    // Region kMax+5 was never recorded, so nothing answers and the cleared name stays empty.
    draw.HitTest((kMax + 5) * 2 + 1, 5, name);
    QVERIFY(name.isEmpty());
}

void TestChartHits::printerDrawingKeepsTheScreenHitList()
{
    ChartBlocks b;
    b.slot(6, 0, QStringLiteral("紫微"), 1);
    RecordingCanvas screen;
    TKeloDraw draw;
    ScreenSetup(draw, screen);
    draw.SetChartData(b.palaces, b.header(), b.pillars(), b.luck());
    draw.Draw();
    const int hits = draw.HitCount;

    // After the screen drawing, the same drawing is pointed at a printer canvas and drawn again.
    RecordingCanvas printer(600, 96, QRect(0, 0, 6000, 4000));
    draw.SetCanvas(&printer);
    printer.setFontSize(11);
    draw.SetOrigin(13, 10);
    draw.Draw();
    // The printer pass records no hits, so the screen's list and count are left as they were.
    QVERIFY(!draw.RecordHits);
    QCOMPARE(draw.HitCount, hits);
    QString name;
    // (170, 10) lies inside the screen region of 紫微, 164..178 × 5..33, which the printer pass did
    // not replace.
    draw.HitTest(170, 10, name);
    QCOMPARE(name, QStringLiteral("紫微"));
    // The printed chart is the screen chart at the printer's scale.
    const auto *zi = FindText(printer, QStringLiteral("紫"));
    QCOMPARE(QPoint(zi->x, zi->y), QPoint(13 + 1183 - 92 - 18, 10 + 24));
    QCOMPARE(printer.callsOf("setPenWidth").first().value, 6);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application; drawing goes only to the recording
// canvases.
QTEST_GUILESS_MAIN(TestChartHits)
#include "tst_chart_hits.moc"
