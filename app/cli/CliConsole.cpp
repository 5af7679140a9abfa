#include "CliConsole.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

void writeAll(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The terminal's settings while echo is off, so that an interrupt does not
// leave the user's terminal silent.
termios g_savedTerminal{};
volatile std::sig_atomic_t g_echoOff = 0;

extern "C" void restoreEchoAndStop(int signal)
{
    if (g_echoOff)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void TerminalConsole::out(const QString &text) { writeAll(stdout, text); }

void TerminalConsole::err(const QString &text) { writeAll(stderr, text); }

std::optional<QString> TerminalConsole::environment(const char *name) const
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

std::optional<QString> TerminalConsole::askHidden(const QString &prompt)
{
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    writeAll(stderr, prompt);

    if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
        return std::nullopt;
    termios silent = g_savedTerminal;
    silent.c_lflag &= ~tcflag_t(ECHO);
    silent.c_lflag |= ECHONL;
    auto previousInt = std::signal(SIGINT, restoreEchoAndStop);
    auto previousTerm = std::signal(SIGTERM, restoreEchoAndStop);
    g_echoOff = 1;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);

    std::string line;
    bool ended = false;
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF) {
            ended = line.empty();
            break;
        }
        if (c == '\n')
            break;
        line += char(c);
    }

    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    g_echoOff = 0;
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    if (ended) {
        writeAll(stderr, QStringLiteral("\n"));
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}
