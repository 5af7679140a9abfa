// The chart page: one engine call and one drawing per chart, the hint
// window, clicks on the picture with any mouse button opening the right
// explanation, and the explanation window itself.
#include "ChartPage.h"
#include "DBStarFrm.h"
#include "Gbk.h"
#include "HoroscopeBar.h"
#include "KeloError.h"
#include "ScriptedDialogs.h"
#include "ShowTutorialFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <cstring>

namespace {

constexpr double kBirth = 30756.0 + 8.5 / 24;  // 1984-03-15 08:30

// The centre of the first recorded region with this name, or (-1, -1).
QPoint CentreOf(const TKeloDraw &draw, const QString &name)
{
    for (int i = 0; i < draw.HitCount; ++i) {
        const HitRegion &r = draw.HitRegions[i];
        if (r.Name == name)
            return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    return QPoint(-1, -1);
}

}  // namespace

class TestChartPage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pageLayout();
    void showChartCallsTheEngineOnceAndDrawsOnce();
    void pictureIsMadeOnceAndKept();
    void castingChoicesAreToldBelowTheBoard();
    void overlaysOfADecadeAndAYear();
    void theBoardScales();
    void theBoardIsInItsSixColours();
    void everyStarIsShownAtEverySize();
    void birthCloseToAChangeOffersTheOtherChart();
    void hintAfterTheFirstChartOnly();
    void hintWindow();
    void clickWithAnyButtonOpensTheExplanation_data();
    void clickWithAnyButtonOpensTheExplanation();
    void clickOnABorderOrAGapOpensNothing();
    void cycleStarsAreLookedUpWithTheirDigit();
    void nameWithoutARowShowsTheNoExplanationText();
    void aSchoolOnTheCastLineTellsItsSources();
    void explanationWindow();
    void explanationWindowClosesOnEscEnterShift_data();
    void explanationWindowClosesOnEscEnterShift();
    void drawingErrorLeavesThePartlyDrawnPicture();
    void longNameIsCutAtAWholeCharacter();

private:
    ChartPage *page = nullptr;
    TfrmDBStar *explanation = nullptr;
    ScriptedDialogs dialogs;
    int panCalls = 0;
    QStringList &modals = dialogs.modals;  // object names of the modal windows shown
    std::function<void(QDialog &)> answer;
};

void TestChartPage::init()
{
    explanation = new TfrmDBStar;
    QVERIFY(explanation->OpenStarTable(QStringLiteral(KELO_STAR_DB)));
    page = new ChartPage(dialogs, *explanation);
    panCalls = 0;
    modals.clear();
    answer = nullptr;
    page->Pan = [this](double b, uint8_t m, int32_t r, void *p, void *h, void *pi, void *l) {
        ++panCalls;
        Dll_Pan(b, m, r, p, h, pi, l);
    };
    dialogs.onModal = [this](QDialog &d) {
        if (answer)
            answer(d);
    };
}

void TestChartPage::cleanup()
{
    delete page;
    delete explanation;
}

void TestChartPage::pageLayout()
{
    QCOMPARE(page->objectName(), QStringLiteral("tsMing"));
    QCOMPARE(page->imgDisk->objectName(), QStringLiteral("imgDisk"));
    QCOMPARE(page->imgDisk->geometry(), QRect(8, 8, 723, 515));
}

void TestChartPage::showChartCallsTheEngineOnceAndDrawsOnce()
{
    QByteArray nameOnEntry;
    page->Pan = [&](double b, uint8_t m, int32_t r, void *p, void *h, void *pi, void *l) {
        ++panCalls;
        nameOnEntry = QByteArray(static_cast<const char *>(h));
        QCOMPARE(r, 1);
        QCOMPARE(m, uint8_t(0));
        QCOMPARE(b, kBirth);
        Dll_Pan(b, m, r, p, h, pi, l);
    };
    page->ShowTutorial = false;
    QSignalSpy drawn(page, &ChartPage::chartDrawn);
    page->ShowChart(kBirth, false, QStringLiteral("王芳"));
    QCOMPARE(panCalls, 1);
    QCOMPARE(drawn.count(), 1);
    QCOMPARE(nameOnEntry, ToGbk(QStringLiteral("王芳")));
    QCOMPARE(page->Name, QStringLiteral("王芳"));
    QCOMPARE(page->Birthday, kBirth);
    QCOMPARE(page->Sex, false);
    // The screen geometry and a fresh hit list.
    QCOMPARE(page->KeloDraw.OriginX, 1);
    QCOMPARE(page->KeloDraw.ChartWidth, 720);
    QCOMPARE(page->KeloDraw.ChartHeight, 512);
    QVERIFY(page->KeloDraw.HitCount > 12);
    QVERIFY(!page->imgDisk->pixmap().isNull());
    QVERIFY(modals.isEmpty());
    // The header line 0 now holds the name line written by the engine.
    QVERIFY(FromGbk(page->TextBlock, 31).contains(QStringLiteral("王芳")));
}

