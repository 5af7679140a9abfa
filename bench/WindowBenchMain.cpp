// The main of the benchmarks that drive the program's windows: offscreen
// unless a platform is named, with the test folders (never the user's own
// settings or sample), and the program's application object.

#include "KeloApplication.h"

#include <QStandardPaths>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    KeloApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
