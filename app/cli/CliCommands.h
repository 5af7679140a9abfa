#pragma once
// Inside kelo-cli: the parsed command line, how a command that cannot go on
// ends (CommandError), opening a records file with the password from the
// environment or the terminal, and the commands themselves.

#include "CliConsole.h"
#include "KeloCli.h"
#include "KeloError.h"
#include "RecordStore.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A command that cannot go on: its exit status and its message for standard
// error, with the usage text after it for bad usage.
class CommandError : public KeloError {
public:
    CommandError(ExitStatus status, QString message, QString cause = {}, bool withUsage = false)
        : KeloError(std::move(message), std::move(cause)), m_status(status), m_withUsage(withUsage)
    {
    }
    ExitStatus status() const { return m_status; }
    bool withUsage() const { return m_withUsage; }

private:
    ExitStatus m_status;
    bool m_withUsage;
};

[[noreturn]] inline void BadUsage(const QString &message)
{
    throw CommandError(ExitStatus::Refused, message, {}, true);
}
// The store's message for a file that does not open or cannot be written.
[[noreturn]] inline void StoreFailed(const StoreError &error)
{
    throw CommandError(ExitStatus::Failed, error.message(), error.cause);
}

struct CommandLine {
    QString command;
    QStringList operands;  // FILE first
    QHash<QString, QString> values;
    QSet<QString> flags;

    QString file() const { return operands.value(0); }
    bool has(const QString &flag) const { return flags.contains(flag); }
    std::optional<QString> value(const QString &option) const
    {
        const auto it = values.constFind(option);
        return it == values.constEnd() ? std::nullopt : std::optional(*it);
    }
};

// Runs attempt (opening the file, or replacing it) until it succeeds, fails
// for another reason than another Kelo program holding the file, or the
// seconds of --wait are over; the error of the last attempt, or none.
StoreError RetryWhileInUse(const CommandLine &line, const std::function<bool(StoreError &)> &attempt);

// Opens the file of line with the password of KELO_PASSWORD, or asked on the
// terminal when the file is enciphered, waiting for the lock as --wait
// says. For writing, a file that can only be read fails as well.
void OpenRecords(RecordStore &store, const CommandLine &line, RecordStore::OpenMode mode,
                 CliConsole &console);

ExitStatus RunNew(const CommandLine &line, CliConsole &console);
ExitStatus RunCheck(const CommandLine &line, CliConsole &console);
ExitStatus RunAdd(const CommandLine &line, CliConsole &console);
ExitStatus RunList(const CommandLine &line, CliConsole &console);
ExitStatus RunExport(const CommandLine &line, CliConsole &console);
ExitStatus RunImport(const CommandLine &line, CliConsole &console);
ExitStatus RunProtect(const CommandLine &line, CliConsole &console);
ExitStatus RunUnprotect(const CommandLine &line, CliConsole &console);
ExitStatus RunEvent(const CommandLine &line, CliConsole &console);
ExitStatus RunEvents(const CommandLine &line, CliConsole &console);
// The search across cases (CliSearch.cpp).
ExitStatus RunFind(const CommandLine &line, CliConsole &console);
ExitStatus RunStats(const CommandLine &line, CliConsole &console);
ExitStatus RunCharts(const CommandLine &line, CliConsole &console);