void TestChartPage::castingChoicesAreToldBelowTheBoard()
{
    page->ShowTutorial = false;
    const double lateZi = 30756.0 + 23.5 / 24;  // 1984-03-15 23:30
    // The system's own way: the engine's first entry, nothing below the
    // board, and the exported picture is the board itself.
    page->ShowChart(lateZi, true, QStringLiteral("甲"));
    QCOMPARE(panCalls, 1);
    QCOMPARE(page->CastNote(), QString());
    QVERIFY(page->lblCastNote->isHidden());
    QCOMPARE(page->Picture().size(), QSize(723, 515));
    QCOMPARE(page->imgDisk->geometry(), QRect(8, 8, 723, 515));
    const QImage own = page->Picture().copy();
    QCOMPARE(page->ExportedPicture(), own);

    // The same-day rule keeps 23:30 on 03-15: another day pillar, told below.
    CastSettings sameDay;
    sameDay.ziHour = STAR_ZI_HOUR_SAME_DAY;
    page->ShowChart(lateZi, true, QStringLiteral("甲"), sameDay);
    QCOMPARE(panCalls, 1);  // cast through Dll_PanEx
    QCOMPARE(page->CastNote(), QStringLiteral("排盘：子时：23 点后仍为当日"));
    QVERIFY(page->lblCastNote->isVisible() || !page->isVisible());
    QVERIFY(page->Picture() != own);
    const QImage exported = page->ExportedPicture();
    QCOMPARE(exported.width(), 723);
    QVERIFY(exported.height() > 515 && exported.height() < 515 + 40);  // one line
    QCOMPARE(exported.copy(0, 0, 723, 515), page->Picture().convertToFormat(exported.format()));
    // Some ink in the strip below the board: the line itself.
    bool ink = false;
    for (int y = 515; y < exported.height() && !ink; ++y)
        for (int x = 0; x < exported.width() && !ink; ++x)
            ink = exported.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(ink);

    // A line longer than the board is wrapped, on the page and in the
    // picture, not cut.
    CastSettings every = sameDay;
    every.leapMonth = STAR_LEAP_MONTH_SPLIT;
    every.trueSolarTime = true;
    every.placeKnown = true;
    every.longitude = 87.62;
    every.placeName = QStringLiteral("87.62°E 43.80°N");
    page->ShowChart(lateZi, true, QStringLiteral("甲"), every);
    QVERIFY(page->CastNote().endsWith(QStringLiteral("闰月：十五日前按本月，十六日起按下月")));
    QVERIFY(page->lblCastNote->wordWrap());
    QVERIFY(page->lblCastNote->height() >= 2 * page->lblCastNote->fontMetrics().height());
    QVERIFY(page->lblCastNote->parentWidget()->height() >= page->lblCastNote->geometry().bottom());
    QVERIFY(page->ExportedPicture().height() > exported.height() + 8);
}

