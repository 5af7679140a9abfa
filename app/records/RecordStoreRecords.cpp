// The records of the open file: the key fields loaded into memory, records
// read through a small cache, queries SQLite answers, and the writes, each
// one durable transaction followed by tableChanged.

#include "RecordStore.h"

#include "BirthFactsTable.h"
#include "EventsTable.h"
#include "Sql.h"
#include "UsersTable.h"

#include <sqlite3.h>

#include <QScopeGuard>

#include <limits>

namespace {

// Every ID up to the largest SQLite keeps has been given: IDs are never
// given twice, so no record can be added.
bool IdsExhausted(sqlite3 *db)
{
    // Takes the larger of the Users sequence value and the largest ID, with either one counting as
    // 0 when absent.
    const qint64 last =
        kvr::Count(db, "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'Users'), 0),"
                       " coalesce((SELECT max(ID) FROM Users), 0))");
    return last == std::numeric_limits<qint64>::max();
}

RecordId insertRow(sqlite3 *db, UsersRecord &r)
{
    sql::Statement s(db, UsersTable::InsertSql());
    UsersTable::BindFields(s, r);
    try {
        s.step();
    } catch (const sql::Error &e) {
        // Only the low byte of the extended result code is compared. The error becomes the "IDs
        // used up" message only when IDs really are exhausted; any other failure is rethrown
        // unchanged.
        if ((e.code() & 0xff) == SQLITE_FULL && IdsExhausted(db))
            throw KeloError(
                QStringLiteral("数据库的记录编号已经用完（最大的编号 %1 已经给出），不能再添加记录。")
                    .arg(std::numeric_limits<qint64>::max()),
                QStringLiteral("the largest ID was given: ") + e.cause());
        throw;
    }
    // Gives the caller's record its new rowid, which callers such as CopySubtree use as the parent
    // of the copied children.
    r.ID = sqlite3_last_insert_rowid(db);
    return r.ID;
}

KeloError RecordGone(RecordId id)
{
    return KeloError(
        QStringLiteral("数据库文件中已没有这条记录（ID %1），可能已被其他程序删除。请重新打开数据库。")
            .arg(id),
        QStringLiteral("no record with ID %1").arg(id));
}

bool HasBirthFactsTable(sqlite3 *db)
{
    // Asks the schema itself, so the answer also covers tables created earlier in a transaction
    // that has not committed yet.
    sql::Statement s(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'BirthFacts'");
    return s.step() && s.int64(0) > 0;
}

}  // namespace

// Inside a write's transaction: the facts of a record stored beside it. The
// table is made, in the same transaction, when a record's facts first differ
// from the defaults, so that a file stays readable by programs made before it
// until a member uses them; the store knows it has the table once that
// commits (birthFactsCommitted).
void RecordStore::storeBirthFacts(const UsersRecord &r)
{
    // The flag stays false until a commit. So inside CopySubtree's single transaction, the schema
    // check keeps a later record from creating the table a second time.
    if (!m_hasBirthFacts && !HasBirthFactsTable(m_db)) {
        // With no table and default facts nothing is written. ReadRecord then leaves Facts as the
        // row reader set them.
        if (r.Facts.IsDefault())
            return;
        sql::Exec(m_db, kvr::CreateBirthFactsSql());
    }
    // The columns of a place abroad and of the unknown hour, likewise, when
    // a record first uses one.
    if (kvr::NeedsAddedColumns(r.Facts))
        kvr::AddBirthFactsColumns(m_db);
    kvr::WriteBirthFacts(m_db, r.ID, r.Facts);
}

// Called only after a commit has succeeded, since a throw skips it. The schema then shows what the
// file holds.
void RecordStore::birthFactsCommitted() { m_hasBirthFacts = HasBirthFactsTable(m_db); }

// ---------------------------------------------------------------------------
// Key fields and reading

void RecordStore::loadKeys()
{
    std::vector<KeyEntry> entries;
    // Reads the key fields of every row. Load replaces the whole set, and the cache is cleared
    // because its copies may no longer match the file.
    sql::Statement s(m_db, "SELECT ID, ParentID, Type, Privacy, Name FROM Users");
    while (s.step()) {
        KeyEntry e;
        e.id = s.int64(0);
        e.parentId = s.int64(1);
        e.type = int(s.int64(2));
        e.privacy = s.int64(3) != 0;
        e.name = s.text(4);
        e.sortKey = NameSortKey(e.name);
        entries.push_back(std::move(e));
    }
    m_keys.Load(std::move(entries));
    m_cache.clear();
    m_hasBirthFacts = HasBirthFactsTable(m_db);
    m_hasEvents = kvr::HasEventsTable(m_db);
}

std::vector<RecordId> RecordStore::IdsById() const
{
    std::vector<RecordId> ids;
    ids.reserve(m_keys.ById().size());
    for (const KeyEntry &e : m_keys.ById())
        ids.push_back(e.id);
    return ids;
}

std::vector<RecordId> RecordStore::IdsByName() const
{
    std::vector<RecordId> ids;
    ids.reserve(m_keys.InListOrder().size());
    for (const RecordKeys &k : m_keys.InListOrder())
        ids.push_back(k.id);
    return ids;
}

UsersRecord RecordStore::ReadRecord(RecordId id) const
{
    requireOpen();
    // A hit returns without a query. written() puts the normalised record here after each write.
    auto it = m_cache.constFind(id);
    if (it != m_cache.constEnd())
        return *it;
    sql::Statement s(m_db, "SELECT " + UsersTable::ColumnList() + " FROM Users WHERE ID = ?");
    s.bind(1, id);
    if (!s.step())
        throw RecordGone(id);
    UsersRecord r = UsersTable::ReadRow(s);
    if (m_hasBirthFacts)
        r.Facts = kvr::ReadBirthFacts(m_db, id);
    // The cache is emptied all at once when it passes 4096 entries, so it never holds more than
    // 4097.
    if (m_cache.size() > 4096)
        m_cache.clear();
    m_cache.insert(id, r);
    return r;
}

std::vector<RecordId> RecordStore::SelectIds(const UsersFilter &filter, bool inListOrder) const
{
    requireOpen();
    QVariantList params;
    // toSql fills params in the order of its placeholders. They are bound from index 1 as 64-bit
    // integers.
    const QString where = filter.toSql(params);
    const QString query =
        QStringLiteral("SELECT ID FROM Users WHERE %1 ORDER BY %2")
            .arg(where, inListOrder ? QString::fromLatin1(ListOrderSql) : QStringLiteral("ID"));
    sql::Statement s(m_db, query.toUtf8());
    for (int i = 0; i < params.size(); ++i)
        s.bind(i + 1, params[i].toLongLong());
    std::vector<RecordId> ids;
    while (s.step())
        ids.push_back(s.int64(0));
    return ids;
}

std::vector<RecordId> RecordStore::IdsWhere(UsersField field, const QVariant &value) const
{
    requireOpen();
    // The column name comes from FieldInfo and is spliced into the SQL; only the value is bound.
    sql::Statement s(m_db, QByteArray("SELECT ID FROM Users WHERE ") + FieldInfo(field).name + " = ?");
    s.bindVariant(1, value);
    std::vector<RecordId> ids;
    while (s.step())
        ids.push_back(s.int64(0));
    return ids;
}

// ---------------------------------------------------------------------------
// Writing

void RecordStore::written(const UsersRecord &r)
{
    // Brings the keys and the cache in line with a record just committed.
    KeyEntry e;
    e.id = r.ID;
    e.parentId = r.ParentID;
    e.type = r.Type;
    e.privacy = r.Privacy;
    e.name = r.Name;
    e.sortKey = NameSortKey(r.Name);
    m_keys.Put(std::move(e));
    m_cache.insert(r.ID, r);
}

RecordId RecordStore::InsertRecord(UsersRecord &record, const QObject *origin)
{
    requireWritable();
    const auto noted = qScopeGuard([this] { noteOwnWrites(); });
    // The write works on a copy. The caller's record is replaced only after the commit, so a
    // failed write leaves it untouched.
    UsersRecord r = record;
    UsersTable::Normalise(r);
    {
        sql::Transaction t(m_db);
        insertRow(m_db, r);
        storeBirthFacts(r);
        t.commit();
    }
    birthFactsCommitted();
    record = r;
    written(r);
    emit tableChanged(origin);
    return r.ID;
}

void RecordStore::UpdateRecord(UsersRecord &record, const QObject *origin)
{
    requireWritable();
    const auto noted = qScopeGuard([this] { noteOwnWrites(); });
    UsersRecord r = record;
    UsersTable::Normalise(r);
    {
        sql::Transaction t(m_db);
        sql::Statement s(m_db, UsersTable::UpdateSql());
        UsersTable::BindFields(s, r);
        // The ID goes into the placeholder after the bound fields, at index UsersFieldCount.
        s.bind(UsersFieldCount, r.ID);
        s.step();
        // A change count other than 1 means no row had this ID.
        if (sqlite3_changes(m_db) != 1)
            throw RecordGone(r.ID);
        storeBirthFacts(r);
        t.commit();
    }
    birthFactsCommitted();
    record = r;
    written(r);
    emit tableChanged(origin);
}

void RecordStore::DeleteRecords(const std::vector<RecordId> &ids, const QObject *origin)
{
    requireWritable();
    const auto noted = qScopeGuard([this] { noteOwnWrites(); });
    {
        sql::Transaction t(m_db);
        sql::Statement s(m_db, "DELETE FROM Users WHERE ID = ?");
        // One statement is reused for every ID, reset after each step. An ID with no row deletes
        // nothing, and its facts and events are removed only when those tables are known to exist.
        for (RecordId id : ids) {
            s.bind(1, id);
            s.step();
            s.reset();
            if (m_hasBirthFacts)
                kvr::DeleteBirthFacts(m_db, id);
            if (m_hasEvents)
                kvr::DeleteEventsOf(m_db, id);
        }
        t.commit();
    }
    // Memory is changed only after the commit has succeeded.
    for (RecordId id : ids) {
        m_keys.Drop(id);
        m_cache.remove(id);
    }
    emit tableChanged(origin);
}

RecordId RecordStore::CopySubtree(RecordId id, RecordId newParentId,
                                  const std::function<bool(RecordId)> &include, const QObject *origin)
{
    requireWritable();
    const auto noted = qScopeGuard([this] { noteOwnWrites(); });
    // Parents before children: each copy's ParentID is the copy of its parent.
    std::vector<std::pair<RecordId, RecordId>> todo{{id, newParentId}};  // old ID, new parent
    std::vector<UsersRecord> made;
    {
        sql::Transaction t(m_db);
        for (size_t i = 0; i < todo.size(); ++i) {
            UsersRecord r = ReadRecord(todo[i].first);
            r.ParentID = todo[i].second;
            UsersTable::Normalise(r);
            // Taken before insertRow overwrites r.ID with the new rowid.
            const RecordId oldId = r.ID;
            const RecordId newId = insertRow(m_db, r);
            storeBirthFacts(r);
            copyEvents(oldId, newId);
            made.push_back(r);
            // m_keys gains the copies only after the commit, so copies are never queued again. A
            // child that include rejects is skipped together with its subtree, and a null include
            // copies every child.
            for (RecordId child : m_keys.ChildrenOf(oldId))
                if (!include || include(child))
                    todo.push_back({child, newId});
        }
        t.commit();
    }
    birthFactsCommitted();
    for (const UsersRecord &r : made)
        written(r);
    emit tableChanged(origin);
    // The first record made is the copy of id itself.
    return made.front().ID;
}

RecordStore::Batch::Batch(RecordStore &store) : m_store(store)
{
    m_store.requireWritable();
    // A batch needs its own transaction. It is refused while one is already open, when autocommit
    // is off.
    if (sqlite3_get_autocommit(m_store.m_db) == 0)
        throw KeloError(QStringLiteral("数据库操作失败。"), QStringLiteral("a batch inside a transaction"));
    // IMMEDIATE takes the write lock at once, not at the first write.
    sql::Exec(m_store.m_db, "BEGIN IMMEDIATE");
}

RecordStore::Batch::~Batch()
{
    // Nothing is done after a successful commit or once the database has been closed.
    if (m_done || !m_store.m_db)
        return;
    sql::Rollback(m_store.m_db);
    m_store.noteOwnWrites();
    // The writes of the batch are gone from the file: so from memory.
    try {
        // Errors are swallowed because a destructor must not throw. The keys are rebuilt from the
        // file as it was before the batch.
        m_store.loadKeys();
    } catch (const std::exception &) {
    }
    emit m_store.tableChanged(nullptr);
}

void RecordStore::Batch::commit()
{
    // noteOwnWrites runs even if COMMIT throws. In that case m_done stays false, so the destructor
    // rolls the batch back.
    const auto noted = qScopeGuard([this] { m_store.noteOwnWrites(); });
    sql::Exec(m_store.m_db, "COMMIT");
    m_done = true;
}
