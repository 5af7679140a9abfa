#include "RecordStore.h"

#include "ErrorPath.h"
#include "KvrFile.h"
#include "Sql.h"
#include "UsersTable.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

const char PlainHeader[16] = "SQLite format 3";  // with its NUL: 16 bytes

const char *const CreateExtensionSql = "CREATE TABLE ExtensionData ("
                                       " Slot INTEGER PRIMARY KEY CHECK (Slot = 1),"
                                       " Data BLOB NOT NULL CHECK (length(Data) <= 2048))";

RecordId insertRow(sqlite3 *db, UsersRecord &r)
{
    sql::Statement s(db, UsersTable::InsertSql());
    UsersTable::BindFields(s, r);
    s.step();
    r.ID = sqlite3_last_insert_rowid(db);
    return r.ID;
}

const QString NotARecordsDatabase = QStringLiteral("not a Kelo records database");

}  // namespace

RecordStore::RecordStore(QObject *parent) : QObject(parent) {}

RecordStore::~RecordStore() { CloseDatabase(); }

QByteArray RecordStore::MakeDBFileTag()
{
    QByteArray tag(DBFileTagSize, '\0');
    const QByteArray signature("TavrinDoc");
    const QByteArray version("1.00");
    const QByteArray extension = QByteArray("kvr").left(64);
    memcpy(tag.data(), signature.constData(), signature.size());
    memcpy(tag.data() + 11, version.constData(), version.size());
    memcpy(tag.data() + 16, extension.constData(), extension.size());
    return tag;
}

// ---------------------------------------------------------------------------
// Making and opening a file

bool RecordStore::NewDatabase(const QString &fileName, QString *cause)
{
    const QString what = QStringLiteral("creating %1").arg(fileName);
    if (fileName.isEmpty())
        return Fail(lcRecords, what, QStringLiteral("no file name"), cause);
    const QString temp = fileName + QLatin1String(".new");
    QFile::remove(temp);
    kvr::RemoveSideFiles(temp);
    try {
        sqlite3 *db = kvr::OpenConnection(temp, true, nullptr);
        try {
            sql::Exec(db, "PRAGMA page_size = 4096");
            sql::Exec(db, "PRAGMA journal_mode = WAL");
            sql::Exec(db, "PRAGMA synchronous = FULL");
            sql::Transaction t(db);
            sql::Exec(db, CreateExtensionSql);
            {
                sql::Statement s(db, "INSERT INTO ExtensionData (Slot, Data) VALUES (1, ?)");
                s.bindBlob(1, MakeDBFileTag());
                s.step();
            }
            sql::Exec(db, UsersTable::CreateSql());
            sql::Exec(db, UsersTable::CreateByNameSql());
            struct Default {
                const char *name;
                int parent;
                int type;
            };
            static const Default defaults[] = {
                {"显示全部", -1, TypeRoot}, {"亲戚", 1, TypeGroup}, {"朋友", 1, TypeGroup},
                {"同学", 1, TypeGroup},     {"员工", 1, TypeGroup}, {"客户", 1, TypeGroup},
                {"名人", 1, TypeGroup},     {"其它", 1, TypeGroup},
            };
            for (const Default &def : defaults) {
                UsersRecord r = FreshUsersRecord();
                r.Name = QString::fromUtf8(def.name);
                r.ParentID = def.parent;
                r.Type = def.type;
                insertRow(db, r);
            }
            t.commit();
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        if (sqlite3_close(db) != SQLITE_OK)
            throw KeloError(sql::LastError(db));
        if (!kvr::SyncFile(temp))
            throw KeloError(QStringLiteral("cannot sync %1: %2").arg(temp, qt_error_string(errno)));
        kvr::RemoveSideFiles(fileName);
        kvr::ReplaceFile(temp, fileName);
    } catch (const std::exception &e) {
        QFile::remove(temp);
        kvr::RemoveSideFiles(temp);
        return Fail(lcRecords, what, CauseOf(e), cause);
    }
    return true;
}

bool RecordStore::IsFileEnciphered(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) != QByteArray(PlainHeader, 16);
}

