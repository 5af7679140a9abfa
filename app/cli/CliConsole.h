#pragma once
// What kelo-cli reads and writes besides its files: standard output and
// error (UTF-8), the environment, and passwords typed on the terminal. The
// program uses the real ones (TerminalConsole); a caller may hand in its own.

#include <QString>
#include <optional>

class CliConsole {
public:
    virtual ~CliConsole() = default;

    virtual void out(const QString &text) = 0;
    virtual void err(const QString &text) = 0;
    // The value of an environment variable; empty when it is not set (a
    // variable set to the empty text is an empty password, not none).
    virtual std::optional<QString> environment(const char *name) const = 0;
    // A line typed without echo after prompt; empty when there is no terminal
    // to ask or the user ended the input.
    virtual std::optional<QString> askHidden(const QString &prompt) = 0;
};

// Standard output and error, the process environment, and the terminal on
// standard input (asked only when standard input is a terminal).
class TerminalConsole : public CliConsole {
public:
    void out(const QString &text) override;
    void err(const QString &text) override;
    std::optional<QString> environment(const char *name) const override;
    std::optional<QString> askHidden(const QString &prompt) override;
};
