// Reading the board: a palace and its 三方四正, the line that names them,
// the flights of a palace's stem, 自化 and 向心 marks, the red figure on a
// layer's 命宫, the layers' colours and tags, and the decades as the strip
// writes them.
//
// The chart worked by hand is a man born 1984-03-15 08:30: lunar 甲子 year,
// 二月十三, 辰 hour. 命宫 亥 (from 寅 forward to the second month, back to
// 辰), palace stems by the five tigers from 丙寅: 子丙 丑丁 寅丙 卯丁 辰戊
// 巳己 午庚 未辛 申壬 酉癸 戌甲 亥乙; 乙亥 with 甲戌 is fire, 火六局, so
// 紫微 stands in 亥 (day 13: q 2, r 1, five days borrowed) and 天府 in 巳.
// The main stars: 紫微 七杀 亥, 天机 天梁 戌, 天相 酉, 太阳 巨门 申, 武曲
// 贪狼 未, 天同 太阴 午, 天府 巳, 廉贞 破军 卯; 文昌 午 and 文曲 申 by the
// hour. The 甲 year gives 禄 廉贞, 权 破军, 科 武曲, 忌 太阳. The decades run
// forward (a man of a yang year) from 6 at 亥.
#include "ChartBlocks.h"
#include "ChartPage.h"
#include "DBStarFrm.h"
#include "DrawFixtures.h"
#include "HoroscopeBar.h"
#include "ReadingBar.h"
#include "ScriptedDialogs.h"
#include "StarTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <random>

namespace {

constexpr double kBirth = 30756.0 + 8.5 / 24;  // 1984-03-15 08:30

const QStringList kBranches = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
// Grid column and row of each branch's cell, and the middle of its edge on
// the middle block in half cells from the block's corner (the board's
// tables as they are specified).
constexpr int kColumn[13] = {0, 2, 1, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
constexpr int kRow[13] = {0, 3, 3, 3, 2, 1, 0, 0, 0, 0, 1, 2, 3};
constexpr int kEdgeX[13] = {0, 3, 1, 0, 0, 0, 0, 1, 3, 4, 4, 4, 4};
constexpr int kEdgeY[13] = {0, 4, 4, 4, 3, 1, 0, 0, 0, 0, 1, 3, 4};

int Branch(const QString &name) { return int(kBranches.indexOf(name)) + 1; }

// The branch of the cell holding (x, y) on a board of cells w × h from (1, 1).
int BranchAt(int x, int y, int w, int h)
{
    for (int k = 1; k <= 12; ++k)
        if (kColumn[k] == (x - 1) / w && kRow[k] == (y - 1) / h)
            return k;
    return 0;
}

// The hand-worked chart drawn at 100 % on a recording canvas with its flights.
void DrawHandWorked(TKeloDraw &draw, RecordingCanvas &canvas,
                    const std::function<void(TKeloDraw &)> &choose = {})
{
    static ChartBlocks b;
    Dll_Pan(kBirth, 1, 1, b.palaces, b.header(), b.pillars(), b.luck());
    ScreenSetup(draw, canvas);
    draw.SetChartData(b.palaces, b.header(), b.pillars(), b.luck());
    draw.Flights.version = STAR_FLIGHTS_VERSION;
    QCOMPARE(Dll_Flights(kBirth, 1, nullptr, &draw.Flights), 1);
    if (choose)
        choose(draw);
    draw.SetOrigin(1, 1);
    draw.Draw();
}

QList<HitRegion> Named(const TKeloDraw &draw, const QString &prefix)
{
    QList<HitRegion> found;
    for (const HitRegion &r : Regions(draw))
        if (r.Name.startsWith(prefix))
            found << r;
    return found;
}

// CIEDE2000 colour difference of two sRGB colours (D65), after Sharma, Wu
// and Dalal, "The CIEDE2000 color-difference formula" (2005).
struct Lab {
    double L, a, b;
};
Lab ToLab(const QColor &c)
{
    auto linear = [](int v) {
        const double u = v / 255.0;
        return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.red()), g = linear(c.green()), b = linear(c.blue());
    const double X = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double Z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(Y) - 16, 500 * (f(X) - f(Y)), 200 * (f(Y) - f(Z))};
}
double DeltaE2000(const Lab &x, const Lab &y)
{
    const double deg = M_PI / 180, p25 = std::pow(25.0, 7);
    const double Cbar = (std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2;
    const double G = 0.5 * (1 - std::sqrt(std::pow(Cbar, 7) / (std::pow(Cbar, 7) + p25)));
    const double a1 = (1 + G) * x.a, a2 = (1 + G) * y.a;
    const double C1 = std::hypot(a1, x.b), C2 = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        const double h = std::atan2(b, a) * 180 / M_PI;
        return a == 0 && b == 0 ? 0.0 : (h < 0 ? h + 360 : h);
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    double dh = C1 * C2 == 0 ? 0 : h2 - h1;
    if (dh > 180)
        dh -= 360;
    else if (dh < -180)
        dh += 360;
    const double dL = y.L - x.L, dC = C2 - C1, dH = 2 * std::sqrt(C1 * C2) * std::sin(dh / 2 * deg);
    const double Lbar = (x.L + y.L) / 2, Cp = (C1 + C2) / 2;
    double hbar = h1 + h2;
    if (C1 * C2 != 0)
        hbar = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2
                                        : (h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2);
    const double T = 1 - 0.17 * std::cos((hbar - 30) * deg) + 0.24 * std::cos(2 * hbar * deg)
                     + 0.32 * std::cos((3 * hbar + 6) * deg) - 0.20 * std::cos((4 * hbar - 63) * deg);
    const double theta = 30 * std::exp(-std::pow((hbar - 275) / 25, 2));
    const double RC = 2 * std::sqrt(std::pow(Cp, 7) / (std::pow(Cp, 7) + p25));
    const double SL = 1 + 0.015 * std::pow(Lbar - 50, 2) / std::sqrt(20 + std::pow(Lbar - 50, 2));
    const double SC = 1 + 0.045 * Cp, SH = 1 + 0.015 * Cp * T;
    const double RT = -std::sin(2 * theta * deg) * RC;
    return std::sqrt(std::pow(dL / SL, 2) + std::pow(dC / SC, 2) + std::pow(dH / SH, 2)
                     + RT * (dC / SC) * (dH / SH));
}

}  // namespace

class TestChartReading : public QObject {
    Q_OBJECT