void RecordStore::closeConnection()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void RecordStore::openPlain()
{
    closeConnection();
    m_db = kvr::OpenConnection(m_fileName, false, nullptr);
    if (!kvr::Readable(m_db)) {
        const QString reason = sql::LastError(m_db);
        closeConnection();
        throw KeloError(reason);
    }
    m_enciphered = false;
}

bool RecordStore::openWithKey(const QString &password)
{
    closeConnection();
    const QByteArray key = kvr::KeyMaterial(password);
    try {
        m_db = kvr::OpenConnection(m_fileName, false, &key);
    } catch (const KeloError &) {
        return false;  // counted as a wrong password: the user may try again
    }
    if (!kvr::Readable(m_db)) {
        closeConnection();
        return false;
    }
    m_enciphered = true;
    m_password = password;
    return true;
}

bool RecordStore::OpenDatabase(const QString &fileName, const QString &password, QString *cause)
{
    PasswordPrompt once;
    bool asked = false;
    once.ask = [&](QString &p) {
        if (asked)
            return false;
        asked = true;
        p = password;
        return true;
    };
    return OpenDatabase(fileName, once, cause);
}

bool RecordStore::OpenDatabase(const QString &fileName, const PasswordPrompt &prompt, QString *cause)
{
    CloseDatabase();
    const QString what = QStringLiteral("opening %1").arg(fileName);
    if (fileName.isEmpty())
        return Fail(lcRecords, what, QStringLiteral("no file name"), cause);
    const QFileInfo info(fileName);
    if (!info.isFile())
        return Fail(lcRecords, what, QStringLiteral("no such file"), cause);
    if (info.size() == 0)
        return Fail(lcRecords, what, QStringLiteral("the file is empty"), cause);
    m_fileName = info.absoluteFilePath();
    try {
        if (!IsFileEnciphered(fileName)) {
            openPlain();
        } else {
            // An enciphered file is whole pages; anything else is no records
            // database and is not worth a password prompt.
            if (info.size() % 512 != 0)
                throw KeloError(NotARecordsDatabase + QStringLiteral(" (neither plain nor whole pages)"));
            const QString wrongPassword = QStringLiteral("wrong password, or not a Kelo records database");
            QString entry;
            bool granted = false;
            for (int attempt = 0; attempt < 3 && !granted; ++attempt) {
                if (!prompt.ask)
                    throw KeloError(QStringLiteral("the file is enciphered and no password was given"));
                if (!prompt.ask(entry))
                    throw KeloError(attempt == 0 ? QStringLiteral("the password prompt was cancelled")
                                                 : wrongPassword);
                granted = openWithKey(entry);
                if (!granted && prompt.wrong)
                    prompt.wrong();
            }
            if (!granted)
                throw KeloError(wrongPassword);
        }
        openChecked();
    } catch (const std::exception &e) {
        CloseDatabase();
        return Fail(lcRecords, what, CauseOf(e), cause);
    }
    return true;
}

// The connection is open and readable: checks that it is a records database,
// whole, and loads the key fields.
void RecordStore::openChecked()
{
    kvr::SetConnectionPragmas(m_db);
    // Only a file with the table Users in its known shape is a records
    // database; the whole file is checked so that damage shows now and not
    // in the middle of the work.
    {
        sql::Statement s(m_db, "PRAGMA table_info(Users)");
        int n = 0;
        while (s.step()) {
            if (n >= UsersFieldCount || s.text(1) != QLatin1String(FieldInfo(UsersField(n)).name))
                throw KeloError(NotARecordsDatabase
                                + QStringLiteral(" (table Users differs at field %1)").arg(n + 1));
            ++n;
        }
        if (n != UsersFieldCount)
            throw KeloError(NotARecordsDatabase + QStringLiteral(" (table Users has %1 fields)").arg(n));
    }
    kvr::QuickCheck(m_db);
    // Write-ahead logging: one sync per write, and a write that returned
    // survives a killed process.
    sql::Exec(m_db, "PRAGMA journal_mode = WAL");
    loadKeys();
}

