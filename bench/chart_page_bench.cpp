// The chart page as a practitioner meets it: the first chart after the
// program starts, from the click on the 命盘 tab until the chart is drawn
// and painted, and a save on the details page (Ctrl+S) until the chart is
// painted. The first is a one-time cost: run it in a process of its own
// (--benchmark_filter=FirstChart), as it is the first thing this process
// draws.

#include "AppHarness.h"

#include <benchmark/benchmark.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// A member whose chart the page draws: its birth set as the details page
// would set it.
int AddClient(Harness &h)
{
    const int id = h.addMember(2, QStringLiteral("张三"));
    UsersCursor &grid = h.records().tblGrid;
    grid.Locate(UsersField::ID, id);
    grid.Edit();
    grid.SetFieldValue(UsersField::Birthday, 28000.4);
    h.window->ShowBirthday(28000.4);
    h.window->SaveRecord();
    h.window->ApplyTreeFilter();
    h.window->ApplyGridFilter();
    return id;
}

// The window started on a fresh file, its hint switched off, with one
// client chosen in the tree.
void StartWithClient(Harness &h)
{
    h.start();
    QApplication::processEvents();
    h.window->tsMing->ShowTutorial = false;
    h.clickNode(AddClient(h));
}

void PaintChartPage(Harness &h)
{
    h.window->tsMing->repaint();
    QApplication::processEvents();
}

void BM_FirstChartAfterStart(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Harness h;
        StartWithClient(h);
        QApplication::processEvents();
        state.ResumeTiming();
        h.clickPage(2);
        PaintChartPage(h);
        state.PauseTiming();
        h.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstChartAfterStart)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SaveToChartDrawn(benchmark::State &state)
{
    Harness h;
    StartWithClient(h);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h.clickPage(1);
        UsersCursor &grid = h.records().tblGrid;
        grid.Edit();
        grid.SetFieldValue(UsersField::Memo, QStringLiteral("第%1次").arg(++round));
        QApplication::processEvents();
        state.ResumeTiming();
        h.window->actSaveAndPan->trigger();
        PaintChartPage(h);
    }
    h.close();
}
BENCHMARK(BM_SaveToChartDrawn)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