// The board's cell of a palace, by the fixed branch positions: 巳午未申 along
// the top, 辰 卯 down the left, 酉 戌 down the right, 寅丑子亥 along the bottom.
static QPoint CellOfBranch(int branch)
{
    static const QPoint cells[13] = {{},     {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}, {0, 0},
                                     {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
    return cells[branch];
}

void TestChartPage::overlaysOfADecadeAndAYear()
{
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    const QImage natal = page->Picture().copy();
    HoroscopeBar &bar = *page->barHoroscope;
    // The years before the first decade (童限), then the twelve decades.
    QCOMPARE(int(bar.DecadeButtons.size()), 13);
    QVERIFY(bar.DecadeButtons[0]->text().startsWith(QStringLiteral("1-")));
    QVERIFY(bar.DecadeButtons[0]->text().endsWith(QStringLiteral("童限")));
    QVERIFY(bar.btnNatal->isChecked());

    // A decade: its names over the board, which grows to hold them.
    QTest::mouseClick(bar.DecadeButtons[4], Qt::LeftButton);
    QCOMPARE(int(page->KeloDraw.Overlays.size()), 1);
    QVERIFY(page->Picture().height() > 515);
    QCOMPARE(page->Picture().width(), 723);
    auto hits = [&](const QString &name) {
        QList<QPoint> cells;
        for (int i = 0; i < page->KeloDraw.HitCount; ++i) {
            const HitRegion &r = page->KeloDraw.HitRegions[i];
            if (r.Name == name)
                cells << QPoint((r.Left - 1) / page->KeloDraw.CellWidth,
                                (r.Top - 1) / page->KeloDraw.CellHeight);
        }
        return cells;
    };
    QCOMPARE(hits(QStringLiteral("大命")).size(), 1);
    QCOMPARE(hits(QStringLiteral("流命")).size(), 0);

    // A year of it: 流命 stands on the branch of that lunar year (1984 甲子 on 子).
    QVERIFY(!bar.YearButtons.empty());
    QTest::mouseClick(bar.YearButtons[0], Qt::LeftButton);
    QCOMPARE(int(page->KeloDraw.Overlays.size()), 2);
    const int year = bar.YearButtons[0]->text().left(4).toInt();
    QCOMPARE(hits(QStringLiteral("流命")), QList<QPoint>{CellOfBranch((year - 1984) % 12 + 1)});
    // Four tags of the year's transformations, each under its natal star.
    int tags = 0;
    for (const QString &mark :
         {QStringLiteral("禄"), QStringLiteral("权"), QStringLiteral("科"), QStringLiteral("忌")})
        tags += int(hits(QStringLiteral("流年化") + mark).size());
    QVERIFY(tags >= 3);  // a star beyond a crowded palace's ten is not on the board
    QVERIFY(!bar.MonthButtons.empty());
    // A month, then a day of it: four layers; the month's and the day's
    // palace names are looked up as the layer's explanation.
    QTest::mouseClick(bar.MonthButtons[0], Qt::LeftButton);
    QCOMPARE(int(page->KeloDraw.Overlays.size()), 3);
    QCOMPARE(hits(QStringLiteral("流月")).size(), 12);
    QVERIFY(bar.DayButtons.size() >= 29);
    QTest::mouseClick(bar.DayButtons[0], Qt::LeftButton);
    QCOMPARE(int(page->KeloDraw.Overlays.size()), 4);
    QCOMPARE(hits(QStringLiteral("流日")).size(), 12);
    // With 小限 too, every name on the board opens an explanation of its own.
    bar.chkMinor->setChecked(true);
    QCOMPARE(int(page->KeloDraw.Overlays.size()), 5);
    QCOMPARE(hits(QStringLiteral("小限")).size(), 12);
    for (int i = 0; i < page->KeloDraw.HitCount; ++i)
        QVERIFY2(explanation->tblStar.Lookup(page->KeloDraw.HitRegions[i].Name),
                 qPrintable(page->KeloDraw.HitRegions[i].Name));
    // Each tag of the year stands in the column of the natal star it names.
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    QCOMPARE(Dll_Horoscope(kBirth, 1, nullptr, bar.ChosenDate(), &h), 1);
    static const QString kMarks[4] = {QStringLiteral("禄"), QStringLiteral("权"), QStringLiteral("科"),
                                      QStringLiteral("忌")};
    for (int t = 0; t < 4; ++t) {
        char gbk[8] = {};
        Dll_ItemName(h.year.transformed[t], gbk);
        const QString star = FromGbk(gbk, qsizetype(std::strlen(gbk)));
        const HitRegion *natal = nullptr, *tag = nullptr;
        for (int i = 0; i < page->KeloDraw.HitCount; ++i) {
            const HitRegion &r = page->KeloDraw.HitRegions[i];
            if (r.Name == star && !natal)
                natal = &r;
            if (r.Name == QStringLiteral("流年化") + kMarks[t])
                tag = &r;
        }
        if (!natal)
            continue;  // beyond a crowded palace's ten lines
        QVERIFY2(tag, qPrintable(star));
        QCOMPARE(tag->Left, natal->Left);
        QVERIFY(tag->Top > natal->Top && tag->Top - natal->Top < page->KeloDraw.CellHeight);
    }
    bar.chkMinor->setChecked(false);

    // A year of 童限: the year's layer, no decade's.
    QTest::mouseClick(bar.DecadeButtons[0], Qt::LeftButton);
    QTest::mouseClick(bar.YearButtons[0], Qt::LeftButton);
    QCOMPARE(hits(QStringLiteral("大命")).size(), 0);
    QCOMPARE(hits(QStringLiteral("流命")).size(), 1);

    // 今日: today's decade, year, month and day, the day's date today.
    QTest::mouseClick(bar.btnToday, Qt::LeftButton);
    QCOMPARE(int(page->KeloDraw.Overlays.size()), 4);
    QCOMPARE(bar.ChosenDate(), double(QDate(1899, 12, 30).daysTo(QDate::currentDate())));

    // The natal chart again: the board of before, pixel for pixel.
    QTest::mouseClick(bar.btnNatal, Qt::LeftButton);
    QVERIFY(page->KeloDraw.Overlays.empty());
    QCOMPARE(page->Picture(), natal);
    QCOMPARE(page->imgDisk->geometry(), QRect(8, 8, 723, 515));
}

// At 200 % the board is drawn afresh with 28-pixel text: cells of 256 × 360
// (64/7 and 90/7 of the text height), its names clickable where they are
// drawn; back at 100 % it is the board of before, pixel for pixel.
void TestChartPage::theBoardScales()
{
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    const QImage natal = page->Picture().copy();
    const QPoint ziwei = CentreOf(page->KeloDraw, QStringLiteral("紫微"));

    page->SetZoom(200);
    QCOMPARE(page->Zoom(), 200);
    QCOMPARE(page->KeloDraw.CharHeight, 28);
    QCOMPARE(page->KeloDraw.CellHeight, 256);
    QCOMPARE(page->KeloDraw.CellWidth, 360);
    QCOMPARE(page->Picture().size(), QSize(4 * 360 + 3, 4 * 256 + 3));
    QCOMPARE(page->imgDisk->size(), page->Picture().size());
    const QPoint large = CentreOf(page->KeloDraw, QStringLiteral("紫微"));
    QVERIFY(large.x() > 0);
    // The same name, twice as far from the board's corner (within a pen).
    QVERIFY(qAbs(large.x() - 1 - 2 * (ziwei.x() - 1)) <= 8);
    QVERIFY(qAbs(large.y() - 1 - 2 * (ziwei.y() - 1)) <= 8);
    answer = nullptr;
    modals.clear();
    QTest::mousePress(page->imgDisk, Qt::LeftButton, {}, large);
    QCOMPARE(modals, QStringList{QStringLiteral("frmDBStar")});
    QCOMPARE(explanation->shownText(), *explanation->tblStar.Lookup(QStringLiteral("紫微")));

    // Ctrl + wheel on the page steps the size; Ctrl+0 goes back to 100 %.
    page->SetZoom(100);
    QCOMPARE(page->Picture(), natal);
    QCOMPARE(page->imgDisk->geometry(), QRect(8, 8, 723, 515));
    QWidget *viewport = page->findChild<QScrollArea *>()->viewport();
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QCOMPARE(page->Zoom(), 125);
    page->SetZoom(10);
    QCOMPARE(page->Zoom(), ChartPage::kMinZoom);
}

// At its own size the board is drawn in the chart's six colours only, text
// included: the main stars are purple to the last pixel, not a pale blend.
// Saved pictures are opaque, so they read on a dark desktop too.
void TestChartPage::theBoardIsInItsSixColours()
{
    const QSet<QRgb> six = {qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(255, 0, 0),
                            qRgb(0, 128, 0), qRgb(0, 0, 255),     qRgb(128, 0, 128)};
    page->ShowTutorial = false;
    for (const bool male : {true, false}) {
        page->ShowChart(kBirth + (male ? 0 : 400.25), male, QStringLiteral("张三丰"));
        const QImage board = page->Picture().convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> seen;
        for (int y = 0; y < board.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(board.constScanLine(y));
            for (int x = 0; x < board.width(); ++x)
                seen.insert(line[x] | 0xff000000u);
        }
        QVERIFY2((seen - six).isEmpty(),
                 qPrintable(QStringLiteral("%1 other colours").arg((seen - six).size())));

        // Inside the name of a main star: purple on white, nothing between.
        int purple = 0;
        for (int i = 0; i < page->KeloDraw.HitCount; ++i) {
            const HitRegion &r = page->KeloDraw.HitRegions[i];
            if (r.Name != QStringLiteral("紫微"))
                continue;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) {
                    const QRgb pixel = board.pixel(x, y) | 0xff000000u;
                    QVERIFY(pixel == qRgb(128, 0, 128) || pixel == qRgb(255, 255, 255));
                    purple += pixel == qRgb(128, 0, 128);
                }
        }
        QVERIFY(purple > 20);
    }

    const QImage saved = page->ExportedPicture();
    QVERIFY(!saved.hasAlphaChannel());
    QCOMPARE(saved.pixel(0, 0) | 0xff000000u, qRgb(255, 255, 255));
}

// A crowded body palace holds more than the ten lines of the engine's
// block, which then has no 身; at 100 % as above it every star of the
// palace and 身 are drawn, each clickable.
void TestChartPage::everyStarIsShownAtEverySize()
{
    page->ShowTutorial = false;
    // The first birth (at 08:30, every day from 1990) whose board loses 身.
    double birth = 0;
    StarPalaceRow rows[12];
    for (int day = 32874; day < 32874 + 5000 && birth == 0; ++day) {
        char palaces[STAR_PALACE_BLOCK_SIZE], header[STAR_HEADER_BLOCK_SIZE] = {},
                                              pillars[STAR_PILLAR_BLOCK_SIZE], luck[STAR_LUCK_BLOCK_SIZE];
        Dll_Pan(day + 8.5 / 24, 1, 1, palaces, header, pillars, luck);
        bool body = false;
        for (int r = 0; r < 12; ++r)
            body = body || palaces[STAR_PALACE_RECORD_SIZE * r + STAR_SLOT_SIZE * STAR_SLOT_BODY] != 0;
        if (!body)
            birth = day + 8.5 / 24;
    }
    QVERIFY(birth > 0);
    QCOMPARE(Dll_PalaceRows(birth, 1, nullptr, rows), 1);
    int stars = 0;
    for (const StarPalaceRow &row : rows)
        stars += row.count;

    auto named = [&](const QString &name) {
        int n = 0;
        for (int i = 0; i < page->KeloDraw.HitCount; ++i)
            n += page->KeloDraw.HitRegions[i].Name == name ? 1 : 0;
        return n;
    };
    page->ShowChart(birth, true, QStringLiteral("甲"));
    QCOMPARE(named(QStringLiteral("身")), 1);
    page->SetZoom(150);
    QCOMPARE(named(QStringLiteral("身")), 1);
    // Every star of every row is drawn, and so clickable.
    int starHits = 0;
    for (const StarPalaceRow &row : rows)
        for (int i = 0; i < row.count; ++i) {
            char gbk[8] = {};
            Dll_ItemName(row.star[i], gbk);
            QString name = FromGbk(gbk, qsizetype(std::strlen(gbk)));
            // 截正 and 截傍 are looked up as 截空, 旬正 and 旬傍 as 旬空.
            if (name.startsWith(QStringLiteral("截")))
                name = QStringLiteral("截空");
            else if (name.startsWith(QStringLiteral("旬")))
                name = QStringLiteral("旬空");
            starHits += named(name) > 0 ? 1 : 0;
        }
    QCOMPARE(starHits, stars);
}

void TestChartPage::birthCloseToAChangeOffersTheOtherChart()
{
    page->ShowTutorial = false;
    page->show();
    const double before = 30716.0 + (23 * 60 + 15) / 1440.0;  // 1984-02-04 23:15, 立春 at 23:19
    page->ShowChart(before, true, QStringLiteral("甲"));
    QCOMPARE(page->BoundaryText(),
             QStringLiteral("出生时间距节气交接仅 4 分钟：月柱可能为丙寅，年柱可能为甲子"));
    QVERIFY(page->btnOtherChart->isVisible());
    QCOMPARE(page->btnOtherChart->text(), QStringLiteral("显示另一盘"));
    const QImage own = page->Picture().copy();
    QTest::mouseClick(page->barHoroscope->DecadeButtons.back(), Qt::LeftButton);
    QTest::mouseClick(page->btnOtherChart, Qt::LeftButton);
    // The other chart starts without the overlays of the birth's own.
    QVERIFY(page->KeloDraw.Overlays.empty());
    QVERIFY(page->Picture() != own);
    QVERIFY(page->CastNote().startsWith(QStringLiteral("另一盘：按 1984-02-04 23:19 排盘")));
    QCOMPARE(FromGbk(page->PillarBlock() + 36 * 1 + 9 * 1, 2)
                 + FromGbk(page->PillarBlock() + 36 * 2 + 9 * 1, 2),
             QStringLiteral("丙寅"));
    QCOMPARE(page->btnOtherChart->text(), QStringLiteral("显示原盘"));
    QTest::mouseClick(page->btnOtherChart, Qt::LeftButton);
    QCOMPARE(page->Picture(), own);
    QCOMPARE(page->CastNote(), QString());

    // Far from every change: no notice, no button.
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    QCOMPARE(page->BoundaryText(), QString());
    QVERIFY(page->btnOtherChart->isHidden());
}

void TestChartPage::pictureIsMadeOnceAndKept()
{
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    const uchar *bits = page->Picture().constBits();
    QCOMPARE(page->Picture().size(), QSize(723, 515));
    const QImage first = page->Picture().copy();
    page->ShowChart(kBirth + 400, false, QStringLiteral("乙"));
    QCOMPARE(page->Picture().constBits(), bits);
    QVERIFY(page->Picture() != first);
    // The board lies inside the bitmap: the grid's corners at (1, 1) and (721, 513).
    QCOMPARE(page->Picture().pixel(1, 1), qRgb(0, 0, 0));
    QCOMPARE(page->Picture().pixel(721, 513), qRgb(0, 0, 0));
    QCOMPARE(page->Picture().pixel(722, 514), qRgb(255, 255, 255));
    // On the page the white of the bitmap lets the background through.
    const QImage shown = page->imgDisk->pixmap().toImage();
    QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(shown.pixel(1, 1)), 255);
}

