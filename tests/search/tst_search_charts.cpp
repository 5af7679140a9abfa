// The search against the charts cast one by one: a file of several hundred
// members with random births, conventions, schools, places and unknown
// hours; for each form of condition, the members found are those whose
// chart, cast as the chart page casts it and read from its blocks, shows it
// (for an unknown hour, in the chart of every one of the twelve 时辰).

#include "CaseSearch.h"
#include "SearchFixtures.h"

#include <QTemporaryDir>
#include <functional>

using namespace chartsearch;
using fixtures::Reading;

namespace {

using Holds = std::function<bool(const Reading &, const QSet<QString> &events)>;

struct Case {
    const char *query;
    Holds holds;
};

bool InTriad(int palace, int of) { return of >= 0 && Reading::triad(of).contains(palace); }

// The conditions in every form, each with what the board shows for it.
const QList<Case> &Cases()
{
    static const QList<Case> cases{
        {"紫微@命宫", [](const Reading &r, auto &) { return r.palaceOf("紫微") == r.named("命宫"); }},
        {"天机@子", [](const Reading &r, auto &) { return r.palaceOf("天机") == 0; }},
        {"文昌@身宫", [](const Reading &r, auto &) { return r.palaceOf("文昌") == r.body; }},
        {"天马@迁移", [](const Reading &r, auto &) { return r.palaceOf("天马") == r.named("迁移"); }},
        {"红鸾@夫妻宫", [](const Reading &r, auto &) { return r.palaceOf("红鸾") == r.named("夫妻"); }},
        {"博士@命宫", [](const Reading &r, auto &) { return r.stars[r.named("命宫")].contains("博士"); }},
        {"长生@财帛", [](const Reading &r, auto &) { return r.stars[r.named("财帛")].contains("长生"); }},
        // 天德: the minor star and the 岁前 star share the name.
        {"天德@命宫", [](const Reading &r, auto &) { return r.stars[r.named("命宫")].contains("天德"); }},
        {"化忌@夫妻", [](const Reading &r, auto &) { return r.transformed(3) == r.named("夫妻"); }},
        {"化禄@命宫", [](const Reading &r, auto &) { return r.transformed(0) == r.named("命宫"); }},
        {"化科@午", [](const Reading &r, auto &) { return r.transformed(2) == 6; }},
        {"化禄@三方(命宫)",
         [](const Reading &r, auto &) { return InTriad(r.transformed(0), r.named("命宫")); }},
        {"太阳化忌", [](const Reading &r, auto &) { return r.mark.value("太阳") == "忌"; }},
        {"天同化权", [](const Reading &r, auto &) { return r.mark.value("天同") == "权"; }},
        {"武曲化禄@财帛",
         [](const Reading &r, auto &) {
             return r.mark.value("武曲") == "禄" && r.palaceOf("武曲") == r.named("财帛");
         }},
        {"擎羊@三方(命宫)",
         [](const Reading &r, auto &) { return InTriad(r.palaceOf("擎羊"), r.named("命宫")); }},
        {"左辅@三方(身宫)", [](const Reading &r, auto &) { return InTriad(r.palaceOf("左辅"), r.body); }},
        {"命宫>忌>夫妻",
         [](const Reading &r, auto &) { return r.flight(r.named("命宫"), 3) == r.named("夫妻"); }},
        {"财帛>禄>命宫",
         [](const Reading &r, auto &) { return r.flight(r.named("财帛"), 0) == r.named("命宫"); }},
        {"子>科>午", [](const Reading &r, auto &) { return r.flight(0, 2) == 6; }},
        {"自化禄@财帛",
         [](const Reading &r, auto &) { return r.flight(r.named("财帛"), 0) == r.named("财帛"); }},
        {"自化忌@命宫",
         [](const Reading &r, auto &) { return r.flight(r.named("命宫"), 3) == r.named("命宫"); }},
        {"命宫=子", [](const Reading &r, auto &) { return r.named("命宫") == 0; }},
        {"身宫=午", [](const Reading &r, auto &) { return r.body == 6; }},
        {"局=水二局", [](const Reading &r, auto &) { return r.bureau == "水二局"; }},
        {"局=火六", [](const Reading &r, auto &) { return r.bureau == "火六局"; }},
        {"年干=甲", [](const Reading &r, auto &) { return r.yearStem == "甲"; }},
        {"年干=庚", [](const Reading &r, auto &) { return r.yearStem == "庚"; }},
        {"年支=午", [](const Reading &r, auto &) { return r.yearBranch == "午"; }},
        {"年柱=庚午", [](const Reading &r, auto &) { return r.pillar[0] == "庚午"; }},
        {"日柱=甲子", [](const Reading &r, auto &) { return r.pillar[2] == "甲子"; }},
        {"日干=甲", [](const Reading &r, auto &) { return r.pillar[2].startsWith("甲"); }},
        {"时支=子", [](const Reading &r, auto &) { return r.pillar[3].endsWith("子"); }},
        {"事件=离婚", [](const Reading &, auto &e) { return e.contains("离婚"); }},
        {"事件=婚恋", [](const Reading &, auto &e) { return e.contains("婚恋"); }},
        {"事件=二婚后又分", [](const Reading &, auto &e) { return e.contains("二婚后又分"); }},
        {"紫微@命宫 或 天府@命宫",
         [](const Reading &r, auto &) {
             return r.palaceOf("紫微") == r.named("命宫") || r.palaceOf("天府") == r.named("命宫");
         }},
        {"非 化忌@夫妻 且 局=水二局",
         [](const Reading &r, auto &) {
             return r.transformed(3) != r.named("夫妻") && r.bureau == "水二局";
         }},
        {"(化忌@夫妻 或 化忌@命宫) and not 事件=离婚",
         [](const Reading &r, auto &e) {
             return (r.transformed(3) == r.named("夫妻") || r.transformed(3) == r.named("命宫"))
                    && !e.contains("离婚");
         }},
        {"非(年干=甲 或 年干=乙) 且 非 命宫=子",
         [](const Reading &r, auto &) {
             return r.yearStem != "甲" && r.yearStem != "乙" && r.named("命宫") != 0;
         }},
    };
    return cases;
}

}  // namespace

