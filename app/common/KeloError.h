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

    // The text shown in the error box.
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
