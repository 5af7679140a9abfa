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

private:
    // 张三's birth entered on the details page as typed, born in Canada's
    // Vancouver found by typed; the focus left where Ctrl+S is pressed. His
    // ID in *zhang.
    void enterVancouverBirth(Harness &h, const QString &typed, bool trueSolarTime, const QStringList &birth,
                             int *zhang)
    {
        h.start();
        *zhang = std::get<0>(h.addFourMembers());
        h.window->ShowSearch = false;
        h.dialogs.clear();
        h.clickNode(*zhang);
        h.clickPage(1);
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        TInfoPage &page = *h.window->InfoPage;
        TrueSolarGroup &g = *page.grpTrueSolar;

        for (auto [box, text] : {std::pair{page.cbYear, birth[0]}, std::pair{page.cbMonth, birth[1]},
                                 std::pair{page.cbDay, birth[2]}, std::pair{page.cbHour, birth[3]},
                                 std::pair{page.cbMinute, birth[4]}})
            replaceText(box, text);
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
    }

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
        int zhang = 0;
        enterVancouverBirth(h, typed, trueSolarTime, {"1990", "5", "1", "10", "0"}, &zhang);
        if (QTest::currentTestFailed())
            return;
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

    // Vancouver's clocks went from 02:00 to 03:00 on Sunday 1990-04-01 (the
    // first Sunday of April, as North America kept it from 1987 to 2006):
    // 02:30 was never shown there, so the birth is refused, told, and the
    // edit stays to be corrected. 03:30 is taken.
    void aClockTimeNeverShownIsRefused()
    {
        Harness h;
        int zhang = 0;
        enterVancouverBirth(h, QStringLiteral("vancouver"), true, {"1990", "4", "1", "2", "30"}, &zhang);
        if (QTest::currentTestFailed())
            return;
        const UsersRecord before = h.store().ReadRecord(zhang);
        QCOMPARE(h.window->InfoPage->grpTrueSolar->lblCastTime->text(),
                 QStringLiteral("钟表上没有这一时刻（夏令时开始时跳过）"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(h.dialogs.texts("error"), QStringList{ErrorBoxText(QStringLiteral(
                                               "出生时间 1990-04-01 02:30 在时区 America/Vancouver 不存在："
                                               "那时钟表向前拨（如夏令时开始），跳过了这段时间"))});
        QVERIFY(h.window->records().tblGrid.Editing());
        QCOMPARE(h.store().ReadRecord(zhang), before);

        h.dialogs.clear();
        replaceText(h.window->InfoPage->cbHour, QStringLiteral("3"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(h.dialogs.texts("error").isEmpty(), qPrintable(h.dialogs.texts("error").join('|')));
        QCOMPARE(h.store().ReadRecord(zhang).Facts.Zone, QByteArray("America/Vancouver"));
    }
};

QTEST_MAIN(TestBirthAbroad)
#include "tst_birth_abroad.moc"