    TfrmDBStar explanation;
    ScriptedDialogs dialogs;
    std::unique_ptr<ChartPage> page;
    QStringList &modals = dialogs.modals;

    // The centre of the first region of that name on the page's board.
    QPoint Centre(const QString &name) const
    {
        const HitRegion *r = FindRegion(page->KeloDraw, name);
        return r ? QPoint((r->Left + r->Right) / 2, (r->Top + r->Bottom) / 2) : QPoint(-1, -1);
    }
    // A point of a cell of the page's board, from its top-left corner.
    QPoint InCell(int k, int dx, int dy) const
    {
        return {1 + kColumn[k] * page->KeloDraw.CellWidth + dx, 1 + kRow[k] * page->KeloDraw.CellHeight + dy};
    }

private slots:
    void init()
    {
        QVERIFY(explanation.OpenStarTable(QStringLiteral(KELO_STAR_DB)));
        page = std::make_unique<ChartPage>(dialogs, explanation);
        page->ShowTutorial = false;
        page->resize(1000, 900);
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        page->ShowChart(kBirth, true, QStringLiteral("甲"));
        modals.clear();
    }
    void cleanup() { page.reset(); }

    void threeWayOfEveryPalace_data();
    void threeWayOfEveryPalace();
    void theLifePalacesLine();
    void flightsOfTheLifePalace();
    void flightsEndOnTheirPalaceAndKeepOffTheTexts_data();
    void flightsEndOnTheirPalaceAndKeepOffTheTexts();
    void selfAndInwardMarks_data();
    void selfAndInwardMarks();
    void clicksChooseAPalaceAndDrawItsFlights();
    void theRedFigureFollowsTheLayer();
    void layerColoursStayApart();
    void aStarsTagsStandTogether();
    void decadesReadAsOnTheStrip();
};

// The 三方四正 of a palace by its name: the two palaces four away (the
// trines) and the one opposite.
void TestChartReading::threeWayOfEveryPalace_data()
{
    QTest::addColumn<QString>("palace");
    QTest::addColumn<QStringList>("others");  // four on, four back, opposite
    QTest::newRow("命宫") << "命宫" << QStringList{"官禄", "财帛", "迁移"};
    QTest::newRow("兄弟") << "兄弟" << QStringList{"田宅", "疾厄", "奴仆"};
    QTest::newRow("夫妻") << "夫妻" << QStringList{"福德", "迁移", "官禄"};
    QTest::newRow("子女") << "子女" << QStringList{"父母", "奴仆", "田宅"};
    QTest::newRow("财帛") << "财帛" << QStringList{"命宫", "官禄", "福德"};
    QTest::newRow("疾厄") << "疾厄" << QStringList{"兄弟", "田宅", "父母"};
    QTest::newRow("迁移") << "迁移" << QStringList{"夫妻", "福德", "命宫"};
    QTest::newRow("奴仆") << "奴仆" << QStringList{"子女", "父母", "兄弟"};
    QTest::newRow("官禄") << "官禄" << QStringList{"财帛", "命宫", "夫妻"};
    QTest::newRow("田宅") << "田宅" << QStringList{"疾厄", "兄弟", "子女"};
    QTest::newRow("福德") << "福德" << QStringList{"迁移", "夫妻", "财帛"};
    QTest::newRow("父母") << "父母" << QStringList{"奴仆", "子女", "疾厄"};
}

void TestChartReading::threeWayOfEveryPalace()
{
    QFETCH(QString, palace);
    QFETCH(QStringList, others);
    // The palace names as the board shows them, by the cell they stand in.
    RecordingCanvas canvas;
    TKeloDraw natal;
    DrawHandWorked(natal, canvas);
    const QStringList names = {"命宫", "兄弟", "夫妻", "子女", "财帛", "疾厄",
                               "迁移", "奴仆", "官禄", "田宅", "福德", "父母"};
    QString nameOf[13];
    int chosen = 0;
    for (const HitRegion &r : Regions(natal)) {
        const int k = BranchAt(r.Left, r.Top, 180, 128);
        if (names.contains(r.Name))
            nameOf[k] = r.Name;
        if (r.Name == palace)
            chosen = k;
    }
    QVERIFY(chosen > 0);
    QStringList byRule;
    for (int32_t k : TKeloDraw::ThreeWayPalaces(chosen))
        byRule << nameOf[k];
    QCOMPARE(byRule, QStringList{palace} + others);

    // Chosen on the board: those four cells are tinted, the chosen one
    // deeper, and no other.
    RecordingCanvas tinted;
    TKeloDraw draw;
    DrawHandWorked(draw, tinted, [&](TKeloDraw &d) { d.ChosenPalace = chosen; });
    QMap<QString, QColor> tints;
    for (const auto &c : tinted.callsOf("fillRect"))
        if (c.brushColor != kWhite)
            tints[nameOf[BranchAt(c.rect.left(), c.rect.top(), 180, 128)]] = c.brushColor;
    QStringList four = QStringList{palace} + others;
    four.sort();
    QCOMPARE(QStringList(tints.keys()), four);
    for (const QString &other : others)
        QCOMPARE(tints[other], TKeloDraw::ThreeWayTint(false));
    QCOMPARE(tints[palace], TKeloDraw::ThreeWayTint(true));
    QVERIFY(tints[palace] != tints[others[0]]);
}

// The line of the 命宫 of the chart worked by hand, with a decade's 四化
// that fall there: the decade of 36-45 stands in 寅, whose stem 丙 gives
// 禄 天同 (午), 权 天机 (戌), 科 文昌 (午) and 忌 廉贞 (卯).
void TestChartReading::theLifePalacesLine()
{
    const QString natal = QStringLiteral("命宫 亥：紫微 七杀 · 官禄 卯：廉贞 破军 · 财帛 未：武曲 贪狼 · "
                                         "迁移 巳：天府 — 化禄 廉贞（卯） 化权 破军（卯） 化科 武曲（未）");
    RecordingCanvas canvas;
    TKeloDraw draw;
    DrawHandWorked(draw, canvas);
    QCOMPARE(draw.ThreeWayText(Branch("亥")), natal);

    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    QCOMPARE(Dll_Horoscope(kBirth, 1, nullptr, double(QDate(1899, 12, 30).daysTo(QDate(2020, 6, 1))), &h), 1);
    QCOMPARE(h.decade.lifePalace, Branch("寅"));
    draw.Overlays = {{OverlayKind::Decade, h.decade}};
    QCOMPARE(draw.ThreeWayText(Branch("亥")), natal + QStringLiteral(" 大限化忌 廉贞（卯）"));
    QCOMPARE(draw.ThreeWayText(0), QString());
}

// The 命宫's stem 乙 transforms 天机 (禄) and 天梁 (权), both in 戌, 紫微
// (科) in 亥 itself, and 太阴 (忌) in 午.
void TestChartReading::flightsOfTheLifePalace()
{
    RecordingCanvas canvas;
    TKeloDraw draw;
    DrawHandWorked(draw, canvas, [](TKeloDraw &d) { d.FlightPalace = Branch("亥"); });
    // Each arrow's shaft is the first line drawn in its colour at twice
    // the pen; it points from 亥 to the palace its star stands in.
    const QPointF centre(181 + 180, 129 + 128);
    auto direction = [&](QPointF p) { return std::atan2(p.y() - centre.y(), p.x() - centre.x()); };
    auto nearest = [&](QPointF p) {
        int best = 0;
        double least = 10;
        for (int k = 1; k <= 12; ++k) {
            const double d = std::abs(std::remainder(
                direction(p) - direction(QPointF(181 + 90 * kEdgeX[k], 129 + 64 * kEdgeY[k])), 2 * M_PI));
            if (d < least)
                least = d, best = k;
        }
        return best;
    };
    const struct {
        int kind;
        QString to;
    } expected[] = {{0, "戌"}, {1, "戌"}, {3, "午"}};
    QMap<int, QPair<QPoint, QPoint>> shafts;
    QPoint from;
    for (const auto &c : canvas.calls) {
        if (c.op == QLatin1String("moveTo"))
            from = QPoint(c.x, c.y);
        for (int t = 0; t < 4; ++t)
            if (c.op == QLatin1String("lineTo") && c.penWidth == 2 && c.penColor == TKeloDraw::FlightColor(t)
                && !shafts.contains(t))
                shafts[t] = {from, QPoint(c.x, c.y)};
    }
    QCOMPARE(shafts.size(), 3);
    for (const auto &e : expected) {
        QVERIFY2(shafts.contains(e.kind), qPrintable(e.to));
        QCOMPARE(kBranches[nearest(shafts[e.kind].first) - 1], QStringLiteral("亥"));
        QCOMPARE(kBranches[nearest(shafts[e.kind].second) - 1], e.to);
    }
    // Labelled, and explained; 紫微's 科 is 自化, beside it in 亥.
    StarTable table;
    QVERIFY(table.Open(QStringLiteral(KELO_STAR_DB)));
    for (const QString label : {"飞化禄", "飞化权", "飞化忌"}) {
        QVERIFY2(FindRegion(draw, label), qPrintable(label));
        QVERIFY(table.Lookup(label).has_value());
    }
    QVERIFY(!FindRegion(draw, QStringLiteral("飞化科")));
    QCOMPARE(Named(draw, QStringLiteral("自化")).size(), 1);
    QCOMPARE(FindRegion(draw, QStringLiteral("自化科"))->Left,
             FindRegion(draw, QStringLiteral("紫微"))->Left);
    QCOMPARE(TKeloDraw::FlightColor(0), kGreen);
    QCOMPARE(TKeloDraw::FlightColor(3), kRed);
}

// Every flight of every palace of sixty charts, on the screen (14 pixels,
// pen 1) and on a page at 600 dpi (11 points, pen 6): the arrow (its lines
// in its colour, the last two its head) has its point on the edge its
// palace shares with the middle block (the corner of a corner palace), and
// neither its head nor its label covers a text of the board (the header's
// dates, the pillars, the 纳音, "命主", another label).
void TestChartReading::flightsEndOnTheirPalaceAndKeepOffTheTexts_data()
{
    QTest::addColumn<int>("fontPpi");
    QTest::newRow("screen") << 96;
    QTest::newRow("600 dpi") << 600;
}

void TestChartReading::flightsEndOnTheirPalaceAndKeepOffTheTexts()
{
    QFETCH(int, fontPpi);
    std::mt19937 random(3);
    QStringList faults;
    int arrows = 0;
    for (int n = 0; n < 60; ++n) {
        const double birth = n == 0 ? kBirth
                                    : 1200 + std::uniform_int_distribution<int>(0, 53000)(random)
                                          + std::uniform_int_distribution<int>(0, 1439)(random) / 1440.0;
        static ChartBlocks b;
        Dll_Pan(birth, n % 2, 1, b.palaces, b.header(), b.pillars(), b.luck());
        StarFlights flights{};
        flights.version = STAR_FLIGHTS_VERSION;
        QCOMPARE(Dll_Flights(birth, n % 2, nullptr, &flights), 1);
        for (int from = 1; from <= 12; ++from) {
            RecordingCanvas canvas(fontPpi, 96, QRect(0, 0, 8000, 6000));
            TKeloDraw draw;
            draw.SetCanvas(&canvas);
            canvas.setFontCharset(kGb2312Charset);
            canvas.setFontName(kSongTi);
            if (fontPpi == 96)
                canvas.setFontHeight(-14);
            else
                canvas.setFontSize(11);
            draw.SetChartData(b.palaces, b.header(), b.pillars(), b.luck());
            draw.Flights = flights;
            draw.FlightPalace = from;
            draw.SetOrigin(1, 1);
            draw.Draw();
            const int W = draw.CellWidth, H = draw.CellHeight, P = draw.PenWidth;
            const QRect block(1 + W, 1 + H, 2 * W, 2 * H);
            // Every text drawn, as the recording canvas measures it.
            QList<QRect> texts, labels;
            for (const auto &c : canvas.callsOf(QStringLiteral("textOut"))) {
                const int C = std::abs(c.fontHeight);
                int width = 0;
                for (const QChar ch : c.text)
                    width += ch.unicode() < 128 ? C / 2 : C;
                const QRect r(c.x, c.y, width, C);
                bool label = false;
                for (int t = 0; t < 4; ++t)
                    label = label
                            || (c.brushColor == TKeloDraw::FlightColor(t) && c.fontColor == kWhite
                                && block.contains(r));
                (label ? labels : texts) << r;
            }
            // The lines of each flight: its shaft, then the two sides of its head.
            QMap<int, QList<QLine>> lines;
            QPoint at;
            for (const auto &c : canvas.calls) {
                if (c.op == QLatin1String("moveTo"))
                    at = QPoint(c.x, c.y);
                for (int t = 0; t < 4; ++t)
                    if (c.op == QLatin1String("lineTo") && c.penWidth == 2 * P
                        && c.penColor == TKeloDraw::FlightColor(t))
                        lines[t] << QLine(at, QPoint(c.x, c.y));
            }
            const QString where =
                QStringLiteral("birth %1 from %2").arg(birth, 0, 'f', 4).arg(kBranches[from - 1]);
            for (int t = 0; t < 4; ++t) {
                const int to = flights.palace[from - 1].toPalace[t];
                if (to < 1 || to == from)
                    continue;
                ++arrows;
                if (lines[t].size() < 3) {
                    faults << where + QStringLiteral(": %1 lines of flight %2").arg(lines[t].size()).arg(t);
                    continue;
                }
                const qsizetype n = lines[t].size();
                const QPoint tip = lines[t][n - 3].p2();
                const QRect cell(1 + kColumn[to] * W, 1 + kRow[to] * H, W, H);
                const QRect shared = cell.adjusted(-P, -P, P, P) & block.adjusted(-P, -P, P, P);
                const bool onEdge =
                    shared.contains(tip)
                    && (std::abs(tip.x() - block.left()) <= P || std::abs(tip.x() - (block.right() + 1)) <= P
                        || std::abs(tip.y() - block.top()) <= P
                        || std::abs(tip.y() - (block.bottom() + 1)) <= P);
                if (!onEdge)
                    faults << where
                                  + QStringLiteral(": flight %1 to %2 ends at (%3, %4)")
                                        .arg(t)
                                        .arg(kBranches[to - 1])
                                        .arg(tip.x())
                                        .arg(tip.y());
                QRect head(tip, QSize(1, 1));
                for (qsizetype side = n - 2; side < n; ++side)
                    head |= QRect(lines[t][side].p2(), QSize(1, 1));
                for (const QRect &text : texts)
                    if (head.intersects(text))
                        faults << where + QStringLiteral(": head of flight %1 on a text").arg(t);
            }
            for (qsizetype i = 0; i < labels.size(); ++i) {
                for (const QRect &text : texts)
                    if (labels[i].intersects(text))
                        faults << where + QStringLiteral(": a label on a text");
                for (qsizetype j = i + 1; j < labels.size(); ++j)
                    if (labels[i].intersects(labels[j]))
                        faults << where + QStringLiteral(": two labels on each other");
            }
        }
    }
    QVERIFY(arrows > 60 * 12 * 2);
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, first: %2")
                                              .arg(faults.size())
                                              .arg(faults.mid(0, 6).join(QStringLiteral("; ")))));
}

