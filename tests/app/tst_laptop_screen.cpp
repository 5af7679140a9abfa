// The window on a laptop's screen: 1366 × 768 at 100 %, and 1920 × 1080 at
// 150 % when run with QT_SCALE_FACTOR=1.5. The window takes the screen less
// a task bar and a title bar; the chart page's controls show their whole
// text, the board with a layer fits the page at a readable size, a control
// stays under the cursor after its click, the details page's 真太阳时 group
// has no rows over each other, and the window asks for no more height than
// a 1366 × 768 screen has.

#include "AppHarness.h"
#include "HoroscopeBar.h"
#include "InfoPageFrm.h"
#include "TrueSolarGroup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr double kBirth = 32900.0 + 10.0 / 24;  // 1990-01-27 10:00, a man
// A task bar and a title bar, in the screen's own pixels.
constexpr int kScreenChrome = 40 + 30;

double Scale()
{
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    return scale > 0 ? scale : 1.0;
}

// The window's size on the screen of this run, in Qt's pixels.
QSize WindowSize()
{
    const QSize screen = Scale() > 1 ? QSize(1920, 1080) : QSize(1366, 768);
    return QSize(int(screen.width() / Scale()), int((screen.height() - kScreenChrome) / Scale()));
}

// The rectangle of a widget in its window's coordinates.
QRect InWindow(const QWidget *w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

}  // namespace

class TestLaptopScreen : public QObject {
    Q_OBJECT

    struct Fixture {
        Harness h;
        explicit Fixture()
        {
            h.start();
            h.window->resize(WindowSize());
            const int id = h.addMember(2, QStringLiteral("张三"));
            UsersCursor &grid = h.records().tblGrid;
            grid.Locate(UsersField::ID, id);
            grid.Edit();
            grid.SetFieldValue(UsersField::Birthday, kBirth);
            h.window->ShowBirthday(kBirth);
            h.window->SaveRecord();
            h.window->ApplyTreeFilter();
            h.window->ApplyGridFilter();
            h.window->tsMing->ShowTutorial = false;
            h.clickNode(id);
            QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        }
        ChartPage &page() { return *h.window->tsMing; }
        HoroscopeBar &bar() { return *h.window->tsMing->barHoroscope; }
        void showChart()
        {
            h.clickPage(2);
            QCoreApplication::processEvents();
        }
        // A decade of the strips, then 适合窗口, clicked as the user does.
        void layerAndFit()
        {
            QToolButton *decade = bar().DecadeButtons.at(4);
            QTest::mouseClick(decade, Qt::LeftButton, {}, decade->rect().center());
            QCoreApplication::processEvents();
            QTest::mouseClick(bar().btnZoomFit, Qt::LeftButton, {}, bar().btnZoomFit->rect().center());
            QCoreApplication::processEvents();
        }
    };

private slots:
    void initTestCase() { UseTestLocations(); }
    void init() { ClearSettings(); }

    void chartControlsShowTheirWholeText()
    {
        Fixture f;
        f.showChart();
        // Every button and box shown on the page: the controls, the
        // legend, the exports, the strips.
        int shown = 0;
        for (QAbstractButton *b : f.page().findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            ++shown;
            const int textWidth = b->fontMetrics().horizontalAdvance(b->text().section(u'\n', 0, 0));
            QVERIFY2(b->width() >= b->sizeHint().width() && textWidth <= b->contentsRect().width(),
                     qPrintable(
                         QStringLiteral("%1: %2 wide for %3").arg(b->text()).arg(b->width()).arg(textWidth)));
        }
        QVERIFY(shown > 25);
    }

