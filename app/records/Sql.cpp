/*
 * Wraps SQLite for the store: self-finalising statements, transactions, and exceptions built from
 * result codes. A check registered per connection runs in SQLite's commit hook. If it throws, the
 * hook vetoes the commit and parks the exception in a mutex-guarded map, and Fail or Exec then
 * rethrow it in place of SQLite's own error. Transaction commits and rolls back through Exec and
 * Rollback, so it passes through the same check.
 */
#include "Sql.h"

#include <sqlite3.h>

#include <exception>
#include <map>
#include <mutex>
#include <utility>

namespace sql {

namespace {

struct CommitCheck {
    std::function<void()> check;
    std::exception_ptr refusal;  // the check's error, until a statement throws it
};

std::mutex g_checksMutex;
std::map<sqlite3 *, CommitCheck> g_checks;

int BeforeCommit(void *db)
{
    // Copied out and run with the mutex released: std::mutex is not recursive, so a check that
    // calls Rollback would otherwise deadlock.
    std::function<void()> check;
    {
        std::lock_guard<std::mutex> hold(g_checksMutex);
        const auto found = g_checks.find(static_cast<sqlite3 *>(db));
        if (found == g_checks.end())
            return 0;
        check = found->second.check;
    }
    try {
        check();
        return 0;
    } catch (...) {
        std::lock_guard<std::mutex> hold(g_checksMutex);
        // The exception is parked for TakeRefusal rather than let through SQLite's C code, so the
        // SQL call that asked for the commit can rethrow it.
        g_checks[static_cast<sqlite3 *>(db)].refusal = std::current_exception();
        return 1;  // SQLite rolls the transaction back
    }
}

// The error of a commit the check refused, taken once.
std::exception_ptr TakeRefusal(sqlite3 *db)
{
    std::lock_guard<std::mutex> hold(g_checksMutex);
    const auto found = g_checks.find(db);
    if (found == g_checks.end())
        return nullptr;
    // Cleared as it is taken, so a later unrelated failure on the same connection reports SQLite's
    // own error.
    return std::exchange(found->second.refusal, nullptr);
}

}  // namespace

void CheckBeforeCommit(sqlite3 *db, std::function<void()> check)
{
    // Registering replaces any earlier check and its pending refusal; an empty check also
    // uninstalls the hook.
    const bool checked = bool(check);
    {
        std::lock_guard<std::mutex> hold(g_checksMutex);
        if (checked)
            g_checks[db] = CommitCheck{std::move(check), nullptr};
        else
            g_checks.erase(db);
    }
    sqlite3_commit_hook(db, checked ? BeforeCommit : nullptr, checked ? db : nullptr);
}

QString LastError(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

QString MessageFor(int code)
{
    // Extended codes reduce to primary ones: SQLITE_IOERR_WRITE, 10 | 3<<8 = 778, masks to 10,
    // SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_FULL: return QStringLiteral("磁盘已满，数据没有写入。");
    case SQLITE_READONLY: return QStringLiteral("数据库是只读的，不能修改。");
    case SQLITE_IOERR: return QStringLiteral("读写数据库文件时出错，数据没有写入。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("数据库文件已损坏。");
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开数据库文件。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("数据库正被其他程序使用，请稍后再试。");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("没有权限访问数据库文件。");
    case SQLITE_NOMEM: return QStringLiteral("内存不足。");
    default: return QStringLiteral("数据库操作失败。");
    }
}

void Rollback(sqlite3 *db)
{
    std::function<void()> check;
    {
        std::lock_guard<std::mutex> hold(g_checksMutex);
        const auto found = g_checks.find(db);
        if (found != g_checks.end())
            check = found->second.check;
    }
    // The check runs only while a transaction is open, and its errors are dropped because the
    // rollback goes ahead regardless.
    if (check && sqlite3_get_autocommit(db) == 0) {
        try {
            check();
        } catch (...) {
        }
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Fail(sqlite3 *db)
{
    // A parked refusal comes first; after a vetoed commit, SQLite's own code only tells that the
    // commit hook stopped it.
    if (db)
        if (const std::exception_ptr refusal = TakeRefusal(db))
            std::rethrow_exception(refusal);
    // A null handle counts as SQLITE_NOMEM with errno 0.
    const int code = db ? sqlite3_errcode(db) : SQLITE_NOMEM;
    throw Error(code, db ? sqlite3_system_errno(db) : 0, MessageFor(code), LastError(db));
}

void Exec(sqlite3 *db, const char *text)
{
    char *err = nullptr;
    if (sqlite3_exec(db, text, nullptr, nullptr, &err) != SQLITE_OK) {
        if (const std::exception_ptr refusal = TakeRefusal(db)) {
            sqlite3_free(err);
            std::rethrow_exception(refusal);
        }
        const QString cause = err ? QString::fromUtf8(err) : LastError(db);
        sqlite3_free(err);
        int code = sqlite3_errcode(db);
        // A statement run inside SQL (sqlcipher_export, say) passes its
        // failure on as a generic error with the failure's own text.
        if ((code & 0xff) == SQLITE_ERROR && err) {
            // For example, an export that hits a full disk reports SQLITE_ERROR with exactly
            // sqlite3_errstr(SQLITE_FULL) as its text, so code becomes SQLITE_FULL and the user
            // gets the disk-full message.
            for (const int inner :
                 {SQLITE_FULL, SQLITE_IOERR, SQLITE_READONLY, SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_CANTOPEN})
                if (cause == QString::fromUtf8(sqlite3_errstr(inner)))
                    code = inner;
        }
        throw Error(code, sqlite3_system_errno(db), MessageFor(code), cause);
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
    // Any result but SQLITE_ROW or SQLITE_DONE throws through Fail.
    Fail(m_db);
}

void Statement::reset()
{
    sqlite3_reset(m_statement);
    // Clearing the bindings too makes an unbound parameter run as NULL instead of keeping its last
    // value.
    sqlite3_clear_bindings(m_statement);
}

void Statement::bind(int i, qint64 v) { sqlite3_bind_int64(m_statement, i, v); }
void Statement::bind(int i, double v) { sqlite3_bind_double(m_statement, i, v); }

void Statement::bindNull(int i) { sqlite3_bind_null(m_statement, i); }

void Statement::bind(int i, const QByteArray &utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the array may go as soon as this returns.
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
    // Anything else, an invalid QVariant included, is bound as its toString() text.
    default: bind(i, v.toString().toUtf8()); break;
    }
}

int Statement::type(int column) const { return sqlite3_column_type(m_statement, column); }
QByteArray Statement::name(int column) const { return sqlite3_column_name(m_statement, column); }
int Statement::columns() const { return sqlite3_column_count(m_statement); }

qint64 Statement::int64(int column) const { return sqlite3_column_int64(m_statement, column); }
double Statement::real(int column) const { return sqlite3_column_double(m_statement, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

QString Statement::text(int column) const
{
    // A NULL column yields a null QString; the byte count is read after the text call so that it
    // matches the UTF-8 form.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_statement, column)) : QString();
}

QByteArray Statement::blob(int column) const
{
    const auto *p = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    return p ? QByteArray(p, sqlite3_column_bytes(m_statement, column)) : QByteArray();
}

// When a transaction is already open (autocommit off), this one joins it and never begins, commits
// or rolls back itself. IMMEDIATE takes the write lock at BEGIN, so a busy database fails here
// rather than at the first write.
Transaction::Transaction(sqlite3 *db) : m_db(db), m_nested(sqlite3_get_autocommit(db) == 0)
{
    if (!m_nested)
        Exec(db, "BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // Reached when commit was never called or threw, so the work is undone.
    if (!m_done && !m_nested)
        Rollback(m_db);
}

void Transaction::commit()
{
    if (!m_nested)
        Exec(m_db, "COMMIT");
    m_done = true;
}

}  // namespace sql
