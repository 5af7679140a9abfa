#pragma once
// SQLite through SQLCipher, as the store uses it: a statement that finalises
// itself, a transaction rolled back unless committed, and errors raised as
// KeloError with a Chinese message for the user and SQLite's own reason for
// the log.

#include "KeloError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

// A failure SQLite reported, with its result code and the system's errno
// behind it (0 when there is none).
class Error : public KeloError {
public:
    Error(int code, int systemErrno, QString message, QString cause)
        : KeloError(std::move(message), std::move(cause)), m_code(code), m_errno(systemErrno)
    {
    }
    int code() const { return m_code; }
    int systemErrno() const { return m_errno; }

private:
    int m_code;
    int m_errno;
};

// SQLite's reason for the last failure on db, for the log.
QString LastError(sqlite3 *db);
// The user's message for an SQLite result code (primary or extended).
QString MessageFor(int code);
// Throws KeloError: the user's message for db's last result, SQLite's reason
// as the cause.
[[noreturn]] void Fail(sqlite3 *db);
// A check made before every commit on db, and before every rollback asked
// for through Rollback. When it throws KeloError, SQLite rolls the
// transaction back and the statement that would have committed throws that
// error instead of SQLite's own; before a rollback its error is dropped. An
// empty check removes it (do so before db is closed).
void CheckBeforeCommit(sqlite3 *db, std::function<void()> check);
// ROLLBACK, after the check of CheckBeforeCommit; failures are ignored (there
// may be no transaction left to roll back).
void Rollback(sqlite3 *db);
// Runs one or more statements that return no rows.
void Exec(sqlite3 *db, const char *text);
inline void Exec(sqlite3 *db, const QByteArray &text) { Exec(db, text.constData()); }

class Statement {
public:
    Statement(sqlite3 *db, const char *text);
    Statement(sqlite3 *db, const QByteArray &text) : Statement(db, text.constData()) {}
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // True while there is a row; KeloError on an error.
    bool step();
    // Ready to run again with new values.
    void reset();

    void bind(int i, qint64 v);
    void bind(int i, double v);
    void bind(int i, const QByteArray &utf8);
    void bindBlob(int i, const QByteArray &bytes);
    void bindNull(int i);
    // A Boolean or integer as an integer, a double as a real, anything else
    // as text.
    void bindVariant(int i, const QVariant &v);

    // SQLite's storage class of a column's value (SQLITE_INTEGER ...
    // SQLITE_NULL), and the column's name; the count of columns.
    int type(int column) const;
    QByteArray name(int column) const;
    int columns() const;

    qint64 int64(int column) const;
    double real(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back unless committed. Inside a
// transaction already open on the connection it is part of that one: the
// outer transaction commits or rolls back the whole.
class Transaction {
public:
    explicit Transaction(sqlite3 *db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    sqlite3 *m_db;
    bool m_nested = false;
    bool m_done = false;
};

}  // namespace sql
