// A birth whose hour is unknown: the twelve candidate charts, one a 时辰 at
// its middle, against twelve single casts; their hour pillars against the
// rule of 五鼠遁; and the chart page showing them, one opened on the board
// with a click, its line telling which 时辰 the chart is cast for.
//
// 1990-05-01 is a 丙寅 day (counted from 2000-01-01, 戊午): by 五鼠遁 a 丙
// day's 子 hour is 戊子, the others following it.

#include "ChartPage.h"
#include "DBStarFrm.h"
#include "HourCandidates.h"
#include "ScriptedDialogs.h"

#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

const double kDay = QDate(1899, 12, 30).daysTo(QDate(1990, 5, 1));  // 1990-05-01 00:00
const QStringList kHourPillars{"戊子", "己丑", "庚寅", "辛卯", "壬辰", "癸巳",
                               "甲午", "乙未", "丙申", "丁酉", "戊戌", "己亥"};

QByteArray PalacesOf(double instant, bool male)
{
    QByteArray palaces(STAR_PALACE_BLOCK_SIZE, '\0'), text(STAR_TEXT_BLOCKS_SIZE, '\0');
    Dll_Pan(instant, male ? 1 : 0, 1, palaces.data(), text.data(), text.data() + STAR_HEADER_BLOCK_SIZE,
            text.data() + STAR_HEADER_BLOCK_SIZE + STAR_PILLAR_BLOCK_SIZE);
    return palaces;
}

}  // namespace

class TestHourCandidates : public QObject {
    Q_OBJECT
private slots:
    void twelveCandidatesAreTwelveSingleCasts()
    {
        CastSettings unknown;
        unknown.hourUnknown = true;
        for (int hour = 0; hour < 12; ++hour) {
            unknown.candidateHour = hour;
            const CastPlan plan = PlanCast(kDay, unknown);
            QCOMPARE(plan.instant, kDay + hour / 12.0);
            QVERIFY(plan.note.startsWith(QStringLiteral("排盘：时辰不详：按%1时排盘").arg(HourName(hour))));
            char palaces[STAR_PALACE_BLOCK_SIZE], header[STAR_HEADER_BLOCK_SIZE] = {},
                                                  pillars[STAR_PILLAR_BLOCK_SIZE], luck[STAR_LUCK_BLOCK_SIZE];
            CastBlocks(plan, true, palaces, header, pillars, luck);
            QCOMPARE(QByteArray(palaces, sizeof palaces), PalacesOf(kDay + hour / 12.0, true));

            const HourCandidate c = CandidateOf(kDay, true, unknown, hour);
            QCOMPARE(c.hour, HourName(hour));
            QCOMPARE(c.hourPillar, kHourPillars[hour]);
            QVERIFY(!c.lifeBranch.isEmpty() && !c.bodyBranch.isEmpty()
                    && c.bureau.endsWith(QStringLiteral("局")));
        }
        // Worked by hand: lunar 1990-04-07 (庚午 year). At 子 the 命宫 is the
        // month's palace, 巳, its stem 辛 (庚 years start 寅 at 戊): 辛巳,
        // 白蜡金, 金四局; at 午 it is six back, 亥: 丁亥, 屋上土, 土五局. At
        // 子 and 午 the 身宫 shares the 命宫.
        const HourCandidate zi = CandidateOf(kDay, true, unknown, 0),
                            wu = CandidateOf(kDay, true, unknown, 6);
        QCOMPARE(zi.lifeBranch + zi.bodyBranch + zi.bureau, QStringLiteral("巳巳金四局"));
        QCOMPARE(wu.lifeBranch + wu.bodyBranch + wu.bureau, QStringLiteral("亥亥土五局"));
        // The 命宫 moves one palace back with each later 时辰 (from the
        // month's palace, counted back by the hour).
        QStringList lifeBranches;
        for (int hour = 0; hour < 12; ++hour)
            lifeBranches << CandidateOf(kDay, true, unknown, hour).lifeBranch;
        const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
        for (int hour = 1; hour < 12; ++hour)
            QCOMPARE((branches.indexOf(lifeBranches[hour - 1]) - branches.indexOf(lifeBranches[hour]) + 12)
                         % 12,
                     1);
    }

    // With true solar time the 时辰 are those of the apparent time, and the
    // instant of birth the 节 go by moves with each.
    void byTrueSolarTimeTheHoursAreApparent()
    {
        CastSettings urumqi;
        urumqi.trueSolarTime = true;
        urumqi.placeKnown = true;
        urumqi.longitude = 87.62;
        urumqi.placeName = QStringLiteral("新疆/乌鲁木齐");
        urumqi.hourUnknown = true;
        CastSettings known = urumqi;
        known.hourUnknown = false;
        const CastPlan noon = PlanCast(kDay + 0.5, known);
        for (int hour = 0; hour < 12; ++hour) {
            urumqi.candidateHour = hour;
            const CastPlan plan = PlanCast(kDay, urumqi);
            QCOMPARE(plan.instant, kDay + hour / 12.0);
            QCOMPARE(plan.options.termsBy, int(STAR_TERMS_BY_INSTANT));
            QVERIFY(std::fabs((plan.options.birthInstant - plan.instant)
                              - (noon.options.birthInstant - noon.instant))
                    < 1e-9);
            QCOMPARE(CandidateOf(kDay, true, urumqi, hour).hourPillar, kHourPillars[hour]);
            QVERIFY(plan.note.contains(QStringLiteral("时辰按真太阳时")));
        }
    }

    // The page shows the twelve; a click opens one on the board, and its
    // line names the 时辰 on screen, in print and in the exported picture.
    void thePageShowsTheTwelveAndOpensOne()
    {
        TfrmDBStar explanation;
        ScriptedDialogs dialogs;
        ChartPage page(dialogs, explanation);
        page.ShowTutorial = false;
        page.resize(800, 900);
        page.show();
        CastSettings unknown;
        unknown.hourUnknown = true;
        page.ShowChart(kDay, true, QStringLiteral("某人"), unknown);
        QVERIFY(page.pnlHours->isVisible());
        QVERIFY(page.pnlHours->Button(0)->isChecked());
        QVERIFY(page.pnlHours->Button(6)->text().contains(QStringLiteral("甲午")));
        QVERIFY(page.CastNote().startsWith(QStringLiteral("排盘：时辰不详：按子时排盘")));
        QVERIFY(page.BoundaryText().isEmpty());

        QTest::mouseClick(page.pnlHours->Button(6), Qt::LeftButton);
        QVERIFY(page.pnlHours->Button(6)->isChecked());
        QCOMPARE(page.CandidateHourFor(kDay, QStringLiteral("某人")), 6);
        QCOMPARE(page.CandidateHourFor(kDay + 1, QStringLiteral("某人")), 0);
        QVERIFY(page.CastNote().startsWith(QStringLiteral("排盘：时辰不详：按午时排盘")));
        QCOMPARE(QByteArray(page.PalaceBlock, STAR_PALACE_BLOCK_SIZE), PalacesOf(kDay + 0.5, true));
        const QImage exported = page.ExportedPicture();
        QVERIFY(exported.height() > page.PictureOrBlank().height());

        // A birth whose hour is known shows no candidates.
        page.ShowChart(kDay + 0.5, true, QStringLiteral("某人"), CastSettings{});
        QVERIFY(page.pnlHours->isHidden());
    }
};

QTEST_MAIN(TestHourCandidates)
#include "tst_hour_candidates.moc"
