// Making a records file, and rewriting it for a protection change. Either way
// the whole new file is written off to the side, checked, synced, given the
// permissions of the file it replaces and renamed over it only when
// complete: on a failure the file that was there is kept as it was. A link is
// followed, so the file it names is the one replaced and the link stays a
// link.

#include "RecordStore.h"

#include "ErrorPath.h"
#include "KvrRecovery.h"
#include "KvrSchema.h"
#include "KvrUnnamedFile.h"
#include "Sql.h"
#include "UsersTable.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a whole new file is written before it takes target's place: an
// unnamed file in target's folder, or, where the file system makes none, a
// named copy (stagingName) readable by the user alone, which every open of
// the target removes if a stopped program left it.
class NewFileBeside {
public:
    NewFileBeside(const QString &target, const QString &stagingName)
        : m_unnamed(QFileInfo(target).absolutePath()), m_target(target), m_staging(stagingName)
    {
        // Only a copy the program left is replaced; a file of the user's
        // there keeps the name, and nothing is written.
        const QFileInfo staging(m_staging);
        if ((staging.exists() || staging.isSymLink()) && !kvr::LeftByStore(m_staging))
            throw StoreFailure(StoreError::Kind::NameTaken,
                               QStringLiteral("%1 is not a copy the program made").arg(m_staging),
                               staging.fileName());
        kvr::RemoveWithSideFiles(m_staging);
        if (m_unnamed.Valid())
            return;
        // The connection opens existing files only; an empty file is an
        // empty database to SQLite.
        const int fd =
            ::open(QFile::encodeName(m_staging).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw StoreFailure(StoreError::KindOfErrno(errno, true),
                               QStringLiteral("cannot make %1: %2").arg(m_staging, qt_error_string(errno)));
        ::close(fd);
    }
    ~NewFileBeside()
    {
        if (!m_published && !m_unnamed.Valid())
            kvr::RemoveWithSideFiles(m_staging);
    }
    NewFileBeside(const NewFileBeside &) = delete;
    NewFileBeside &operator=(const NewFileBeside &) = delete;

    bool unnamed() const { return m_unnamed.Valid(); }
    // A new connection to the file.
    sqlite3 *open(kvr::Access access, const QByteArray *key = nullptr) const
    {
        return unnamed()
                   ? kvr::OpenConnection(m_unnamed.SqliteName(), kvr::UnnamedFile::SqliteVfs(), access, key)
                   : kvr::OpenConnection(m_staging, access, key);
    }
    // Its name for ATTACH.
    QByteArray attachName() const { return unnamed() ? m_unnamed.SqliteUri() : QFile::encodeName(m_staging); }

    // Permissions and owner of the file it replaces, when there is one, and
    // every byte on the disk.
    void finish()
    {
        if (QFileInfo::exists(m_target)
            && !(unnamed() ? kvr::KeepOwnership(m_target, m_unnamed.Descriptor())
                           : kvr::KeepOwnership(m_target, m_staging)))
            Fail(lcRecords, QStringLiteral("giving the new %1 the permissions of the old").arg(m_target),
                 qt_error_string(errno), nullptr);
        const bool synced = unnamed() ? ::fsync(m_unnamed.Descriptor()) == 0 : kvr::SyncFile(m_staging);
        if (!synced)
            throw StoreFailure(
                StoreError::KindOfErrno(errno, true),
                QStringLiteral("cannot sync the new %1: %2").arg(m_target, qt_error_string(errno)));
    }
    // Locks the new file before it takes the target's place.
    void lock(kvr::FileLock &lock)
    {
        const bool locked = unnamed() ? lock.Adopt(::dup(m_unnamed.Descriptor())) : lock.Acquire(m_staging);
        if (!locked)
            throw KeloError(
                QStringLiteral("cannot lock the new %1: %2").arg(m_target, qt_error_string(errno)));
    }
    void publish()
    {
        if (unnamed())
            m_unnamed.Publish(m_staging, m_target);
        else
            kvr::ReplaceFile(m_staging, m_target);
        m_published = true;
    }

private:
    kvr::UnnamedFile m_unnamed;
    QString m_target;
    QString m_staging;
    bool m_published = false;
};

// Closes a connection when it goes out of scope.
struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

}  // namespace