void RecordStore::CloseDatabase()
{
    if (m_db || !m_fileName.isEmpty())
        emit aboutToClose();
    closeConnection();
    m_keys.Clear();
    m_cache.clear();
    m_password.clear();
    m_enciphered = false;
    m_fileName.clear();
}

void RecordStore::requireOpen() const
{
    if (!IsOpen())
        throw KeloError(QStringLiteral("Cannot perform this operation on a closed database"));
}

bool RecordStore::IsEnciphered() const
{
    requireOpen();
    return m_enciphered;
}

QByteArray RecordStore::ExtensionData() const
{
    requireOpen();
    sql::Statement s(m_db, "SELECT Data FROM ExtensionData WHERE Slot = 1");
    return s.step() ? s.blob(0) : QByteArray();
}

// ---------------------------------------------------------------------------
// Key fields and reading

void RecordStore::loadKeys()
{
    std::vector<KeyEntry> entries;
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
    auto it = m_cache.constFind(id);
    if (it != m_cache.constEnd())
        return *it;
    sql::Statement s(m_db, "SELECT " + UsersTable::ColumnList() + " FROM Users WHERE ID = ?");
    s.bind(1, id);
    if (!s.step())
        throw KeloError(QStringLiteral("Record not found"));
    UsersRecord r = UsersTable::ReadRow(s);
    if (m_cache.size() > 4096)
        m_cache.clear();
    m_cache.insert(id, r);
    return r;
}

std::vector<RecordId> RecordStore::SelectIds(const UsersFilter &filter, bool inListOrder) const
{
    requireOpen();
    QVariantList params;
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
    requireOpen();
    UsersRecord r = record;
    UsersTable::Normalise(r);
    {
        sql::Transaction t(m_db);
        insertRow(m_db, r);
        t.commit();
    }
    record = r;
    written(r);
    emit tableChanged(origin);
    return r.ID;
}

void RecordStore::UpdateRecord(UsersRecord &record, const QObject *origin)
{
    requireOpen();
    UsersRecord r = record;
    UsersTable::Normalise(r);
    {
        sql::Transaction t(m_db);
        sql::Statement s(m_db, UsersTable::UpdateSql());
        UsersTable::BindFields(s, r);
        s.bind(UsersFieldCount, r.ID);
        s.step();
        if (sqlite3_changes(m_db) != 1)
            throw KeloError(QStringLiteral("Record not found"));
        t.commit();
    }
    record = r;
    written(r);
    emit tableChanged(origin);
}

void RecordStore::DeleteRecords(const std::vector<RecordId> &ids, const QObject *origin)
{
    requireOpen();
    {
        sql::Transaction t(m_db);
        sql::Statement s(m_db, "DELETE FROM Users WHERE ID = ?");
        for (RecordId id : ids) {
            s.bind(1, id);
            s.step();
            s.reset();
        }
        t.commit();
    }
    for (RecordId id : ids) {
        m_keys.Drop(id);
        m_cache.remove(id);
    }
    emit tableChanged(origin);
}

RecordId RecordStore::CopySubtree(RecordId id, RecordId newParentId,
                                  const std::function<bool(RecordId)> &include, const QObject *origin)
{
    requireOpen();
    // Parents before children: each copy's ParentID is the copy of its parent.
    std::vector<std::pair<RecordId, RecordId>> todo{{id, newParentId}};  // old ID, new parent
    std::vector<UsersRecord> made;
    {
        sql::Transaction t(m_db);
        for (size_t i = 0; i < todo.size(); ++i) {
            UsersRecord r = ReadRecord(todo[i].first);
            r.ParentID = todo[i].second;
            UsersTable::Normalise(r);
            const RecordId oldId = r.ID;
            const RecordId newId = insertRow(m_db, r);
            made.push_back(r);
            for (RecordId child : m_keys.ChildrenOf(oldId))
                if (!include || include(child))
                    todo.push_back({child, newId});
        }
        t.commit();
    }
    for (const UsersRecord &r : made)
        written(r);
    emit tableChanged(origin);
    return made.front().ID;
}

// ---------------------------------------------------------------------------
// Protection

