// The chart page's costs: ShowChart (one engine call and the drawing of the
// 723 × 515 board, shown in the picture control) and printing one chart page
// to a PDF file at 600 dpi; a group of 500 members into one PDF.
#if __has_include("ChartPage.h")
#include "ChartPage.h"
#include "DBStarFrm.h"
#include "GroupCharts.h"
#include "ReadingBar.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

constexpr double kBirth = 30756.0 + 8.5 / 24;  // 1984-03-15 08:30

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "chart_bench";
    static char *argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
}

// A chart page with no hint window, as the benches drive it.
struct BenchPage {
    bool applicationReady = (EnsureApplication(), true);  // before any widget
    ScriptedDialogs dialogs;
    TfrmDBStar explanation;
    ChartPage page{dialogs, explanation};
    BenchPage() { page.ShowTutorial = false; }
};

void BM_ShowChart(benchmark::State &state)
{
    BenchPage bench;
    ChartPage &page = bench.page;
    int n = 0;
    for (auto _ : state) {
        // A different birth each time: every hour of a few years.
        page.ShowChart(kBirth + (n % 20000) / 24.0, n & 1, QStringLiteral("张三"));
        ++n;
        benchmark::DoNotOptimize(page.KeloDraw.HitCount);
    }
}
BENCHMARK(BM_ShowChart)->Unit(benchmark::kMillisecond);

// Redrawing the board with a decade, a year and a month overlaid, as a click
// on a month of the strips does; with `reading`, the reading of a palace on
// too: its 三方四正 tinted, the four flights of its stem, and the 自化 and
// 向心 marks of every palace.
void RedrawWithOverlays(benchmark::State &state, bool reading)
{
    BenchPage bench;
    ChartPage &page = bench.page;
    page.SetZoom(int(state.range(0)));
    page.ShowChart(kBirth, true, QStringLiteral("张三"));
    if (reading) {
        page.barReading->chkSelf->setChecked(true);
        page.barReading->chkInward->setChecked(true);
        page.barReading->chkFlights->setChecked(true);
        page.KeloDraw.ChosenPalace = page.KeloDraw.FlightPalace = page.KeloDraw.LifePalace;
    }
    const std::vector<OverlayKind> layers{OverlayKind::Decade, OverlayKind::Year, OverlayKind::Month};
    int n = 0;
    for (auto _ : state) {
        page.ShowOverlays(kBirth + 9000 + (n % 3000), layers);  // a day of 2009-2017
        ++n;
        benchmark::DoNotOptimize(page.KeloDraw.HitCount);
    }
}
void BM_RedrawWithOverlays(benchmark::State &state) { RedrawWithOverlays(state, false); }
BENCHMARK(BM_RedrawWithOverlays)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
void BM_RedrawWithFlights(benchmark::State &state) { RedrawWithOverlays(state, true); }
BENCHMARK(BM_RedrawWithFlights)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PrintPdf(benchmark::State &state)
{
    BenchPage bench;
    ChartPage &page = bench.page;
    const QString pdf = QDir::temp().filePath(QStringLiteral("kelo-chart-bench.pdf"));
    bench.dialogs.onPrintDialog = [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setResolution(600);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    for (auto _ : state)
        page.Printing.actPrintExecute(ChartSubject{kBirth, true, QStringLiteral("张三"), {}});
    QFile::remove(pdf);
}
BENCHMARK(BM_PrintPdf)->Unit(benchmark::kMillisecond);

// A group of 500 members (a birth every 37 hours and 11 minutes, both sexes)
// into one PDF, a page a chart, as "列表中的命盘 → PDF" writes it.
void BM_GroupPdf500(benchmark::State &state)
{
    EnsureApplication();
    std::vector<GroupMember> members;
    for (int i = 0; i < 500; ++i)
        members.push_back({i + 9, ChartSubject{kBirth + i * (37 + 11 / 60.0) / 24,
                                               (i & 1) != 0,
                                               QStringLiteral("成员%1").arg(i + 1),
                                               {}}});
    ScriptedDialogs dialogs;
    TfrmDBStar explanation;
    GroupCharts charts(dialogs, explanation);
    const QString pdf = QDir::temp().filePath(QStringLiteral("kelo-group-bench.pdf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(charts.ToPdf(members, pdf, nullptr));
    state.counters["bytes"] = double(QFileInfo(pdf).size());
    QFile::remove(pdf);
}
BENCHMARK(BM_GroupPdf500)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
#endif