// The content of a new file: DBFileTag, the table Users with its index
// ByName, and the eight default records.
void RecordStore::WriteDefaultContent(sqlite3 *db, bool withoutJournal)
{
    sql::Exec(db, "PRAGMA page_size = 4096");
    // Unnamed, the file needs no journal: nobody sees it until it is whole,
    // and a failure discards it.
    sql::Exec(db, withoutJournal ? "PRAGMA journal_mode = OFF" : "PRAGMA synchronous = FULL");
    sql::Transaction t(db);
    sql::Exec(db, kvr::CreateExtensionSql());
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
        {"显示全部", -1, TypeRoot}, {"亲戚", 1, TypeGroup}, {"朋友", 1, TypeGroup}, {"同学", 1, TypeGroup},
        {"员工", 1, TypeGroup},     {"客户", 1, TypeGroup}, {"名人", 1, TypeGroup}, {"其它", 1, TypeGroup},
    };
    sql::Statement insert(db, UsersTable::InsertSql());
    for (const Default &def : defaults) {
        UsersRecord r = FreshUsersRecord();
        r.Name = QString::fromUtf8(def.name);
        r.ParentID = def.parent;
        r.Type = def.type;
        UsersTable::BindFields(insert, r);
        insert.step();
        insert.reset();
    }
    t.commit();
}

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
// Making a file