// 自化: a palace's own stem transforming a star of its own; 向心: the
// opposite palace's stem transforming it. By the stems and stars above:
// 午 (庚: 阳武同阴) has 天同 科 and 太阴 忌 of its own, 亥 (乙: 机梁紫阴)
// 紫微 科; 子's 丙 (同机昌廉) reaches 天同 禄 and 文昌 科 in 午, 酉's 癸
// (破巨阴贪) 破军 禄 in 卯, 辰's 戊 (贪阴弼机) 天机 忌 in 戌. No other stem
// finds its star in its own palace or the one opposite.
void TestChartReading::selfAndInwardMarks_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("100 %") << 100;
    QTest::newRow("200 %") << 200;
}

void TestChartReading::selfAndInwardMarks()
{
    QFETCH(int, zoom);
    const QStringList self = {"午 天同 自化科", "午 太阴 自化忌", "亥 紫微 自化科"};
    const QStringList inward = {"午 天同 向心禄", "午 文昌 向心科", "卯 破军 向心禄", "戌 天机 向心忌"};
    page->SetZoom(zoom);
    QCOMPARE(Named(page->KeloDraw, QStringLiteral("自化")).size(), 0);
    page->barReading->chkSelf->setChecked(true);
    page->barReading->chkInward->setChecked(true);
    const TKeloDraw &draw = page->KeloDraw;
    StarTable table;
    QVERIFY(table.Open(QStringLiteral(KELO_STAR_DB)));
    for (const auto &[prefix, marks] :
         {std::pair{QStringLiteral("自化"), self}, std::pair{QStringLiteral("向心"), inward}}) {
        QStringList found;
        for (const HitRegion &mark : Named(draw, prefix)) {
            // The star of the mark's column in its cell: 自化 above the
            // natal mark, 向心 below it.
            const int k = BranchAt(mark.Left, mark.Top, draw.CellWidth, draw.CellHeight);
            for (const HitRegion &star : Regions(draw))
                if (star.Left == mark.Left && star.Bottom - star.Top > star.Right - star.Left
                    && BranchAt(star.Left, star.Top, draw.CellWidth, draw.CellHeight) == k
                    && star.Top < mark.Top)
                    found << kBranches[k - 1] + ' ' + star.Name + ' ' + mark.Name;
            QVERIFY(table.Lookup(mark.Name).has_value());
        }
        found.sort();
        QStringList sorted = marks;
        sorted.sort();
        QCOMPARE(found, sorted);
    }
}