void TestChartPage::hintAfterTheFirstChartOnly()
{
    QVERIFY(page->ShowTutorial);
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    QCOMPARE(modals, QStringList{"frmShowTutorial"});
    QVERIFY(!page->ShowTutorial);
    page->ShowChart(kBirth, true, QStringLiteral("甲"));  // the same record redrawn
    page->ShowChart(kBirth + 1000, false, QStringLiteral("乙"));
    QCOMPARE(modals, QStringList{"frmShowTutorial"});
}

void TestChartPage::hintWindow()
{
    QAction tutorial(QStringLiteral("斗数教程"));
    QSignalSpy triggered(&tutorial, &QAction::triggered);
    TfrmShowTutorial hint(nullptr, &tutorial);
    QCOMPARE(hint.windowTitle(), QStringLiteral("提示"));
    QCOMPARE(hint.Label1->text(), QStringLiteral("点击星曜、宫名，可以查看解释。"));
    QCOMPARE(hint.btnJiaocheng->text(), QStringLiteral("斗数教程"));
    QCOMPARE(hint.Button2->text(), QStringLiteral("确定"));
    QVERIFY(hint.Button2->isDefault());
    QVERIFY(!hint.btnJiaocheng->isDefault());
    // Every control inside the window.
    for (QWidget *w : {static_cast<QWidget *>(hint.Label1), static_cast<QWidget *>(hint.btnJiaocheng),
                       static_cast<QWidget *>(hint.Button2)})
        QVERIFY(hint.rect().contains(w->geometry()));
    hint.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hint));
    QTest::mouseClick(hint.btnJiaocheng, Qt::LeftButton);
    QCOMPARE(triggered.count(), 1);
    QVERIFY(hint.isVisible());  // the tutorial leaves the hint open
    // Enter, wherever the focus is, is 确定: the hint closes, the web site
    // is not opened again.
    for (QWidget *focus : {static_cast<QWidget *>(hint.btnJiaocheng), static_cast<QWidget *>(hint.Button2)}) {
        hint.show();
        hint.activateWindow();
        focus->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_Return);
        QVERIFY(!hint.isVisible());
        QCOMPARE(hint.result(), int(QDialog::Accepted));
        QCOMPARE(triggered.count(), 1);
    }
}

