// A client born in Vancouver, entered in the real main window as a new user
// does: the birth typed on the details page, "出生地在国外" chosen with the
// keyboard, the city typed by its Chinese or English name or its pinyin
// initials and taken from the candidates, Ctrl+S. The chart page then
// shows the chart, and its line tells how it was cast.
//
// Independent values: Vancouver keeps America/Vancouver's clock, on summer
// time (UTC−7) from 1 April 1990, and lies at 123.12°W; a birth there on
// 1990-05-01 at 10:00 is 17:00 UTC, 123.12°W is 492.5 minutes behind
// Greenwich and the equation of time is +2.9 minutes: 08:50 local apparent
// time.

#include "AppHarness.h"
#include "InfoPageFrm.h"
#include "TrueSolarGroup.h"
#include "UserInput.h"
#include "WorldPlacePicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>

namespace {

void replaceText(QComboBox *box, const QString &text)
{
    QLineEdit *edit = box->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

}  // namespace

class TestBirthAbroad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseTestLocations(); }
    void init() { ClearSettings(); }

    void vancouverByName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("trueSolarTime");
        QTest::addColumn<QString>("castBy");  // the beginning of what the chart line tells
        QTest::newRow("温哥华") << "温哥华" << false
                                << "按当地钟表时间（加拿大/温哥华，America/Vancouver UTC−07:00，夏令时）";
        QTest::newRow("vancouver") << "vancouver" << false
                                   << "按当地钟表时间（加拿大/温哥华，America/Vancouver UTC−07:00，夏令时）";
        QTest::newRow("wgh, true solar time")
            << "wgh" << true
            << "真太阳时 1990-05-01 08:50（加拿大/温哥华：America/Vancouver，钟表 "
               "UTC−07:00（夏令时）";
    }

    void vancouverByName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, trueSolarTime);
        QFETCH(QString, castBy);

        Harness h;
        h.start();
        const int zhang = std::get<0>(h.addFourMembers());
        h.window->ShowSearch = false;
        h.dialogs.clear();
        h.clickNode(zhang);
        h.clickPage(1);
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        TInfoPage &page = *h.window->InfoPage;
        TrueSolarGroup &g = *page.grpTrueSolar;

        replaceText(page.cbYear, QStringLiteral("1990"));
        replaceText(page.cbMonth, QStringLiteral("5"));
        replaceText(page.cbDay, QStringLiteral("1"));
        replaceText(page.cbHour, QStringLiteral("10"));
        replaceText(page.cbMinute, QStringLiteral("0"));
        if (trueSolarTime)
            QTest::mouseClick(g.chkCorrect, Qt::LeftButton);
        g.cbPlaceSource->setFocus();
        QTest::keyClick(g.cbPlaceSource, Qt::Key_Down);
        QTest::keyClick(g.cbPlaceSource, Qt::Key_Down);
        QCOMPARE(g.cbPlaceSource->currentText(), QStringLiteral("出生地在国外（国家/城市）"));
        QVERIFY(g.worldPlace->isVisible());

        replaceText(g.worldPlace->cbWorldCity, typed);
        QAbstractItemView *candidates = g.worldPlace->candidates->popup();
        QVERIFY(candidates->isVisible());
        // Canada's Vancouver comes before the one in Washington state.
        QTest::keyClick(candidates, Qt::Key_Down);
        QVERIFY(candidates->currentIndex().data().toString().startsWith(QStringLiteral("加拿大 温哥华")));
        QTest::keyClick(candidates, Qt::Key_Return);
        QCOMPARE(g.worldPlace->cbCountry->currentText(), QStringLiteral("加拿大"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(h.dialogs.texts("error").isEmpty());
        QCOMPARE(h.window->PageControl1->currentWidget(), h.window->tsMing);
        const QString note = h.window->tsMing->lblCastNote->text();
        QVERIFY2(note.contains(castBy), qPrintable(note));

        const BirthFacts stored = h.store().ReadRecord(zhang).Facts;
        QCOMPARE(stored.Zone, QByteArray("America/Vancouver"));
        QCOMPARE(stored.PlaceName, QStringLiteral("加拿大/温哥华"));
        QVERIFY(std::fabs(stored.Longitude + 123.12) < 0.1);
        QVERIFY(std::fabs(stored.Latitude - 49.28) < 0.1);
    }
};

QTEST_MAIN(TestBirthAbroad)
#include "tst_birth_abroad.moc"
