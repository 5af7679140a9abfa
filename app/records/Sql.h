#pragma once
// SQLite through SQLCipher, as the store uses it: a statement that finalises
// itself, a transaction rolled back unless committed, and errors raised as
// KeloError carrying SQLite's own reason.

#include "KeloError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

// SQLite's reason for the last failure on db.
QString LastError(sqlite3 *db);
[[noreturn]] void Fail(sqlite3 *db);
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
    // A Boolean or integer as an integer, a double as a real, anything else
    // as text.
    void bindVariant(int i, const QVariant &v);

    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3 *db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    sqlite3 *m_db;
    bool m_done = false;
};

}  // namespace sql