void TestChartReading::clicksChooseAPalaceAndDrawItsFlights()
{
    const QImage natal = page->Picture().copy();
    const int life = Branch("亥");
    // An empty part of the 命宫's cell (its stars stand right of x 118).
    const QPoint empty = InCell(life, 60, 40);
    QCOMPARE(page->KeloDraw.SpotAt(empty.x(), empty.y()).part, TKeloDraw::Spot::Cell);
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, empty);
    QCOMPARE(page->KeloDraw.ChosenPalace, life);
    QVERIFY(modals.isEmpty());
    QVERIFY(page->barReading->lblThreeWay->text().startsWith(QStringLiteral("命宫 亥：紫微 七杀 · 官禄 卯")));
    for (int k = 1; k <= 12; ++k) {
        const bool threeWay = k == life || k == Branch("卯") || k == Branch("未") || k == Branch("巳");
        const QColor paper = page->Picture().pixelColor(InCell(k, 2, 2));
        QCOMPARE(paper, threeWay ? TKeloDraw::ThreeWayTint(k == life) : kWhite);
    }
    // A second click, or Esc, gives back the board of before.
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, empty);
    QCOMPARE(page->Picture(), natal);
    QVERIFY(page->barReading->lblThreeWay->isHidden());
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, InCell(Branch("卯"), 60, 40));
    QCOMPARE(page->KeloDraw.ChosenPalace, Branch("卯"));
    QTest::keyClick(page.get(), Qt::Key_Escape);
    QCOMPARE(page->Picture(), natal);

    // A star's name opens its explanation and chooses nothing; a palace's
    // name does both.
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, Centre(QStringLiteral("紫微")));
    QCOMPARE(modals, QStringList{QStringLiteral("frmDBStar")});
    QCOMPARE(page->KeloDraw.ChosenPalace, 0);
    modals.clear();
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, Centre(QStringLiteral("官禄")));
    QCOMPARE(modals, QStringList{QStringLiteral("frmDBStar")});
    QCOMPARE(page->KeloDraw.ChosenPalace, Branch("卯"));
    QTest::keyClick(page.get(), Qt::Key_Escape);

    // The stem of a palace draws its flights, whose labels are explained.
    modals.clear();
    const QPoint stem = InCell(life, 163 + 7, 96 + 14);
    QCOMPARE(page->KeloDraw.SpotAt(stem.x(), stem.y()).part, TKeloDraw::Spot::Stem);
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, stem);
    QCOMPARE(page->KeloDraw.FlightPalace, life);
    QVERIFY(modals.isEmpty());
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, Centre(QStringLiteral("飞化忌")));
    QCOMPARE(modals, QStringList{QStringLiteral("frmDBStar")});
    QCOMPARE(explanation.shownText(), *explanation.tblStar.Lookup(QStringLiteral("飞化忌")));
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, stem);
    QCOMPARE(page->Picture(), natal);

    // Ticking 飞化 with no palace chosen keeps the flights a stem drew;
    // untick it, and they go.
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, stem);
    page->barReading->chkFlights->setChecked(true);
    QCOMPARE(page->KeloDraw.FlightPalace, life);
    page->barReading->chkFlights->setChecked(false);
    QCOMPARE(page->KeloDraw.FlightPalace, 0);
    QCOMPARE(page->Picture(), natal);

    // 飞化 with a palace chosen draws the chosen palace's flights.
    page->barReading->chkFlights->setChecked(true);
    QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, InCell(Branch("卯"), 60, 40));
    QCOMPARE(page->KeloDraw.FlightPalace, Branch("卯"));
    QVERIFY(!Named(page->KeloDraw, QStringLiteral("飞化")).isEmpty());
}