    void boardWithALayerFitsReadable()
    {
        Fixture f;
        f.showChart();
        f.layerAndFit();
        QVERIFY(!f.page().KeloDraw.Overlays.empty());
        // A year of the decade then: one more layer's tags on the board.
        QToolButton *year = f.bar().YearButtons.at(7);  // 2028: more tags than the decade's
        QTest::mouseClick(year, Qt::LeftButton, {}, year->rect().center());
        QCoreApplication::processEvents();
        QCOMPARE(int(f.page().KeloDraw.Overlays.size()), 2);
        // The board at a size its 14-pixel characters stay legible (about
        // 10 of the screen's pixels at least; the strips below the board
        // left it 60 %), and wholly in view.
        QVERIFY2(f.page().Zoom() * Scale() >= 70, qPrintable(QString::number(f.page().Zoom())));
        auto *scroll = f.page().findChild<QScrollArea *>(QStringLiteral("scrChart"));
        QVERIFY(scroll);
        const QRect board(f.page().imgDisk->mapTo(scroll->viewport(), QPoint(0, 0)),
                          f.page().imgDisk->size());
        QVERIFY2(scroll->viewport()->rect().contains(board),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(board.width())
                                .arg(board.height())
                                .arg(scroll->viewport()->width())
                                .arg(scroll->viewport()->height())));
        QVERIFY(f.h.window->rect().contains(InWindow(scroll->viewport())));
    }

    void nextYearStaysUnderTheCursor()
    {
        Fixture f;
        f.showChart();
        f.layerAndFit();
        QToolButton *next = f.bar().btnNextYear;
        const QRect before = InWindow(next);
        const QPoint at = before.center();
        QList<int> years;
        for (int click = 1; click <= 2; ++click) {
            QWidget *under = f.h.window->childAt(at);
            QCOMPARE(under, static_cast<QWidget *>(next));
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(f.h.window.get(), at));
            QCoreApplication::processEvents();
            QCOMPARE(InWindow(next), before);
            years << f.bar().edtDate->date().year();
        }
        // The second click one year on from the first (the lunar years'
        // first days).
        QCOMPARE(years.at(1), years.at(0) + 1);
    }

    void trueSolarGroupRowsApart()
    {
        Fixture f;
        f.h.clickPage(1);
        QCoreApplication::processEvents();
        TrueSolarGroup *group = f.h.window->InfoPage->grpTrueSolar;
        // The group at its fullest: true solar time asked for, a birthplace
        // abroad not yet chosen (the country and city row, both red lines).
        QTest::mouseClick(group->chkCorrect, Qt::LeftButton, {}, QPoint(8, group->chkCorrect->height() / 2));
        group->cbPlaceSource->setFocus();
        QTest::keyClick(group->cbPlaceSource, Qt::Key_Down);
        QTest::keyClick(group->cbPlaceSource, Qt::Key_Down);
        QCOMPARE(group->cbPlaceSource->currentIndex(), int(TrueSolarGroup::Abroad));
        QVERIFY(group->chkCorrect->isChecked());
        QCoreApplication::processEvents();
        QList<QWidget *> shown;
        for (QWidget *w : group->findChildren<QWidget *>())
            if (w->isVisible() && w->parentWidget()->layout() && w->parentWidget()->layout()->indexOf(w) >= 0)
                shown << w;
        QVERIFY(shown.size() > 10);
        for (QWidget *w : shown) {
            // Each as high as it needs.
            QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(w->objectName()));
            for (QWidget *other : shown)
                if (other != w && other->parentWidget() == w->parentWidget())
                    QVERIFY2(!w->geometry().intersects(other->geometry()),
                             qPrintable(w->objectName() + QStringLiteral(" over ") + other->objectName()
                                        + QStringLiteral(" ")
                                        + (qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text()
                                                                     : QString())));
        }
        // The group within its page (scrolled to when lower than the screen).
        QVERIFY(group->height() >= group->minimumSizeHint().height());
    }

    void windowAsksNoMoreThanTheScreen()
    {
        Fixture f;
        // A 1366 × 768 screen at this scale, less a task bar and a title bar.
        const int room = int((768 - kScreenChrome) / Scale());
        for (int page = 0; page < f.h.window->PageControl1->count(); ++page) {
            f.h.clickPage(page);
            QCoreApplication::processEvents();
            QVERIFY2(f.h.window->minimumSizeHint().height() <= room,
                     qPrintable(QStringLiteral("page %1: %2 > %3")
                                    .arg(page)
                                    .arg(f.h.window->minimumSizeHint().height())
                                    .arg(room)));
        }
    }
};

QTEST_MAIN(TestLaptopScreen)
#include "tst_laptop_screen.moc"
