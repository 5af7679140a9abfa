// kelo-cli: the records database on the command line (KeloCli.h).

#include "KeloCli.h"

#include <QLoggingCategory>

int main(int argc, char **argv)
{
    // Standard error carries the user's messages only; the causes that the
    // program logs are shown when QT_LOGGING_RULES asks for them
    // ("kelo.*=true").
    QLoggingCategory::setFilterRules(QStringLiteral("kelo.*=false"));
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    TerminalConsole console;
    return RunKeloCli(arguments, console);
}
