// The statistics of a small file worked by hand (fixtures::HandWorked):
// the 2 × 2 table, its CSV, and the distributions of 命宫's branch and the
// bureau.

#include "CaseStats.h"
#include "SearchFixtures.h"

#include <QTemporaryDir>

using namespace chartsearch;

class SearchStats : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    RecordSession m_records;

    std::unique_ptr<CaseSearch> run(const QStringList &queries, bool summaries)
    {
        const EventIndex events(m_records.tdbMain);
        SearchRequest request;
        for (const QString &q : queries)
            request.queries.push_back(ParseQuery(q, {events.kinds()}));
        request.summaries = summaries;
        auto search = std::make_unique<CaseSearch>(m_records.tdbMain, std::move(request), &events);
        search->run();
        return search;
    }

private slots:
    void initTestCase()
    {
        const QString file = m_dir.filePath(QStringLiteral("small.kvr"));
        QVERIFY(RecordStore::NewDatabase(file));
        QVERIFY(m_records.OpenDatabase(file, QString()));
        fixtures::AddHandWorkedMembers(m_records.tdbMain);
    }

    // 命宫=寅 × 事件=离婚: members 1 and 3 both, 2 and 8 寅 alone, 4 and 6
    // 离婚 alone, 5, 7 and 9 neither; the unknown hour apart.
    void crossTableByHand()
    {
        const auto search = run({QStringLiteral("命宫=寅"), QStringLiteral("事件=离婚")}, false);
        QCOMPARE(search->uncast().size(), size_t(1));
        const CrossTable t =
            CrossCount(search->outcomes(), QStringLiteral("命宫=寅"), QStringLiteral("事件=离婚"));
        QCOMPARE(t.cell[0][0], 2);
        QCOMPARE(t.cell[0][1], 2);
        QCOMPARE(t.cell[1][0], 2);
        QCOMPARE(t.cell[1][1], 3);
        QCOMPARE(t.undetermined, 1);
        QCOMPARE(CrossTableCsv(t), QStringLiteral("\"\",\"B：事件=离婚\",\"非 B\",\"合计\",\"B 所占\"\n"
                                                  "\"A：命宫=寅\",\"2\",\"2\",\"4\",\"50.0 %\"\n"
                                                  "\"非 A\",\"2\",\"3\",\"5\",\"40.0 %\"\n"
                                                  "\"合计\",\"4\",\"5\",\"9\",\"44.4 %\"\n"
                                                  "\"无法判定（时辰不详）\",\"1\"\n"));
        QCOMPARE(CountAndShare(search->count(0, Verdict::Yes), qsizetype(search->outcomes().size())),
                 QStringLiteral("4 / 10，40.0 %"));
    }

    // Over the whole file: 命宫 in 寅 four times, 丑 three, 子 and 卯 once;
    // 土五局 for 寅 and 卯, 火六局 for 子 and 丑; the unknown hour left out of
    // both, though its 年 and events are known.
    void distributionsByHand()
    {
        const auto search = run({QStringLiteral("全部")}, true);
        const std::vector<Distribution> d = Distributions(search->outcomes(), false);
        QCOMPARE(d.size(), size_t(3));
        const Distribution &branches = d[2], &bureaus = d[1];
        QCOMPARE(branches.members, 9);
        QCOMPARE(branches.unknown, 1);
        QCOMPARE(branches.counts, (std::vector<qsizetype>{1, 3, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(bureaus.labels, (QStringList{"水二局", "木三局", "金四局", "土五局", "火六局"}));
        QCOMPARE(bureaus.counts, (std::vector<qsizetype>{0, 0, 0, 5, 4}));
        // The main stars: each member once for each main star of its 命宫,
        // or under 无主星.
        const Distribution &stars = d[0];
        qsizetype counted = 0;
        for (qsizetype c : stars.counts)
            counted += c;
        QVERIFY(counted >= stars.members);
        QCOMPARE(stars.members, 9);
    }

    // The distributions of a query's members only: 事件=离婚 has four members
    // with a known hour, 命宫 in 寅 twice, 丑 and 卯 once.
    void distributionsOfAQuery()
    {
        const auto search = run({QStringLiteral("事件=离婚")}, true);
        const std::vector<Distribution> d = Distributions(search->outcomes(), false);
        QCOMPARE(d[2].counts, (std::vector<qsizetype>{0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(d[2].unknown, 1);
    }
};

QTEST_GUILESS_MAIN(SearchStats)
#include "tst_search_stats.moc"
