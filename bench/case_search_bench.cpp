// The search across cases over a records file of 100 000 members: each
// member read from the file, cast once by its own conventions and school
// (one in four with conventions of its own, one in fifty with the hour
// unknown, cast for all twelve 时辰) and the query answered on its chart.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <random>
#include <stdexcept>

#include "BirthFactsTable.h"
#include "CaseSearch.h"
#include "RecordSession.h"
#include "Sql.h"

namespace {

using namespace chartsearch;

struct CaseFile {
    QTemporaryDir dir;
    RecordSession records;

    explicit CaseFile(int members)
    {
        const QString file = dir.filePath(QStringLiteral("cases.kvr"));
        if (!RecordStore::NewDatabase(file) || !records.OpenDatabase(file, QString()))
            throw std::runtime_error("cannot make the database");
        sqlite3 *db = records.tdbMain.handle();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sql::Exec(db, kvr::CreateBirthFactsSql());
        kvr::AddBirthFactsColumns(db);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Users (ParentID, Type, Name, Birthday, Sex, Province, City)"
                           " VALUES (1, 0, '某人', ?, ?, '北京', '北京')",
                           -1, &insert, nullptr);
        std::mt19937 random(20240611);
        const char *schools[] = {"zhongzhou", "quanshu", "ziyun"};
        for (int i = 0; i < members; ++i) {
            const bool hourUnknown = random() % 50 == 0;
            const double day = 1100 + double(random() % 54000);  // 1903 .. 2047
            sqlite3_bind_double(insert, 1, hourUnknown ? day : day + double(random() % 1440) / 1440);
            sqlite3_bind_int(insert, 2, int(random() % 2));
            sqlite3_step(insert);
            sqlite3_reset(insert);
            BirthFacts facts;
            facts.HourUnknown = hourUnknown;
            switch (random() % 12) {
            case 0: facts.ZiHour = ZiHourRule::SameDay; break;
            case 1: facts.Transformations = QString::fromLatin1(schools[random() % 3]); break;
            case 2: facts.LeapMonth = LeapMonthRule::Split; break;
            }
            if (random() % 30 == 0)
                facts.TrueSolarTime = true;
            kvr::WriteBirthFacts(db, sqlite3_last_insert_rowid(db), facts);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        records.CloseDatabase();
        if (!records.OpenDatabase(file, QString()))
            throw std::runtime_error("cannot reopen the database");
    }
};

CaseFile &file()
{
    static CaseFile f(100000);
    return f;
}

// Three conditions: Arg 0 the stars and 四化 (Dll_PanEx and Dll_PalaceRows);
// 1 a flight too (Dll_Flights as well); 2 with the statistics' summary of
// each chart and a second query (the 2 × 2 table).
void BM_FindThreeConditions(benchmark::State &state)
{
    CaseFile &f = file();
    const EventIndex events(f.records.tdbMain);
    const QueryVocabulary vocabulary{events.kinds()};
    const QString queries[] = {QStringLiteral("化忌@夫妻 且 擎羊@三方(命宫) 且 非 局=水二局"),
                               QStringLiteral("化忌@夫妻 且 命宫>忌>夫妻 或 紫微@命宫"),
                               QStringLiteral("化忌@夫妻 且 擎羊@三方(命宫) 且 非 局=水二局")};
    size_t found = 0, searched = 0;
    for (auto _ : state) {
        SearchRequest request;
        request.queries.push_back(ParseQuery(queries[state.range(0)], vocabulary));
        if (state.range(0) == 2) {
            request.queries.push_back(ParseQuery(QStringLiteral("事件=离婚"), vocabulary));
            request.summaries = true;
        }
        CaseSearch search(f.records.tdbMain, std::move(request), &events);
        search.run();
        found = search.found().size();
        searched = search.outcomes().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["members"] = double(searched);
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindThreeConditions)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The longest a window waits for a cancel to be seen: one step of the
// search, up to its deadline of 20 ms and the members between two looks at
// the clock.
void BM_StepPastItsDeadline(benchmark::State &state)
{
    CaseFile &f = file();
    double worst = 0;
    for (auto _ : state) {
        SearchRequest request;
        request.queries.push_back(ParseQuery(QStringLiteral("化忌@夫妻 且 命宫>忌>夫妻 或 紫微@命宫")));
        CaseSearch search(f.records.tdbMain, std::move(request));
        while (!search.finished()) {
            QElapsedTimer step;
            step.start();
            search.run(QDeadlineTimer(20));
            worst = std::max(worst, double(step.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["worst_step_ms"] = worst;
}
BENCHMARK(BM_StepPastItsDeadline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
