#pragma once
// The one error path of the program. An operation that cannot go on throws
// KeloError carrying its cause. A command runs under RunGuarded, which ends
// it at once, shows the message in the application's error box and writes a
// log line; the program goes on. Operations whose failure is an answer the
// caller acts on (opening or creating a database, a protection change)
// return false instead, log the cause themselves and hand it to the caller.
// The texts the user sees stay the system's own ("数据库打开失败。"); the
// log says why.

#include "Dialogs.h"
#include "KeloError.h"

#include <QLoggingCategory>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcRecords)  // kelo.records: the records files
Q_DECLARE_LOGGING_CATEGORY(lcChart)    // kelo.chart: printing and export
Q_DECLARE_LOGGING_CATEGORY(lcCommand)  // kelo.command: commands ended by an error

// The text of the error box: a full stop is appended when the last character
// sorts after "." (so a Chinese message gets an ASCII full stop).
QString ErrorBoxText(const QString &message);

// What the user is shown of an exception: its message.
inline QString MessageOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// What the log records of an exception: KeloError's message with its cause,
// or what() of any other.
inline QString CauseOf(const std::exception &e)
{
    if (const auto *k = dynamic_cast<const KeloError *>(&e))
        return k->cause();
    return QString::fromUtf8(e.what());
}

// Logs "<what> failed: <cause>" under category, hands the cause to the
// caller through *cause when asked, and returns false, so that a failing
// operation ends with `return Fail(...)`.
using LogCategory = const QLoggingCategory &(*)();
bool Fail(LogCategory category, const QString &what, const QString &cause, QString *out);

// Runs work; a KeloError (or any other exception) that escapes it is logged
// and shown in the error box. Returns false when the work was stopped.
template <typename Work>
bool RunGuarded(Dialogs &dialogs, Work &&work)
{
    QString message, cause;
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        message = MessageOf(e);
        cause = CauseOf(e);
    }
    qCWarning(lcCommand).noquote() << "command stopped:" << cause;
    dialogs.error(ErrorBoxText(message));
    return false;
}