void TestChartPage::clickWithAnyButtonOpensTheExplanation_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestChartPage::clickWithAnyButtonOpensTheExplanation()
{
    QFETCH(Qt::MouseButton, button);
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    page->show();
    for (const QString &name : {QStringLiteral("命宫"), QStringLiteral("紫微")}) {
        modals.clear();
        const QPoint at = CentreOf(page->KeloDraw, name);
        QVERIFY2(at.x() >= 0, qPrintable(name));
        QTest::mouseClick(page->imgDisk, button, {}, at);
        QCOMPARE(modals, QStringList{"frmDBStar"});
        QCOMPARE(explanation->shownText(), explanation->tblStar.Lookup(name).value_or("?"));
        QVERIFY(!explanation->shownText().isEmpty());
    }
}

// A click on the line below the board that names the school of the four
// transformations opens the sources of every school; a line without one
// (true solar time alone) opens nothing.
void TestChartPage::aSchoolOnTheCastLineTellsItsSources()
{
    page->ShowTutorial = false;
    CastSettings school;
    school.transformations = QStringLiteral("zhongzhou");
    page->ShowChart(kBirth, true, QStringLiteral("甲"), school);
    page->show();
    QTest::mouseClick(page->lblCastNote, Qt::LeftButton);
    QCOMPARE(modals, QStringList{"frmDBStar"});
    const QString text = explanation->shownText();
    for (const QString &source :
         {QStringLiteral("《紫微斗数全书》卷二"), QStringLiteral("王亭之"),
          QStringLiteral("《十八飞星策天紫微斗数全集》"), QStringLiteral("紫云派"), QStringLiteral("自定")})
        QVERIFY2(text.contains(source), qPrintable(source));

    modals.clear();
    CastSettings solar;
    solar.trueSolarTime = true;
    solar.placeKnown = true;
    solar.longitude = 87.6;
    page->ShowChart(kBirth, true, QStringLiteral("甲"), solar);
    QVERIFY(!page->CastNote().isEmpty());
    QTest::mouseClick(page->lblCastNote, Qt::LeftButton);
    QCOMPARE(modals, QStringList());
}