class SearchCharts : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordSession m_records;
    QList<UsersRecord> m_members;
    QHash<RecordId, QSet<QString>> m_events;  // each member's kinds and sub-kinds

    // The members a query's conditions hold for, read from their charts.
    std::vector<RecordId> expected(const Holds &holds, const ConventionChoice &choice = {}) const
    {
        std::vector<RecordId> ids;
        for (const UsersRecord &m : m_members) {
            CastSettings settings = fixtures::SettingsOf(m);
            if (choice.ziHour)
                settings.ziHour = int(*choice.ziHour);
            if (choice.transformations)
                settings.transformations = *choice.transformations;
            bool always = true;
            for (int hour = 0; hour < (m.Facts.HourUnknown ? 12 : 1) && always; ++hour) {
                settings.candidateHour = hour;
                const Reading r =
                    fixtures::ReadChart(PlanCast(m.Birthday, settings), m.Sex, settings.transformations);
                always = holds(r, m_events.value(m.ID));
            }
            if (always)
                ids.push_back(m.ID);
        }
        return ids;
    }

    std::vector<RecordId> found(const QString &query, const ConventionChoice &choice = {}) const
    {
        const EventIndex events(m_records.tdbMain);
        SearchRequest request;
        request.queries.push_back(ParseQuery(query, {events.kinds()}));
        request.conventions = choice;
        CaseSearch search(m_records.tdbMain, std::move(request), &events);
        search.run();
        return search.found();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString file = m_dir.filePath(QStringLiteral("cases.kvr"));
        QVERIFY(RecordStore::NewDatabase(file));
        QVERIFY(m_records.OpenDatabase(file, QString()));
        m_members = fixtures::AddRandomMembers(m_records.tdbMain, 400, 20240611);
        for (const auto &[member, events] : m_records.tdbMain.EventKindsByMember().asKeyValueRange())
            for (const auto &e : events)
                m_events[member] << e.kind << e.subKind;
    }

    void queryAgainstTheBoard_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < Cases().size(); ++i)
            QTest::newRow(Cases()[i].query) << i;
    }

    // Each form of condition finds exactly the members whose board shows it;
    // the file holds members it holds for and members it does not.
    void queryAgainstTheBoard()
    {
        QFETCH(int, index);
        const Case &c = Cases()[index];
        const std::vector<RecordId> want = expected(c.holds);
        QVERIFY2(!want.empty() && want.size() < size_t(m_members.size()),
                 qPrintable(QString::number(want.size())));
        QCOMPARE(found(QString::fromUtf8(c.query)), want);
    }

    // Conventions chosen for the search replace each member's own: under
    // 中州派's table and the same-day 子 hour, the members found are those
    // whose chart so cast shows it.
    void conventionsChosenForTheSearch()
    {
        ConventionChoice choice;
        choice.ziHour = ZiHourRule::SameDay;
        choice.transformations = QStringLiteral("zhongzhou");
        for (const char *query : {"化忌@夫妻", "命宫>忌>夫妻", "日柱=甲子"}) {
            const Case &c = *std::find_if(Cases().begin(), Cases().end(),
                                          [&](const Case &k) { return qstrcmp(k.query, query) == 0; });
            QCOMPARE(found(QString::fromUtf8(query), choice), expected(c.holds, choice));
        }
        // A school's table changes the 四化 of the members of another school.
        QVERIFY(found(QStringLiteral("化忌@夫妻"), choice) != found(QStringLiteral("化忌@夫妻")));
    }

    // A member whose hour is unknown is found only by what holds in all
    // twelve of its charts: the year's 四化 (by the year) holds or fails for
    // all of them, 命宫's branch is undetermined.
    void unknownHourCountsWhatHoldsForEveryHour()
    {
        const EventIndex events(m_records.tdbMain);
        SearchRequest request;
        request.queries.push_back(ParseQuery(QStringLiteral("命宫=子")));
        request.queries.push_back(ParseQuery(QStringLiteral("非 命宫=子")));
        CaseSearch search(m_records.tdbMain, std::move(request), &events);
        search.run();
        int unknown = 0;
        for (const MemberOutcome &o : search.outcomes()) {
            QCOMPARE(o.hourUnknown, o.verdict[0] == Verdict::Undetermined);
            QCOMPARE(o.verdict[1] == Verdict::Undetermined, o.verdict[0] == Verdict::Undetermined);
            unknown += o.hourUnknown ? 1 : 0;
        }
        QVERIFY(unknown > 10);
    }
};

QTEST_GUILESS_MAIN(SearchCharts)
#include "tst_search_charts.moc"
