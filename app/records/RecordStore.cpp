// The records file: making it, opening it (lock, password, the check of what
// it holds, conversions of older files), closing it and changing its
// protection. The records themselves are read and written in
// RecordStoreRecords.cpp.

#include "RecordStore.h"

#include "ErrorPath.h"
#include "KvrPages.h"
#include "BirthFacts.h"
#include "KvrSchema.h"
#include "Sql.h"
#include "UsersTable.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char PlainHeader[16] = "SQLite format 3";  // with its NUL: 16 bytes

// The names the store gives its temporary copies beside a file: a new file
// being made, and the file rewritten for a protection change.
QString NewCopyOf(const QString &fileName) { return fileName + QLatin1String(".new"); }
QString RekeyedCopyOf(const QString &fileName) { return fileName + QLatin1String(".rekey"); }

void RemoveWithSideFiles(const QString &fileName)
{
    QFile::remove(fileName);
    kvr::RemoveSideFiles(fileName);
}

// The kind of trouble behind a failure inside a file operation.
StoreError::Kind KindOf(const std::exception &e, bool writing)
{
    if (const auto *failure = dynamic_cast<const StoreFailure *>(&e))
        return failure->kind();
    if (const auto *error = dynamic_cast<const sql::Error *>(&e)) {
        switch (error->code() & 0xff) {
        case SQLITE_FULL: return StoreError::Kind::DiskFull;
        case SQLITE_READONLY: return StoreError::Kind::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return StoreError::Kind::Damaged;
        default:
            if (error->systemErrno() != 0)
                return StoreError::KindOfErrno(error->systemErrno(), writing);
            return StoreError::Kind::Other;
        }
    }
    return StoreError::Kind::Other;
}

bool Refused(StoreError::Kind kind, const QString &file, const QString &what, const QString &cause,
             StoreError *error)
{
    StoreError failure{kind, file, cause};
    Fail(lcRecords, what, cause, nullptr);
    if (error)
        *error = failure;
    return false;
}

// Whether the store may write the file: the file and its folder (where the
// journal of each write is made) are writable, read-only media included.
bool Writable(const QString &fileName)
{
    const QByteArray file = QFile::encodeName(fileName);
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK) == 0;
}

kvr::Access AccessFor(bool readOnly) { return readOnly ? kvr::Access::ReadOnly : kvr::Access::ReadWrite; }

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
// Making a file

