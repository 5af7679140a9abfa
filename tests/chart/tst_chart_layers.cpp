// The chart over time, completed: a date box and steps to the previous or
// next year, month and day (the arrow keys too), a legend whose entries hide
// and show their layer, each year with its nominal age, and pictures that
// name the layers they show, in the layers' colours.
//
// The birth is 1984-03-15 08:30 (lunar year 1984, 甲子). Dates of the lunar
// calendar as published: lunar new year 2024 on 2024-02-10, 2026 on
// 2026-02-17; 腊月 of lunar 2025 begins 2026-01-19. A nominal age (虚岁) is
// the lunar year less the birth's, plus one: 43 in 2026, whose year is 丙午.

#include "ChartPage.h"
#include "DBStarFrm.h"
#include "HoroscopeBar.h"
#include "ReadingBar.h"
#include "ScriptedDialogs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QPainter>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

constexpr double kBirth = 30756.0 + 8.5 / 24;  // 1984-03-15 08:30

double Day(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

QList<OverlayKind> KindsOnTheBoard(const ChartPage &page)
{
    QList<OverlayKind> kinds;
    for (const OverlayLayer &layer : page.KeloDraw.Overlays)
        kinds << layer.kind;
    return kinds;
}

}  // namespace

class TestChartLayers : public QObject {
    Q_OBJECT

    TfrmDBStar explanation;
    ScriptedDialogs dialogs;
    std::unique_ptr<ChartPage> page;
    HoroscopeBar &bar() { return *page->barHoroscope; }

private slots:
    void init()
    {
        page = std::make_unique<ChartPage>(dialogs, explanation);
        page->ShowTutorial = false;
        page->resize(1000, 900);
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        page->ShowChart(kBirth, true, QStringLiteral("甲"));
    }
    void cleanup() { page.reset(); }

    // A date typed in the box goes to its decade, year, month and day.
    void aDateGoesToItsLayers()
    {
        bar().edtDate->setDate(QDate(2026, 1, 20));
        emit bar().edtDate->editingFinished();
        QCOMPARE(bar().ChosenDate(), Day(2026, 1, 20));
        QCOMPARE(KindsOnTheBoard(*page), (QList<OverlayKind>{OverlayKind::Decade, OverlayKind::Year,
                                                             OverlayKind::Month, OverlayKind::Day}));
        // 2026-01-20 is in lunar 2025 (乙巳), nominal age 42, 腊月.
        const auto captions = page->ShownLayerCaptions();
        QCOMPARE(int(captions.size()), 4);
        QCOMPARE(captions[1].second, QStringLiteral("流年 2025 乙巳"));
        QCOMPARE(captions[2].second, QStringLiteral("流月 腊月"));
        QVERIFY(captions[0].second.startsWith(QStringLiteral("大限 ")));
    }