void TestChartPage::clickOnABorderOrAGapOpensNothing()
{
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    const TKeloDraw &draw = page->KeloDraw;
    const HitRegion r = draw.HitRegions[0];
    for (const QPoint at : {QPoint(r.Left, (r.Top + r.Bottom) / 2), QPoint(r.Right, (r.Top + r.Bottom) / 2),
                            QPoint((r.Left + r.Right) / 2, r.Top), QPoint((r.Left + r.Right) / 2, r.Bottom),
                            QPoint(400, 300) /* middle block */, QPoint(0, 0)}) {
        QString name;
        draw.HitTest(at.x(), at.y(), name);
        if (!name.isEmpty())
            continue;  // a neighbouring region covers this point
        page->imgDiskMouseDown(Qt::LeftButton, at.x(), at.y());
    }
    QVERIFY(modals.isEmpty());
}

void TestChartPage::cycleStarsAreLookedUpWithTheirDigit()
{
    page->ShowTutorial = false;
    page->ShowChart(kBirth, true, QStringLiteral("甲"));
    int cycles = 0;
    for (int i = 0; i < page->KeloDraw.HitCount; ++i) {
        const QString name = page->KeloDraw.HitRegions[i].Name;
        if (!name.back().isDigit())
            continue;
        ++cycles;
        QVERIFY2(explanation->Locate(name), qPrintable(name));
    }
    QCOMPARE(cycles, 36);

    // A click on 截正, 截傍, 旬正 or 旬傍 looks up 截空 or 旬空, under the
    // heading the board shows.
    QStringList headings;
    for (int i = 0; i < page->KeloDraw.HitCount; ++i) {
        const HitRegion r = page->KeloDraw.HitRegions[i];
        if (r.Name != QStringLiteral("截空") && r.Name != QStringLiteral("旬空"))
            continue;
        modals.clear();
        QTest::mousePress(page->imgDisk, Qt::LeftButton, {},
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        QCOMPARE(modals, QStringList{QStringLiteral("frmDBStar")});
        QCOMPARE(explanation->shownText(), *explanation->tblStar.Lookup(r.Name));
        headings << explanation->shownName();
    }
    headings.sort();
    for (const QString &heading : headings)
        QVERIFY2(QStringList({"截正", "截傍", "旬正", "旬傍"}).contains(heading), qPrintable(heading));
    QVERIFY(headings.size() >= 2);
}

void TestChartPage::nameWithoutARowShowsTheNoExplanationText()
{
    QVERIFY(!explanation->Locate(QStringLiteral("不存在的星")));
    QCOMPARE(explanation->shownText(), explanation->tblStar.Lookup(QStringLiteral("*")).value());
    QVERIFY(!explanation->shownText().isEmpty());

    TfrmDBStar withoutDatabase;
    QVERIFY(!withoutDatabase.OpenStarTable(QDir::temp().filePath("no-such-dir/00.dll")));
    QVERIFY(!withoutDatabase.Locate(QStringLiteral("紫微")));
    QCOMPARE(withoutDatabase.shownText(), TfrmDBStar::kNoDatabase);
}

void TestChartPage::explanationWindow()
{
    QCOMPARE(explanation->windowTitle(), QStringLiteral("解析"));
    QCOMPARE(explanation->size(), QSize(533, 379));
    QVERIFY(explanation->DBRichEdit1->isReadOnly());
    QCOMPARE(explanation->DBRichEdit1->objectName(), QStringLiteral("DBRichEdit1"));
    QCOMPARE(explanation->DBRichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(explanation->Locate(QStringLiteral("紫微")));
    explanation->show();
    // Typing changes nothing; a selection does not stay.
    const QString before = explanation->shownText();
    QTest::keyClicks(explanation->DBRichEdit1, QStringLiteral("abc"));
    QCOMPARE(explanation->shownText(), before);
    QTextCursor cursor = explanation->DBRichEdit1->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    explanation->DBRichEdit1->setTextCursor(cursor);
    QVERIFY(!explanation->DBRichEdit1->textCursor().hasSelection());
    explanation->DBRichEdit1->selectAll();
    QVERIFY(!explanation->DBRichEdit1->textCursor().hasSelection());

    // The name clicked heads the text; a cycle star without its digit.
    QCOMPARE(explanation->shownName(), QStringLiteral("紫微"));
    QVERIFY(explanation->Locate(QStringLiteral("病符1")));
    QCOMPARE(explanation->shownName(), QStringLiteral("病符"));
    QVERIFY(!explanation->Locate(QStringLiteral("无此星")));
    QCOMPARE(explanation->shownName(), QStringLiteral("无此星"));

    // The text grows with Ctrl + wheel, two pixels a notch, within 9 to 40
    // pixels; Ctrl+0 brings back the 12 pixels it opens with.
    StarTextView *text = explanation->DBRichEdit1;
    QCOMPARE(text->TextPixels(), 12);
    auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(20, 20), text->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(text->viewport(), &event);
    };
    wheel(3, Qt::ControlModifier);
    QCOMPARE(text->TextPixels(), 18);
    wheel(1, Qt::NoModifier);  // scrolls, the size stays
    QCOMPARE(text->TextPixels(), 18);
    wheel(20, Qt::ControlModifier);
    QCOMPARE(text->TextPixels(), 40);
    QTest::keyClick(text, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(text->TextPixels(), 12);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(text, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(text->TextPixels(), 9);
    QTest::keyClick(text, Qt::Key_0, Qt::ControlModifier);

    // A touchpad's small steps add up: four of 30 make a notch.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent event(QPointF(20, 20), text->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, 30), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(text->viewport(), &event);
    }
    QCOMPARE(text->TextPixels(), 14);
    // Ctrl + "+" is typed with Shift: Shift pressed while Ctrl is held does
    // not close the window, as Shift alone does.
    QVERIFY(explanation->isVisible());
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier,
                   QStringLiteral("+"));
    for (QKeyEvent *key : {&ctrl, &shift, &plus})
        QApplication::sendEvent(text, key);
    QVERIFY(explanation->isVisible());
    QCOMPARE(text->TextPixels(), 16);
    QTest::keyClick(text, Qt::Key_0, Qt::ControlModifier);

    // The window can be made larger, the text taking the room.
    explanation->resize(800, 600);
    QCOMPARE(explanation->size(), QSize(800, 600));
    QVERIFY(text->width() == 800 && text->height() > 540);
    explanation->resize(533, 379);
}

void TestChartPage::explanationWindowClosesOnEscEnterShift_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Shift") << int(Qt::Key_Shift);
}

