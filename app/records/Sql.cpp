#include "Sql.h"

#include <sqlite3.h>

namespace sql {

QString LastError(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

void Fail(sqlite3 *db) { throw KeloError(LastError(db)); }

void Exec(sqlite3 *db, const char *text)
{
    char *err = nullptr;
    if (sqlite3_exec(db, text, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = err ? QString::fromUtf8(err) : LastError(db);
        sqlite3_free(err);
        throw KeloError(message);
    }
}

Statement::Statement(sqlite3 *db, const char *text) : m_db(db)
{
    if (sqlite3_prepare_v2(db, text, -1, &m_statement, nullptr) != SQLITE_OK)
        Fail(db);
}

Statement::~Statement() { sqlite3_finalize(m_statement); }

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(m_db);
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void Statement::bind(int i, qint64 v) { sqlite3_bind_int64(m_statement, i, v); }
void Statement::bind(int i, double v) { sqlite3_bind_double(m_statement, i, v); }

void Statement::bind(int i, const QByteArray &utf8)
{
    sqlite3_bind_text(m_statement, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindBlob(int i, const QByteArray &bytes)
{
    sqlite3_bind_blob(m_statement, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

void Statement::bindVariant(int i, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: bind(i, qint64(v.toBool())); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: bind(i, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: bind(i, v.toDouble()); break;
    default: bind(i, v.toString().toUtf8()); break;
    }
}

qint64 Statement::int64(int column) const { return sqlite3_column_int64(m_statement, column); }
double Statement::real(int column) const { return sqlite3_column_double(m_statement, column); }

QString Statement::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_statement, column)) : QString();
}

QByteArray Statement::blob(int column) const
{
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return p ? QByteArray(p, sqlite3_column_bytes(m_statement, column)) : QByteArray();
}

Transaction::Transaction(sqlite3 *db) : m_db(db) { Exec(db, "BEGIN IMMEDIATE"); }

Transaction::~Transaction()
{
    if (!m_done)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    Exec(m_db, "COMMIT");
    m_done = true;
}

}  // namespace sql
