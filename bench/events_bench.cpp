// The events page of a member with 50 life events: its events read, the
// chart cast and each event's layers read, the list filled and painted at
// the window's size; and the layers alone. The page of a member with
// 1,000,000 events, as a file an older version wrote may hold: its first
// page and its last.

#include "EventsPage.h"
#include "FormMain.h"
#include "RecordSession.h"
#include "ScriptedDialogs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

constexpr int kEvents = 50;

struct MemberWithEvents {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("events.kvr"));
    RecordSession records;
    RecordId member = 0;
    MemberWithEvents()
    {
        RecordStore::NewDatabase(file);
        records.OpenDatabase(file, QString());
        UsersRecord r = FreshUsersRecord();
        r.Type = TypeMember;
        r.ParentID = 2;
        r.Name = QStringLiteral("张三");
        r.Birthday = 29000.4;  // 1979-05-23 09:36
        r.Facts.Transformations = QStringLiteral("zhongzhou");
        member = records.tdbMain.InsertRecord(r);
        // An event a season, of every precision and kind, over twelve years.
        RecordStore::Batch batch(records.tdbMain);
        for (int i = 0; i < kEvents; ++i) {
            const EventKind &kind = EventKinds()[i % EventKinds().size()];
            LifeEvent e;
            e.member = member;
            e.date = EventDate{1990 + i / 4, i % 3 == 0 ? 0 : 1 + (i * 3) % 12, i % 3 == 2 ? 1 + i % 28 : 0};
            e.kind = kind.name;
            e.subKind = kind.subKinds.value(0);
            e.note = QStringLiteral("第 %1 件").arg(i);
            records.tdbMain.AddEvent(e);
        }
        batch.commit();
        records.ApplyGridFilter();
        records.tblGrid.Locate(UsersField::ID, member);
    }
};

MemberWithEvents &Fixture()
{
    static MemberWithEvents fixture;
    return fixture;
}

void BM_EventsPageOfFiftyEvents(benchmark::State &state)
{
    MemberWithEvents &f = Fixture();
    ScriptedDialogs dialogs;
    EventsPage page(f.records.tdbMain, f.records.tblGrid, dialogs, &TfrmMain::CastSettingsOf);
    page.resize(1000, 640);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        page.ShowMember();
        page.repaint();
        benchmark::DoNotOptimize(page.twEvents->topLevelItemCount());
    }
    if (page.Events().size() != size_t(kEvents))
        state.SkipWithError("the member's events were not all shown");
}
BENCHMARK(BM_EventsPageOfFiftyEvents)->Unit(benchmark::kMillisecond);

void BM_LayersOfFiftyEvents(benchmark::State &state)
{
    MemberWithEvents &f = Fixture();
    const UsersRecord r = f.records.tdbMain.ReadRecord(f.member);
    const std::vector<LifeEvent> events = f.records.tdbMain.EventsOf(f.member);
    for (auto _ : state) {
        const MemberLayers chart(PlanCast(r.Birthday, TfrmMain::CastSettingsOf(r)), r.Sex);
        for (const LifeEvent &e : events)
            benchmark::DoNotOptimize(chart.Read(e.date));
    }
}
BENCHMARK(BM_LayersOfFiftyEvents)->Unit(benchmark::kMicrosecond);

constexpr int kManyEvents = 1000000;

// 张三 of the fixture above, in a file of its own, with an event a day from
// 1990 over again to 2099, written by SQL past the program's limit.
struct MemberWithManyEvents : MemberWithEvents {
    MemberWithManyEvents()
    {
        const QByteArray sql = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
                               + QByteArray::number(kManyEvents - kEvents)
                               + ") INSERT INTO Events (ID, Date, Kind, Note) SELECT "
                               + QByteArray::number(member)
                               + ", date('1990-01-01', '+' || (i % 40000) || ' days'), '其他', i FROM n";
        sqlite3_exec(records.tdbMain.handle(), sql.constData(), nullptr, nullptr, nullptr);
    }
};

void BM_EventsPageOfAMillionEvents(benchmark::State &state)
{
    static MemberWithManyEvents f;
    ScriptedDialogs dialogs;
    EventsPage page(f.records.tdbMain, f.records.tblGrid, dialogs, &TfrmMain::CastSettingsOf);
    page.resize(1000, 640);
    page.show();
    QApplication::processEvents();
    const bool last = state.range(0) == 1;
    for (auto _ : state) {
        page.ShowMember();
        if (last)
            page.ShowPage((page.EventCount() - 1) / EventsPage::PageEvents);
        page.repaint();
        benchmark::DoNotOptimize(page.twEvents->topLevelItemCount());
    }
    if (page.EventCount() != kManyEvents)
        state.SkipWithError("the member's events were not all counted");
}
BENCHMARK(BM_EventsPageOfAMillionEvents)->ArgName("last")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