void TestChartPage::explanationWindowClosesOnEscEnterShift()
{
    QFETCH(int, key);
    explanation->Locate(QStringLiteral("天机"));
    explanation->show();
    QVERIFY(explanation->isVisible());
    QTest::keyClick(explanation->DBRichEdit1, Qt::Key(key));
    QVERIFY(!explanation->isVisible());
}

void TestChartPage::drawingErrorLeavesThePartlyDrawnPicture()
{
    page->Pan = [this](double b, uint8_t m, int32_t r, void *p, void *h, void *pi, void *l) {
        ++panCalls;
        Dll_Pan(b, m, r, p, h, pi, l);
        std::memcpy(l, "x\0", 2);  // luck cell 0 no longer a number
    };
    QSignalSpy drawn(page, &ChartPage::chartDrawn);
    QVERIFY_THROWS_EXCEPTION(KeloError, page->ShowChart(kBirth, true, QStringLiteral("甲")));
    QCOMPARE(panCalls, 1);
    QCOMPARE(drawn.count(), 0);
    QVERIFY(modals.isEmpty());                             // the error leaves before the hint
    QCOMPARE(page->Picture().pixel(1, 1), qRgb(0, 0, 0));  // the grid was drawn
    QVERIFY(!page->imgDisk->pixmap().isNull());
}

void TestChartPage::longNameIsCutAtAWholeCharacter()
{
    // 16 characters = 32 bytes: line 0 holds at most 30 bytes before its NUL.
    const QString name(16, QChar(0x5f20));  // 张
    page->PutNameIntoTextBlock(name);
    QCOMPARE(qstrlen(page->TextBlock), 30u);
    page->PutNameIntoTextBlock(QStringLiteral("李😀"));  // a character GBK cannot write
    QCOMPARE(QByteArray(page->TextBlock), ToGbk(QStringLiteral("李")) + "?");
}

QTEST_MAIN(TestChartPage)
#include "tst_chart_page.moc"