// Writes the whole database into the empty file target, enciphered with key
// or plain, and checks that it holds what this one holds.
void RecordStore::copyToFile(const QString &target, bool encrypt, const QByteArray &key)
{
    {
        // The connection opens existing files only; an empty file is an
        // empty database to SQLite.
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw KeloError(QStringLiteral("cannot make %1: %2").arg(target, f.errorString()));
    }
    {
        sql::Statement s(m_db, "ATTACH DATABASE ? AS rekeyed KEY ?");
        s.bind(1, QFile::encodeName(target));
        s.bindBlob(2, key);
        s.step();
    }
    try {
        if (encrypt)
            kvr::ApplyCipherSettings(m_db, "rekeyed");
        else
            sql::Exec(m_db, "PRAGMA rekeyed.page_size = 4096");
        sql::Exec(m_db, "PRAGMA rekeyed.synchronous = FULL");
        sql::Exec(m_db, "SELECT sqlcipher_export('rekeyed')");
        sql::Exec(m_db, "DETACH DATABASE rekeyed");
    } catch (...) {
        sqlite3_exec(m_db, "DETACH DATABASE rekeyed", nullptr, nullptr, nullptr);
        throw;
    }
    // The new file must hold what the old one holds before it replaces it.
    sqlite3 *check = kvr::OpenConnection(target, false, encrypt ? &key : nullptr);
    try {
        if (!kvr::Readable(check))
            throw KeloError(QStringLiteral("the new file cannot be read back"));
        for (const char *query :
             {"SELECT count(*) FROM Users", "SELECT coalesce(max(ID), 0) FROM Users",
              "SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'Users'), 0)",
              "SELECT count(*) FROM ExtensionData"}) {
            const qint64 copied = kvr::Count(check, query);
            if (copied < 0 || copied != kvr::Count(m_db, query))
                throw KeloError(QStringLiteral("the new file differs: ") + QLatin1String(query));
        }
        kvr::QuickCheck(check);
    } catch (...) {
        sqlite3_close(check);
        throw;
    }
    sqlite3_close(check);
    if (!kvr::SyncFile(target))
        throw KeloError(QStringLiteral("cannot sync %1: %2").arg(target, qt_error_string(errno)));
}

bool RecordStore::ChangeEncryption(bool encrypt, const QString &newPassword, QString *cause)
{
    requireOpen();
    const QString what = QStringLiteral("changing the protection of %1").arg(m_fileName);
    const QString temp = m_fileName + QLatin1String(".rekey");
    QFile::remove(temp);
    kvr::RemoveSideFiles(temp);
    const QByteArray newKey = encrypt ? kvr::KeyMaterial(newPassword) : QByteArray();
    try {
        copyToFile(temp, encrypt, newKey);
    } catch (const std::exception &e) {
        QFile::remove(temp);
        kvr::RemoveSideFiles(temp);
        return Fail(lcRecords, what, CauseOf(e), cause);
    }

    // Swap the files with the connection closed, then go on with the new one.
    const QString oldPassword = m_password;
    const bool wasEnciphered = m_enciphered;
    closeConnection();
    kvr::RemoveSideFiles(m_fileName);
    QString failure;
    try {
        kvr::ReplaceFile(temp, m_fileName);
    } catch (const std::exception &e) {
        failure = CauseOf(e);
        QFile::remove(temp);
    }
    const bool nowEnciphered = failure.isEmpty() ? encrypt : wasEnciphered;
    const QString password = failure.isEmpty() ? newPassword : oldPassword;
    try {
        if (!nowEnciphered)
            openPlain();
        else if (!openWithKey(password))
            throw KeloError(QStringLiteral("the file no longer opens with its password"));
        kvr::SetConnectionPragmas(m_db);
        sql::Exec(m_db, "PRAGMA journal_mode = WAL");
    } catch (const std::exception &e) {
        CloseDatabase();
        return Fail(lcRecords, what, QStringLiteral("reopening failed: ") + CauseOf(e), cause);
    }
    m_enciphered = nowEnciphered;
    m_password = nowEnciphered ? password : QString();
    m_cache.clear();
    if (!failure.isEmpty())
        return Fail(lcRecords, what, failure, cause);
    return true;
}