// The decade of 36-45 stands in 寅: with the toggle its 命宫 takes the red
// figure, 寅 → 午 → 戌 → 寅, then to 申 opposite.
void TestChartReading::theRedFigureFollowsTheLayer()
{
    HoroscopeBar &bar = *page->barHoroscope;
    for (QToolButton *b : bar.DecadeButtons)
        if (b->text().startsWith(QStringLiteral("36-45")))
            QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(page->KeloDraw.FigurePalace, 0);
    page->barReading->chkFigure->setChecked(true);
    QCOMPARE(page->KeloDraw.FigurePalace, Branch("寅"));
    QTest::mouseClick(bar.btnNatal, Qt::LeftButton);
    QCOMPARE(page->KeloDraw.FigurePalace, 0);

    RecordingCanvas canvas;
    TKeloDraw draw;
    DrawHandWorked(draw, canvas, [](TKeloDraw &d) { d.FigurePalace = Branch("寅"); });
    const auto lines = canvas.calls.mid(canvas.calls.size() - 5);
    QList<QPoint> drawn;
    for (const auto &c : lines) {
        QCOMPARE(c.penColor, kRed);
        drawn << QPoint(c.x, c.y);
    }
    QList<QPoint> expected;
    for (const QString b : {"寅", "午", "戌", "寅", "申"})
        expected << QPoint(181 + 90 * kEdgeX[Branch(b)], 129 + 64 * kEdgeY[Branch(b)]);
    QCOMPARE(drawn, expected);
}

