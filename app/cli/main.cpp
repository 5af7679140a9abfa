// kelo-cli: the records database on the command line (KeloCli.h).

#include "KeloCli.h"

#include <QApplication>
#include <QLoggingCategory>

#include <memory>

int main(int argc, char **argv)
{
    // Standard error carries the user's messages only; the causes that the
    // program logs are shown when QT_LOGGING_RULES asks for them
    // ("kelo.*=true"). Qt's own warnings (a runtime folder missing under the
    // offscreen drawing of charts) are not the user's business either.
    QLoggingCategory::setFilterRules(
        QStringLiteral("kelo.*=false\ndefault.warning=false\nqt.*.warning=false"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    // charts draws the charts as the program does: it needs Qt's drawing,
    // without a screen when there is none.
    std::unique_ptr<QApplication> drawing;
    if (arguments.contains(QStringLiteral("charts"))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        drawing = std::make_unique<QApplication>(argc, argv);
    }
    TerminalConsole console;
    return RunKeloCli(arguments, console);
}