bool RecordStore::NewDatabase(const QString &fileName, StoreError *error)
{
    const QString what = QStringLiteral("creating %1").arg(fileName);
    if (fileName.isEmpty())
        return Refused(StoreError::Kind::Missing, fileName, what, QStringLiteral("no file name"), error);
    // A file another program has open is not replaced under it.
    kvr::FileLock targetLock;
    if (QFileInfo::exists(fileName) && !targetLock.Acquire(fileName) && errno == EWOULDBLOCK)
        return Refused(StoreError::Kind::InUse, fileName, what, QStringLiteral("another program has it open"),
                       error);
    const QString temp = NewCopyOf(fileName);
    RemoveWithSideFiles(temp);
    try {
        sqlite3 *db = kvr::OpenConnection(temp, kvr::Access::Create);
        try {
            sql::Exec(db, "PRAGMA page_size = 4096");
            sql::Exec(db, "PRAGMA synchronous = FULL");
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
                {"显示全部", -1, TypeRoot}, {"亲戚", 1, TypeGroup}, {"朋友", 1, TypeGroup},
                {"同学", 1, TypeGroup},     {"员工", 1, TypeGroup}, {"客户", 1, TypeGroup},
                {"名人", 1, TypeGroup},     {"其它", 1, TypeGroup},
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
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        if (sqlite3_close(db) != SQLITE_OK)
            throw KeloError(sql::LastError(db));
        if (!kvr::SyncFile(temp))
            throw StoreFailure(StoreError::KindOfErrno(errno, true),
                               QStringLiteral("cannot sync %1: %2").arg(temp, qt_error_string(errno)));
        // A file made over another keeps who may read it.
        if (QFileInfo::exists(fileName) && !kvr::KeepOwnership(fileName, temp))
            Fail(lcRecords, QStringLiteral("giving %1 the permissions of %2").arg(temp, fileName),
                 qt_error_string(errno), nullptr);
        kvr::RemoveSideFiles(fileName);
        kvr::ReplaceFile(temp, fileName);
    } catch (const std::exception &e) {
        RemoveWithSideFiles(temp);
        return Refused(KindOf(e, true), fileName, what, CauseOf(e), error);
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

// ---------------------------------------------------------------------------
// Opening and closing

void RecordStore::closeConnection()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// After the schema was checked: opens the connection (to path, the file or
// its private copy) and has SQLite read the schema, which tells a damaged
// file or one another program is writing.
void RecordStore::openConnection(const QString &path, kvr::Access access, const QByteArray *rawKey,
                                 int kdfIterations)
{
    m_db = kvr::OpenConnection(path, access, rawKey, kdfIterations);
    const int read = kvr::ReadSchema(m_db);
    if (read != SQLITE_OK) {
        const QString cause = sql::LastError(m_db);
        const int systemErrno = sqlite3_system_errno(m_db);
        closeConnection();
        throw StoreFailure(read == SQLITE_BUSY ? StoreError::Kind::InUse
                                               : KindOf(sql::Error(read, systemErrno, {}, {}), false),
                           cause);
    }
}

// What the file holds is checked from its pages before SQLite parses any of
// it, then the file is opened. A file SQLite would have to write to read it
// (one kept with a write-ahead log, or left with a hot journal by a program
// stopped inside a save) is read through a private copy when it may not be
// written; the copy is recovered as SQLite recovers the file. Opened for
// writing, SQLite recovers the file itself exactly as it was read here, its
// index of the log being dropped.
void RecordStore::openFromPages(kvr::FilePages &pages, const QByteArray &key, int kdfIterations)
{
    if (!key.isEmpty())
        pages.UseKey(key);
    QString path = m_fileName;
    kvr::Access access = AccessFor(m_readOnly);
    if (m_readOnly && (pages.HotJournal() || pages.WalFormat())) {
        m_privateCopy = std::make_unique<QTemporaryDir>();
        path = m_privateCopy->filePath(QFileInfo(m_fileName).fileName());
        bool copied = m_privateCopy->isValid() && QFile::copy(m_fileName, path);
        for (const char *side : {"-journal", "-wal"})
            if (copied && QFile::exists(m_fileName + side))
                copied = QFile::copy(m_fileName + side, path + side);
        if (!copied)
            throw StoreFailure(StoreError::Kind::Other,
                               QStringLiteral("no private copy of a file left with a journal or log"));
        kvr::FilePages copy(path);
        if (!key.isEmpty())
            copy.UseKey(key);
        kvr::CheckSchema(copy.SchemaRows());
        // The copy is the program's own: SQLite may write it to recover it.
        access = kvr::Access::ReadWrite;
    } else {
        kvr::CheckSchema(pages.SchemaRows());
        if (!m_readOnly)
            QFile::remove(m_fileName + "-shm");
    }
    const QByteArray raw = key.isEmpty() ? QByteArray() : kvr::RawKeyMaterial(key);
    openConnection(path, access, key.isEmpty() ? nullptr : &raw, kdfIterations);
}

void RecordStore::openPlain()
{
    closeConnection();
    kvr::FilePages pages(m_fileName);
    openFromPages(pages, {}, 0);
    m_enciphered = false;
    m_kdfIterations = 0;
}

bool RecordStore::openWithKey(const QString &password)
{
    closeConnection();
    kvr::FilePages pages(m_fileName);
    const QByteArray material = kvr::KeyMaterial(password);
    // Files protected since the rounds of key derivation were raised, then
    // those protected before. SQLite is handed the key found here, so the
    // password is not derived again.
    for (const int rounds : {KdfIterations, LegacyKdfIterations}) {
        const QByteArray key = pages.KeyFor(material, rounds);
        if (key.isEmpty())
            continue;
        openFromPages(pages, key, rounds);
        m_enciphered = true;
        m_password = password;
        m_kdfIterations = rounds;
        return true;
    }
    return false;
}

bool RecordStore::refuse(StoreError::Kind kind, const QString &cause, StoreError *error)
{
    const QString file = m_fileName;
    CloseDatabase();
    return Refused(kind, file, QStringLiteral("opening %1").arg(file), cause, error);
}

bool RecordStore::OpenDatabase(const QString &fileName, const QString &password, OpenMode mode,
                               StoreError *error)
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
    return OpenDatabase(fileName, once, mode, error);
}

bool RecordStore::OpenDatabase(const QString &fileName, const PasswordPrompt &prompt, OpenMode mode,
                               StoreError *error)
{
    CloseDatabase();
    m_fileName = fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
    if (fileName.isEmpty())
        return refuse(StoreError::Kind::Missing, QStringLiteral("no file name"), error);
    // What the file is, told without SQLite: missing, a folder, empty,
    // plain or enciphered.
    QByteArray head;
    qint64 size = 0;
    {
        const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return refuse(StoreError::KindOfErrno(errno, false), qt_error_string(errno), error);
        struct stat st {};
        const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        size = st.st_size;
        head.resize(16);
        const ssize_t got = folder ? 0 : ::read(fd, head.data(), 16);
        ::close(fd);
        if (folder)
            return refuse(StoreError::Kind::NotKelo, QStringLiteral("a folder"), error);
        head.resize(got > 0 ? int(got) : 0);
    }
    if (size == 0)
        return refuse(StoreError::Kind::NotKelo, QStringLiteral("the file is empty"), error);

    // One writer: the lock is taken before anything else touches the file.
    m_readOnly = mode == OpenMode::ReadOnly || !Writable(m_fileName);
    if (!m_readOnly && !m_lock.Acquire(m_fileName)) {
        if (errno == EWOULDBLOCK)
            return refuse(StoreError::Kind::InUse, QStringLiteral("another program holds the file's lock"),
                          error);
        if (errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS)
            return refuse(StoreError::KindOfErrno(errno, false), qt_error_string(errno), error);
        // A file system that keeps no locks cannot keep a second program
        // from writing the file at the same time: it is only read.
        Fail(lcRecords, QStringLiteral("locking %1, opened read-only").arg(m_fileName),
             qt_error_string(errno), nullptr);
        m_readOnly = true;
    }
    if (!m_readOnly)
        removeStaleCopies();
    try {
        if (head == QByteArray(PlainHeader, 16)) {
            openPlain();
        } else {
            // An enciphered file is whole pages; anything else is cut short
            // or no records file at all, and not worth a password prompt.
            if (size % CipherPageSize != 0)
                throw StoreFailure(StoreError::Kind::Damaged,
                                   QStringLiteral("neither plain nor whole enciphered pages"));
            QString entry;
            bool granted = false;
            for (int attempt = 0; attempt < 3 && !granted; ++attempt) {
                if (!prompt.ask)
                    throw StoreFailure(StoreError::Kind::Cancelled,
                                       QStringLiteral("the file is enciphered and no password was given"));
                if (!prompt.ask(entry))
                    throw StoreFailure(attempt == 0 ? StoreError::Kind::Cancelled
                                                    : StoreError::Kind::WrongPassword,
                                       QStringLiteral("the password prompt was cancelled"));
                granted = openWithKey(entry);
                if (!granted && prompt.wrong)
                    prompt.wrong();
            }
            if (!granted)
                throw StoreFailure(StoreError::Kind::WrongPassword,
                                   QStringLiteral("no password given opened it"));
        }
        openChecked();
    } catch (const std::exception &e) {
        return refuse(KindOf(e, false), CauseOf(e), error);
    }
    return true;
}

// The connection is open and its schema checked: checks that the file is
// whole, brings an older file opened for writing to the present form, and
// loads the key fields.
void RecordStore::openChecked()
{
    kvr::SetConnectionPragmas(m_db);
    kvr::QuickCheck(m_db);
    if (!m_readOnly)
        kvr::ConvertForWriting(m_db);
    loadKeys();
}

// A program killed while it made a new file or rewrote this one for a
// protection change leaves its copy beside the file; a copy of a file whose
// protection was being switched off is the file in plain text.
void RecordStore::removeStaleCopies() const
{
    for (const QString &copy : {NewCopyOf(m_fileName), RekeyedCopyOf(m_fileName)})
        if (QFileInfo::exists(copy))
            RemoveWithSideFiles(copy);
}

void RecordStore::CloseDatabase()
{
    if (m_db || !m_fileName.isEmpty())
        emit aboutToClose();
    closeConnection();
    m_privateCopy.reset();
    // Only once SQLite has let go of the file: closing the lock's own handle
    // earlier would drop SQLite's locks on it too.
    m_lock.Release();
    m_keys.Clear();
    m_cache.clear();
    m_password.clear();
    m_enciphered = false;
    m_readOnly = false;
    m_kdfIterations = 0;
    m_fileName.clear();
}

void RecordStore::requireOpen() const
{
    if (!IsOpen())
        throw KeloError(QStringLiteral("Cannot perform this operation on a closed database"));
}

void RecordStore::requireWritable() const
{
    requireOpen();
    if (m_readOnly)
        throw KeloError(QStringLiteral("数据库是以只读方式打开的，不能修改。"));
    if (!m_lock.StillAt(m_fileName))
        throw KeloError(QStringLiteral("数据库文件“%1”已被移走、删除或替换，修改没有保存。请重新打开数据库。")
                            .arg(QFileInfo(m_fileName).fileName()),
                        QStringLiteral("%1 is no longer the file the program opened").arg(m_fileName));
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
// Protection

// Writes the whole database into the empty file target, enciphered with key
// or plain, and checks that it holds what this one holds.
void RecordStore::copyToFile(const QString &target, bool encrypt, const QByteArray &key)
{
    {
        // The connection opens existing files only; an empty file is an
        // empty database to SQLite.
        // Readable by the user alone until it holds all and takes the old
        // file's permissions: unprotected, it is the records in plain text.
        const int fd =
            ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw StoreFailure(StoreError::KindOfErrno(errno, true),
                               QStringLiteral("cannot make %1: %2").arg(target, qt_error_string(errno)));
        ::close(fd);
    }
    {
        sql::Statement s(m_db, "ATTACH DATABASE ? AS rekeyed KEY ?");
        s.bind(1, QFile::encodeName(target));
        s.bindBlob(2, key);
        s.step();
    }
    try {
        if (encrypt)
            kvr::ApplyCipherSettings(m_db, "rekeyed", KdfIterations);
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
    sqlite3 *check = kvr::OpenConnection(target, kvr::Access::ReadOnly, encrypt ? &key : nullptr);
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
        if (m_hasBirthFacts) {
            const char *facts = "SELECT count(*) FROM BirthFacts";
            if (kvr::Count(check, facts) != kvr::Count(m_db, facts))
                throw KeloError(QStringLiteral("the new file differs: ") + QLatin1String(facts));
        }
        kvr::QuickCheck(check);
    } catch (...) {
        sqlite3_close(check);
        throw;
    }
    sqlite3_close(check);
    if (!kvr::KeepOwnership(m_fileName, target))
        Fail(lcRecords, QStringLiteral("giving %1 the permissions of %2").arg(target, m_fileName),
             qt_error_string(errno), nullptr);
    if (!kvr::SyncFile(target))
        throw StoreFailure(StoreError::KindOfErrno(errno, true),
                           QStringLiteral("cannot sync %1: %2").arg(target, qt_error_string(errno)));
}

bool RecordStore::reopen(bool enciphered, const QString &password)
{
    if (enciphered) {
        if (!openWithKey(password))
            return false;
    } else {
        openPlain();
    }
    kvr::SetConnectionPragmas(m_db);
    return true;
}

bool RecordStore::ChangeEncryption(bool encrypt, const QString &newPassword, StoreError *error)
{
    requireOpen();
    const QString file = m_fileName;
    const QString what = QStringLiteral("changing the protection of %1").arg(file);
    if (m_readOnly)
        return Refused(StoreError::Kind::ReadOnly, file, what, QStringLiteral("opened read-only"), error);
    // The copy would take the place of whatever file now has the name.
    if (!m_lock.StillAt(file))
        return Refused(StoreError::Kind::Other, file, what,
                       QStringLiteral("the file is no longer the one the program opened"), error);
    const QString temp = RekeyedCopyOf(file);
    RemoveWithSideFiles(temp);
    const QByteArray newKey = encrypt ? kvr::KeyMaterial(newPassword) : QByteArray();
    kvr::FileLock tempLock;
    try {
        copyToFile(temp, encrypt, newKey);
        // The new file is locked before it takes the old one's place.
        if (!tempLock.Acquire(temp))
            throw KeloError(QStringLiteral("cannot lock %1: %2").arg(temp, qt_error_string(errno)));
    } catch (const std::exception &e) {
        RemoveWithSideFiles(temp);
        return Refused(KindOf(e, true), file, what, CauseOf(e), error);
    }

    // Swap the files with the connection closed, then go on with the new one.
    const QString oldPassword = m_password;
    const bool wasEnciphered = m_enciphered;
    closeConnection();
    kvr::RemoveSideFiles(file);
    try {
        kvr::ReplaceFile(temp, file);
    } catch (const std::exception &e) {
        RemoveWithSideFiles(temp);
        const QString cause = CauseOf(e);
        try {
            if (!reopen(wasEnciphered, oldPassword))
                throw KeloError(QStringLiteral("the file no longer opens with its password"));
        } catch (const std::exception &again) {
            CloseDatabase();
            Fail(lcRecords, QStringLiteral("reopening %1").arg(file), CauseOf(again), nullptr);
        }
        return Refused(KindOf(e, true), file, what, cause, error);
    }
    // The file has its new protection: the change succeeded, whatever
    // follows. The old file's lock goes with it.
    m_lock = std::move(tempLock);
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