// The layers' colours apart from each other and from the board's six by
// CIEDE2000, and in lightness and red-green alone, which small text keeps
// better than yellow-blue. The four flights take the board's green,
// purple, blue and red, its purple and blue the closest (about 20): each
// arrow carries its character too.
void TestChartReading::layerColoursStayApart()
{
    // The formula against the published test pairs.
    const struct {
        Lab x, y;
        double dE;
    } pairs[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                 {{50, 0, 0}, {50, -1, 2}, 2.3669},
                 {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                 {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
                 {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441}};
    for (const auto &p : pairs)
        QVERIFY(std::abs(DeltaE2000(p.x, p.y) - p.dE) < 1e-4);

    const QList<QColor> natal = {kBlack, kWhite, kRed, kGreen, QColor(0, 0, 255), kPurple};
    QList<QColor> layers;
    for (OverlayKind kind :
         {OverlayKind::Decade, OverlayKind::Minor, OverlayKind::Year, OverlayKind::Month, OverlayKind::Day})
        layers << TKeloDraw::OverlayColor(kind);
    double least = 1e9, leastLa = 1e9;
    for (int i = 0; i < layers.size(); ++i)
        for (const QColor &other : layers.mid(i + 1) + natal) {
            const Lab x = ToLab(layers[i]), y = ToLab(other);
            least = std::min(least, DeltaE2000(x, y));
            leastLa = std::min(leastLa, std::hypot(x.L - y.L, x.a - y.a));
        }
    QVERIFY2(least >= 25, qPrintable(QString::number(least)));
    QVERIFY2(leastLa >= 15, qPrintable(QString::number(leastLa)));
    for (int s = 0; s < 4; ++s)
        for (int t = s + 1; t < 4; ++t)
            QVERIFY(DeltaE2000(ToLab(TKeloDraw::FlightColor(s)), ToLab(TKeloDraw::FlightColor(t))) >= 15);
}

// Under a star transformed by several layers the tags stand one under the
// other, with no palace name of a layer between them.
void TestChartReading::aStarsTagsStandTogether()
{
    const QRegularExpression tag(QStringLiteral("^(大限|流年|流月|流日)化[禄权科忌]$"));
    const QRegularExpression layerName(QStringLiteral("^[大流小月日].$|^(小限|流月|流日)$"));
    HoroscopeBar &bar = *page->barHoroscope;
    int starsWithSeveral = 0;
    for (int day = 0; day < 400 && starsWithSeveral == 0; day += 7) {
        bar.ChooseDate(double(QDate(1899, 12, 30).daysTo(QDate(2015, 1, 1).addDays(day))));
        const TKeloDraw &draw = page->KeloDraw;
        QMap<QPair<int, int>, QList<HitRegion>> byColumn;  // tags by cell and column
        for (const HitRegion &r : Regions(draw))
            if (tag.match(r.Name).hasMatch())
                byColumn[{BranchAt(r.Left, r.Top, draw.CellWidth, draw.CellHeight), r.Left}] << r;
        for (auto it = byColumn.begin(); it != byColumn.end(); ++it) {
            QList<HitRegion> tags = it.value();
            if (tags.size() < 2)
                continue;
            ++starsWithSeveral;
            std::sort(tags.begin(), tags.end(),
                      [](const HitRegion &a, const HitRegion &b) { return a.Top < b.Top; });
            for (int i = 1; i < tags.size(); ++i)
                QCOMPARE(tags[i].Top, tags[i - 1].Bottom);
            for (const HitRegion &r : Regions(draw))
                if (layerName.match(r.Name).hasMatch()
                    && BranchAt(r.Left, r.Top, draw.CellWidth, draw.CellHeight) == it.key().first)
                    QVERIFY2(r.Top >= tags.last().Bottom || r.Bottom <= tags.first().Top, qPrintable(r.Name));
        }
    }
    QVERIFY(starsWithSeveral > 0);
}

// 火六局, forward from 亥: each decade is ten years, its first age and its
// last, on the board and on the strip alike.
void TestChartReading::decadesReadAsOnTheStrip()
{
    QStringList byHand;
    for (int i = 0; i < 12; ++i)
        byHand << QStringLiteral("%1-%2 %3").arg(6 + 10 * i).arg(15 + 10 * i).arg(kBranches[(11 + i) % 12]);
    byHand.sort();
    RecordingCanvas canvas;
    TKeloDraw draw;
    DrawHandWorked(draw, canvas);
    const QRegularExpression range(QStringLiteral("^\\d+-\\d+$"));
    QStringList board, strip;
    for (const auto &c : canvas.callsOf("textOut"))
        if (range.match(c.text).hasMatch())
            board << c.text + ' ' + kBranches[BranchAt(c.x, c.y, 180, 128) - 1];
    board.sort();
    QCOMPARE(board, byHand);
    for (QToolButton *b : page->barHoroscope->DecadeButtons)
        if (!b->text().endsWith(QStringLiteral("童限")))
            strip << b->text().replace('\n', ' ');
    strip.sort();
    QCOMPARE(strip, byHand);
}

QTEST_MAIN(TestChartReading)
#include "tst_chart_reading.moc"
