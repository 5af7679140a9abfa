/*
 * Decides whether a records file's schema holds only objects the program makes, and brings an
 * older file to the present form before writing. CheckSchema walks the sqlite_master rows and
 * matches each against KnownObjects by type, name and CREATE text with white space folded; it also
 * demands a Users table. SchemaRowsOf reads the same rows from an open connection for that check.
 * ConvertForWriting leaves the write-ahead log for the rollback journal, then replaces a legacy
 * ByName index with the present one.
 */
#include "KvrSchema.h"

#include "BirthFactsTable.h"
#include "EventsTable.h"
#include "NameOrder.h"
#include "Sql.h"
#include "StoreError.h"
#include "UsersTable.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace kvr {

namespace {

// SQL text compared as SQLite keeps it, runs of white space taken as one.
QString Normalised(const QString &sql)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Only white space is folded, not letter case: "CREATE  TABLE\n x" becomes "CREATE TABLE x",
    // while "create table x" still differs.
    return QString(sql).replace(space, QStringLiteral(" ")).trimmed();
}

struct KnownObject {
    const char *type;
    QString name;
    QList<QByteArray> forms;  // accepted CREATE statements; none: SQLite makes it without one
};

QList<KnownObject> KnownObjects()
{
    // The list is rebuilt on every call. BirthFacts brings its own list of accepted forms, and
    // ByName accepts both the present and the legacy statement.
    return {
        {"table", QStringLiteral("Users"), {UsersTable::CreateSql()}},
        {"table", QStringLiteral("ExtensionData"), {CreateExtensionSql()}},
        {"table", QStringLiteral("BirthFacts"), BirthFactsForms()},
        {"index", QStringLiteral("ByName"), {UsersTable::CreateByNameSql(), LegacyByNameSql()}},
        {"table", QStringLiteral("Events"), {CreateEventsSql()}},
        {"index", QStringLiteral("EventsByMember"), {CreateEventsIndexSql()}},
        // SQLite's own: the last IDs given, and the statistics of ANALYZE
        // (the sampled ones kept by builds of SQLite that gather them).
        {"table", QStringLiteral("sqlite_sequence"), {"CREATE TABLE sqlite_sequence(name,seq)"}},
        {"table", QStringLiteral("sqlite_stat1"), {"CREATE TABLE sqlite_stat1(tbl,idx,stat)"}},
        {"table", QStringLiteral("sqlite_stat3"), {"CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)"}},
        {"table", QStringLiteral("sqlite_stat4"), {"CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"}},
    };
}

bool IsKnown(const QString &type, const QString &name, const QString &sql, bool sqlIsNull)
{
    for (const KnownObject &known : KnownObjects()) {
        // A row counts as known only when its type and name match an entry and its SQL is not
        // null. The loop goes on to later entries after a mismatch.
        if (type != QLatin1String(known.type) || name != known.name || sqlIsNull)
            continue;
        for (const QByteArray &form : known.forms)
            if (Normalised(sql) == Normalised(QString::fromUtf8(form)))
                return true;
    }
    return false;
}

}  // namespace

QByteArray CreateExtensionSql()
{
    return "CREATE TABLE ExtensionData ("
           " Slot INTEGER PRIMARY KEY CHECK (Slot = 1),"
           " Data BLOB NOT NULL CHECK (length(Data) <= 2048))";
}

QByteArray LegacyByNameSql()
{
    return QByteArray("CREATE INDEX ByName ON Users (Name COLLATE ") + NameCollation + ", Type)";
}

void CheckSchema(const std::vector<SchemaRow> &rows)
{
    bool users = false;
    for (const SchemaRow &row : rows) {
        if (!IsKnown(row.type, row.name, row.sql, row.sqlIsNull))
            throw StoreFailure(
                StoreError::Kind::NotKelo,
                QStringLiteral("the file holds a %1 %2 the program does not make").arg(row.type, row.name));
        // Users is checked on its own because a file holding only SQLite's tables would pass the
        // loop above.
        users = users || row.name == QLatin1String("Users");
    }
    if (!users)
        throw StoreFailure(StoreError::Kind::NotKelo, QStringLiteral("the file holds no table Users"));
}

std::vector<SchemaRow> SchemaRowsOf(sqlite3 *db)
{
    std::vector<SchemaRow> rows;
    sql::Statement s(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
    while (s.step())
        rows.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.isNull(3)});
    return rows;
}

void ConvertForWriting(sqlite3 *db)
{
    QString journal;
    {
        sql::Statement mode(db, "PRAGMA journal_mode");
        if (mode.step())
            journal = mode.text(0);
    }
    // Setting journal_mode returns the mode now in force. Any answer other than delete means
    // SQLite kept the log, so the file alone would not hold every saved record.
    if (journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
        QString now;
        {
            sql::Statement toDelete(db, "PRAGMA journal_mode = DELETE");
            if (toDelete.step())
                now = toDelete.text(0);
        }
        if (now.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw KeloError(QStringLiteral("数据库转换失败。"),
                            QStringLiteral("the write-ahead log was not given up"));
    }
    QString byName;
    {
        sql::Statement index(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'ByName'");
        if (index.step())
            byName = index.text(0);
    }
    // When ByName is missing, byName stays empty, which never equals the legacy form, so nothing
    // is dropped.
    if (Normalised(byName) == Normalised(QString::fromUtf8(LegacyByNameSql()))) {
        // The drop and the re-create are committed together, so the new index replaces the legacy
        // one in a single commit.
        sql::Transaction t(db);
        sql::Exec(db, "DROP INDEX ByName");
        sql::Exec(db, UsersTable::CreateByNameSql());
        t.commit();
    }
}

}  // namespace kvr
