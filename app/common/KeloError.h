#pragma once
// The one error type of the program: an operation that cannot go on throws a
// KeloError carrying its message, the cause in words the user or a
// maintainer can act on (a record check's message, SQLite's reason). See
// ErrorPath.h for where it ends.

#include <QByteArray>
#include <QString>
#include <exception>

class KeloError : public std::exception {
public:
    explicit KeloError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    // A message for the user and, apart from it, the cause for the log (a
    // library's own words, say, which the Chinese interface does not show).
    KeloError(QString message, QString cause)
        : m_message(std::move(message)), m_cause(std::move(cause)), m_utf8(m_message.toUtf8())
    {
    }

    // The text shown in the error box.
    const QString &message() const noexcept { return m_message; }
    // What the log records: the cause when one was given, else the message.
    QString cause() const
    {
        return m_cause.isEmpty() ? m_message : m_message + QStringLiteral(" (") + m_cause + u')';
    }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_cause;
    QByteArray m_utf8;
};