    // A day clicked in the date box's calendar goes to its layers at once,
    // without Enter.
    void aDatePickedInTheCalendarGoesAtOnce()
    {
        QDateEdit *box = bar().edtDate;
        box->setDate(QDate(2026, 1, 20));
        const double before = bar().ChosenDate();
        // The box's arrow opens its calendar.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        QCalendarWidget *calendar = box->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        // The 15th, in the month shown (the days of the months beside it
        // there are below 15 or above it, never the 15th).
        QModelIndex cell;
        for (int r = 0; r < view->model()->rowCount() && !cell.isValid(); ++r)
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (view->model()->index(r, c).data().toString() == QLatin1String("15"))
                    cell = view->model()->index(r, c);
        QVERIFY(cell.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QCOMPARE(box->date(), QDate(2026, 1, 15));
        QVERIFY(bar().ChosenDate() != before);
        QCOMPARE(bar().ChosenDate(), Day(2026, 1, 15));
        QCOMPARE(KindsOnTheBoard(*page).size(), 4);
    }

    // A year typed over the date box's year, then Enter, as a user does. The
    // page is then taken apart with the box in focus (cleanup): its focus
    // leaving as the window goes drew on a page half gone, and crashed.
    void aYearTypedInTheDateBox()
    {
        QDateEdit *box = bar().edtDate;
        box->setDate(QDate(2001, 1, 15));
        emit box->editingFinished();
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(box, QStringLiteral("2030"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->date(), QDate(2030, 1, 15));
        QCOMPARE(bar().ChosenDate(), Day(2030, 1, 15));
    }

    // Steps across the ends of months and years, by the buttons and the keys.
    void stepsCrossMonthsAndYears()
    {
        bar().ChooseDate(Day(2026, 1, 20), OverlayKind::Month);
        QCOMPARE(bar().ChosenDate(), Day(2026, 1, 19));  // 腊月 from its first day
        QTest::mouseClick(bar().btnNextMonth, Qt::LeftButton);
        QCOMPARE(bar().ChosenDate(), Day(2026, 2, 17));  // 正月 of lunar 2026
        QTest::mouseClick(bar().btnPrevMonth, Qt::LeftButton);
        QCOMPARE(bar().ChosenDate(), Day(2026, 1, 19));
        // The year shown is lunar 2025: the one before it begins 2024-02-10.
        QTest::mouseClick(bar().btnPrevYear, Qt::LeftButton);
        QCOMPARE(bar().ChosenDate(), Day(2024, 2, 10));
        QCOMPARE(KindsOnTheBoard(*page), (QList<OverlayKind>{OverlayKind::Decade, OverlayKind::Year}));
        QTest::mouseClick(bar().btnNextDay, Qt::LeftButton);  // a day of the year shown
        QCOMPARE(bar().ChosenDate(), Day(2024, 2, 10));
        QCOMPARE(KindsOnTheBoard(*page).size(), 4);
        // The keys step the finest layer shown: the day here, across a month.
        bar().ChooseDate(Day(2026, 2, 16));
        page->setFocus();
        QTest::keyClick(page.get(), Qt::Key_Right);
        QCOMPARE(bar().ChosenDate(), Day(2026, 2, 17));
        QCOMPARE(page->ShownLayerCaptions()[2].second, QStringLiteral("流月 正月"));
        QTest::keyClick(page.get(), Qt::Key_Left);
        QCOMPARE(bar().ChosenDate(), Day(2026, 2, 16));
        QTest::keyClick(page.get(), Qt::Key_Down);
        QCOMPARE(page->ShownLayerCaptions()[1].second, QStringLiteral("流年 2026 丙午"));
    }

    // Once the board is clicked, the arrow keys sent where the focus is
    // step the layers (← → the finest, ↑ ↓ the year) and scroll nothing;
    // Shift with ← → chooses a palace, one after the other, round the
    // twelve.
    void keysOnTheBoard()
    {
        page->resize(760, 420);  // smaller than the board: it scrolls
        bar().ChooseDate(Day(2026, 2, 16));
        auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("scrChart"));
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        bar().btnToday->setFocus();
        // The middle of the board: no palace, no name.
        QTest::mouseClick(page->imgDisk, Qt::LeftButton, {}, QPoint(360, 250));
        QCOMPARE(page->KeloDraw.ChosenPalace, 0);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == page.get() || page->isAncestorOf(focus)));
        const int v = scroll->verticalScrollBar()->value(), h = scroll->horizontalScrollBar()->value();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(bar().ChosenDate(), Day(2026, 2, 17));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(bar().ChosenDate(), Day(2026, 2, 16));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(page->ShownLayerCaptions()[1].second, QStringLiteral("流年 2026 丙午"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(page->ShownLayerCaptions()[1].second, QStringLiteral("流年 2025 乙巳"));
        QCOMPARE(scroll->verticalScrollBar()->value(), v);
        QCOMPARE(scroll->horizontalScrollBar()->value(), h);

        // The palaces in turn, each with its line of 三方四正, back to the
        // first after the twelfth; Esc chooses none. The layers stay.
        const double date = bar().ChosenDate();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
        const int first = page->KeloDraw.ChosenPalace;
        QVERIFY(first >= 1 && first <= 12);
        QVERIFY(!page->barReading->lblThreeWay->text().isEmpty());
        QSet<int> seen{first};
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
            seen << page->KeloDraw.ChosenPalace;
        }
        QCOMPARE(seen.size(), 12);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(page->KeloDraw.ChosenPalace, first);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(page->KeloDraw.ChosenPalace, first == 1 ? 12 : first - 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(page->KeloDraw.ChosenPalace, 0);
        QCOMPARE(bar().ChosenDate(), date);
    }

    // The steps reach from anywhere on the page, the date box included:
    // Alt with ← → ↑ ↓, named in the buttons' tooltips.
    void stepsFromAnywhereOnThePage()
    {
        bar().ChooseDate(Day(2026, 2, 16));
        for (QWidget *from : {static_cast<QWidget *>(bar().edtDate), static_cast<QWidget *>(bar().btnNatal),
                              static_cast<QWidget *>(page->barReading->chkFigure)}) {
            bar().ChooseDate(Day(2026, 2, 16));
            from->setFocus();
            QCOMPARE(QApplication::focusWidget(), from);
            QTest::keyClick(from, Qt::Key_Right, Qt::AltModifier);
            QCOMPARE(bar().ChosenDate(), Day(2026, 2, 17));
            QTest::keyClick(from, Qt::Key_Left, Qt::AltModifier);
            QCOMPARE(bar().ChosenDate(), Day(2026, 2, 16));
            QTest::keyClick(from, Qt::Key_Down, Qt::AltModifier);
            QCOMPARE(page->ShownLayerCaptions()[1].second, QStringLiteral("流年 2026 丙午"));
            QTest::keyClick(from, Qt::Key_Up, Qt::AltModifier);
            QCOMPARE(page->ShownLayerCaptions()[1].second, QStringLiteral("流年 2025 乙巳"));
        }
        QVERIFY(bar().btnPrevYear->toolTip().contains(QStringLiteral("Alt+↑")));
        QVERIFY(bar().btnNextYear->toolTip().contains(QStringLiteral("Alt+↓")));
        QVERIFY(bar().btnPrevDay->toolTip().contains(QStringLiteral("Alt+←")));
        QVERIFY(bar().btnNextDay->toolTip().contains(QStringLiteral("Alt+→")));
    }

    // A click on a legend entry takes its layer off the board and back.
    void theLegendHidesALayer()
    {
        bar().ChooseDate(Day(2026, 6, 1));
        QVERIFY(KindsOnTheBoard(*page).contains(OverlayKind::Decade));
        QToolButton *decade = bar().LegendButtons[size_t(OverlayKind::Decade)];
        QTest::mouseClick(decade, Qt::LeftButton);
        QVERIFY(!KindsOnTheBoard(*page).contains(OverlayKind::Decade));
        QCOMPARE(KindsOnTheBoard(*page).size(), 3);
        QVERIFY(decade->text().startsWith(QStringLiteral("□")));
        // Hidden, it stays hidden as other dates are chosen.
        QTest::mouseClick(bar().btnNextDay, Qt::LeftButton);
        QVERIFY(!KindsOnTheBoard(*page).contains(OverlayKind::Decade));
        QTest::mouseClick(decade, Qt::LeftButton);
        QVERIFY(KindsOnTheBoard(*page).contains(OverlayKind::Decade));
    }

    void eachYearShowsItsNominalAge()
    {
        bar().ChooseDate(Day(2020, 6, 1), OverlayKind::Year);
        bool found = false;
        for (QToolButton *b : bar().YearButtons)
            if (b->text().startsWith(QStringLiteral("2020\n")))
                found = b->text() == QStringLiteral("2020\n庚子 37岁");
        QVERIFY(found);
    }

    // "复制为文字": the chart shown as text on the clipboard, with the layers
    // shown and how it was cast.
    void theChartAsText()
    {
        CastSettings school;
        school.transformations = QStringLiteral("zhongzhou");
        page->ShowChart(kBirth, true, QStringLiteral("甲"), school);
        bar().ChooseDate(Day(2026, 6, 1), OverlayKind::Year);
        QTest::mouseClick(bar().btnCopyText, Qt::LeftButton);
        const QString text = QGuiApplication::clipboard()->text();
        QCOMPARE(text, page->ChartAsText());
        // The birth of 1984-03-15 08:30: 甲子 year, 丁卯 month (after 惊蛰),
        // and the school named.
        for (const QString &part :
             {QStringLiteral("1984-03-15 08:30"), QStringLiteral("甲子"), QStringLiteral("丁卯"),
              QStringLiteral("命宫"), QStringLiteral("中州派"), QStringLiteral("2026")})
            QVERIFY2(text.contains(part), qPrintable(part));
        QCOMPARE(text.count(QStringLiteral("四化：中州派")), 1);
        // The layers the board shows for a year chosen, and no other.
        QCOMPARE(KindsOnTheBoard(*page), (QList<OverlayKind>{OverlayKind::Decade, OverlayKind::Year}));
        for (const QString &layer : {QStringLiteral("大限 "), QStringLiteral("流年 ")})
            QVERIFY2(text.contains(layer), qPrintable(layer));
        for (const QString &layer :
             {QStringLiteral("小限"), QStringLiteral("流月"), QStringLiteral("流日"), QStringLiteral("流时")})
            QVERIFY2(!text.contains(layer), qPrintable(layer));

        // A birth abroad: its clock read in its zone, its 节 by the instant,
        // told once.
        CastSettings abroad;
        abroad.abroad = true;
        abroad.zone = "America/New_York";
        page->ShowChart(kBirth, true, QStringLiteral("甲"), abroad);
        const QString abroadText = page->ChartAsText();
        QVERIFY2(abroadText.contains(QStringLiteral("America/New_York")), qPrintable(abroadText));
        QCOMPARE(abroadText.count(QStringLiteral("节气")), 1);
    }

    // The exported picture names the layers under the board, each in its
    // colour; the natal chart's picture is the board alone.
    void thePictureNamesItsLayers()
    {
        const QImage natal = page->ExportedPicture();
        QCOMPARE(natal.size(), page->PictureOrBlank().size());
        bar().ChooseDate(Day(2026, 6, 1), OverlayKind::Year);
        const QImage board = page->PictureOrBlank();
        const QImage exported = page->ExportedPicture();
        QVERIFY(exported.height() > board.height());
        const QImage strip =
            exported.copy(0, board.height(), exported.width(), exported.height() - board.height());
        for (OverlayKind kind : {OverlayKind::Decade, OverlayKind::Year}) {
            const QRgb colour = TKeloDraw::OverlayColor(kind).rgb();
            bool seen = false;
            for (int y = 0; y < strip.height() && !seen; ++y)
                for (int x = 0; x < strip.width() && !seen; ++x)
                    seen = strip.pixel(x, y) == colour;
            QVERIFY2(seen, qPrintable(QStringLiteral("no pixel of layer %1's colour").arg(int(kind))));
        }
    }

    // The layers' names under the board read on every picture and printed
    // page: in each layer's colour stands its square and its name, letters on
    // the paper (a bar of the colour once hid every character).
    void theCaptionIsLegibleOnEveryPicture()
    {
        bar().ChooseDate(Day(2026, 6, 1), OverlayKind::Month);
        const QList<OverlayKind> kinds = KindsOnTheBoard(*page);
        QVERIFY(kinds.size() >= 3);
        // Each layer's square (its colour's leftmost pixels), and right of it,
        // where its name begins, ink and paper both: the strokes of the
        // letters on white, not a bar of the colour.
        auto check = [&](const QImage &strip, const QString &what) {
            for (OverlayKind kind : kinds) {
                const QRgb colour = TKeloDraw::OverlayColor(kind).rgb();
                int x0 = -1, y0 = -1;
                for (int x = 0; x < strip.width() && x0 < 0; ++x)
                    for (int y = 0; y < strip.height() && x0 < 0; ++y)
                        if (strip.pixel(x, y) == colour)
                            x0 = x, y0 = y;
                QVERIFY2(x0 >= 0, qPrintable(what + QStringLiteral(": no pixel of layer %1").arg(int(kind))));
                int side = 0;
                while (y0 + side < strip.height() && strip.pixel(x0, y0 + side) == colour)
                    ++side;
                const QRect name(x0 + side * 3 / 2, y0 - side / 4, side * 6, side * 3 / 2);
                int ink = 0, paper = 0;
                for (int y = name.top(); y <= name.bottom(); ++y)
                    for (int x = name.left(); x <= name.right(); ++x) {
                        const QRgb p = strip.pixel(x, y);
                        paper += p == qRgb(255, 255, 255);
                        ink += qGray(p) < 200;
                    }
                const int area = name.width() * name.height();
                QVERIFY2(
                    ink > area / 20 && paper > area * 2 / 5,
                    qPrintable(what
                               + QStringLiteral(": layer %1, square of %2, %3 ink and %4 paper pixels of %5")
                                     .arg(int(kind))
                                     .arg(side)
                                     .arg(ink)
                                     .arg(paper)
                                     .arg(area)));
            }
        };
        for (const int zoom : {50, 100, 200}) {
            page->SetZoom(zoom);
            const QImage board = page->PictureOrBlank();
            const QImage exported = page->ExportedPicture().convertToFormat(QImage::Format_RGB32);
            check(exported.copy(0, board.height(), exported.width(), exported.height() - board.height()),
                  QStringLiteral("picture at %1 %").arg(zoom));
        }
        page->SetZoom(100);
        // A landscape A4 page at 300 dpi.
        QImage paper(3508, 2480, QImage::Format_RGB32);
        paper.setDotsPerMeterX(11811);
        paper.setDotsPerMeterY(11811);
        paper.fill(Qt::white);
        {
            QPainter painter(&paper);
            page->Printing.DrawChart(painter, ChartSubject{kBirth, true, QStringLiteral("甲"), {}});
        }
        const int below = page->KeloDraw.OriginY + page->KeloDraw.ChartHeight + 2 * page->KeloDraw.PenWidth;
        check(paper.copy(0, below, paper.width(), paper.height() - below), QStringLiteral("printed page"));
    }
};

QTEST_MAIN(TestChartLayers)
#include "tst_chart_layers.moc"