bool RecordStore::NewDatabase(const QString &fileName, StoreError *error)
{
    const QString what = QStringLiteral("creating %1").arg(fileName);
    if (fileName.isEmpty())
        return Refused({StoreError::Kind::Missing, fileName, QStringLiteral("no file name")}, what, error);
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 && errno == ELOOP)
        return Refused({StoreError::Kind::LinkLoop, fileName, QStringLiteral("a link that loops")}, what,
                       error);
    const QString target = kvr::RealPath(fileName);
    if (::stat(QFile::encodeName(target).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return Refused({StoreError::Kind::NotAFile, fileName, QStringLiteral("not a regular file"),
                        S_ISDIR(st.st_mode) ? QStringLiteral("文件夹") : QStringLiteral("特殊文件")},
                       what, error);
    if (QFile::encodeName(target).size() > kvr::SqlitePathLimit)
        return Refused({StoreError::Kind::PathTooLong, fileName, QStringLiteral("longer than SQLite opens")},
                       what, error);
    // A file another program has open is not replaced under it.
    kvr::FileLock targetLock;
    if (QFileInfo::exists(target) && !targetLock.Acquire(target) && errno == EWOULDBLOCK)
        return Refused({StoreError::Kind::InUse, fileName, QStringLiteral("another program has it open")},
                       what, error);
    try {
        NewFileBeside made(target, kvr::NewCopyOf(target));
        {
            Connection c{made.open(kvr::Access::Create)};
            WriteDefaultContent(c.db, made.unnamed());
            const int closed = sqlite3_close(c.db);
            c.db = nullptr;
            if (closed != SQLITE_OK)
                throw KeloError(QStringLiteral("数据库操作失败。"),
                                QStringLiteral("closing the new file failed"));
        }
        made.finish();
        // The old file's journal or log would be played into the new one.
        kvr::RemoveSideFiles(target);
        made.publish();
    } catch (const std::exception &e) {
        return Refused(StoreError::Of(e, true, fileName), what, error);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Protection

// Writes the whole database into the empty file attachName, enciphered with
// key or plain, and checks that it holds what this one holds.
void RecordStore::copyToFile(const QByteArray &attachName, bool unnamed, bool encrypt, const QByteArray &key)
{
    {
        sql::Statement s(m_db, "ATTACH DATABASE ? AS rekeyed KEY ?");
        s.bind(1, attachName);
        s.bindBlob(2, key);
        s.step();
    }
    try {
        if (encrypt)
            kvr::ApplyCipherSettings(m_db, "rekeyed", KdfIterations);
        else
            sql::Exec(m_db, "PRAGMA rekeyed.page_size = 4096");
        sql::Exec(m_db, unnamed ? "PRAGMA rekeyed.journal_mode = OFF" : "PRAGMA rekeyed.synchronous = FULL");
        sql::Exec(m_db, "SELECT sqlcipher_export('rekeyed')");
        sql::Exec(m_db, "DETACH DATABASE rekeyed");
    } catch (...) {
        sqlite3_exec(m_db, "DETACH DATABASE rekeyed", nullptr, nullptr, nullptr);
        throw;
    }
}

namespace {

// The new file must hold what the old one holds before it replaces it.
void CheckSameRecords(sqlite3 *copy, sqlite3 *original, bool birthFacts, bool events)
{
    if (!kvr::Readable(copy))
        throw KeloError(QStringLiteral("the new file cannot be read back"));
    QList<const char *> queries{"SELECT count(*) FROM Users", "SELECT coalesce(max(ID), 0) FROM Users",
                                "SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'Users'), 0)",
                                "SELECT count(*) FROM ExtensionData"};
    if (birthFacts)
        queries << "SELECT count(*) FROM BirthFacts";
    if (events)
        queries << "SELECT count(*) FROM Events"
                << "SELECT coalesce(max(EventID), 0) FROM Events"
                << "SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'Events'), 0)";
    for (const char *query : queries) {
        const qint64 copied = kvr::Count(copy, query);
        if (copied < 0 || copied != kvr::Count(original, query))
            throw KeloError(QStringLiteral("the new file differs: ") + QLatin1String(query));
    }
    kvr::QuickCheck(copy);
}

}  // namespace

bool RecordStore::reopen(bool enciphered, const QString &password)
{
    if (enciphered) {
        if (!openWithKey(password))
            return false;
    } else {
        openPlain();
    }
    kvr::SetConnectionPragmas(m_db);
    settleSideFiles();
    noteOwnWrites();
    guardCommits();
    return true;
}

bool RecordStore::ChangeEncryption(bool encrypt, const QString &newPassword, StoreError *error)
{
    requireOpen();
    const QString file = m_fileName;
    const QString what = QStringLiteral("changing the protection of %1").arg(file);
    if (m_readOnly)
        return Refused({StoreError::Kind::ReadOnly, m_givenName, QStringLiteral("opened read-only")}, what,
                       error);
    // The copy would take the place of whatever file now has the name.
    if (ChangedOnDisk())
        return Refused({StoreError::Kind::Other, m_givenName,
                        QStringLiteral("the file is no longer the one the program opened")},
                       what, error);
    // Other names of the file would keep its old content: in plain text
    // after protecting, and without the records saved since.
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_nlink > 1)
        return Refused({StoreError::Kind::HardLinked, m_givenName,
                        QStringLiteral("the file has %1 names").arg(st.st_nlink),
                        QString::number(st.st_nlink)},
                       what, error);
    const QByteArray newKey = encrypt ? kvr::KeyMaterial(newPassword) : QByteArray();
    kvr::FileLock newLock;
    std::optional<NewFileBeside> rekeyed;
    try {
        rekeyed.emplace(file, kvr::RekeyedCopyOf(file));
        copyToFile(rekeyed->attachName(), rekeyed->unnamed(), encrypt, newKey);
        {
            Connection check{rekeyed->open(kvr::Access::ReadOnly, encrypt ? &newKey : nullptr)};
            CheckSameRecords(check.db, m_db, m_hasBirthFacts, m_hasEvents);
        }
        rekeyed->finish();
        rekeyed->lock(newLock);
    } catch (const std::exception &e) {
        rekeyed.reset();
        return Refused(StoreError::Of(e, true, m_givenName), what, error);
    }

    // Swap the files with the connection closed, then go on with the new one.
    const QString oldPassword = m_password;
    const bool wasEnciphered = m_enciphered;
    closeConnection();
    try {
        // The new file takes the place of the one opened, as the program
        // last wrote it, and of no other.
        if (!stillAsWritten())
            throw StoreFailure(StoreError::Kind::Other,
                               QStringLiteral("the file changed while its protection was changed"));
        kvr::RemoveSideFiles(file);
        rekeyed->publish();
    } catch (const std::exception &e) {
        rekeyed.reset();
        const StoreError failure = StoreError::Of(e, true, m_givenName);
        try {
            if (!reopen(wasEnciphered, oldPassword))
                throw KeloError(QStringLiteral("the file no longer opens with its password"));
        } catch (const std::exception &again) {
            CloseDatabase();
            Fail(lcRecords, QStringLiteral("reopening %1").arg(file), CauseOf(again), nullptr);
        }
        return Refused(failure, what, error);
    }
    // The new file's descriptor is closed before SQLite opens the file:
    // closing any of the program's handles on a file drops SQLite's locks.
    rekeyed.reset();
    // The file has its new protection: the change succeeded, whatever
    // follows. The old file's lock goes with it.
    m_lock = std::move(newLock);
    m_cache.clear();
    try {
        if (!reopen(encrypt, newPassword))
            throw KeloError(QStringLiteral("the new file does not open with the new password"));
    } catch (const std::exception &e) {
        CloseDatabase();
        Fail(lcRecords, QStringLiteral("reopening %1").arg(file), CauseOf(e), nullptr);
        return true;
    }
    m_password = encrypt ? newPassword : QString();
    return true;
}
