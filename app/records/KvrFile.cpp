#include "KvrFile.h"

#include "ErrorPath.h"
#include "KeloError.h"
#include "NameOrder.h"
#include "Sql.h"
#include "StoreError.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvr {

QByteArray KeyMaterial(const QString &password) { return QByteArrayLiteral("kelo:") + password.toUtf8(); }

void ApplyCipherSettings(sqlite3 *db, const QByteArray &schema, int kdfIterations)
{
    sql::Exec(db, "PRAGMA " + schema + ".kdf_iter = " + QByteArray::number(kdfIterations));
    sql::Exec(db, "PRAGMA " + schema + ".cipher_page_size = " + QByteArray::number(CipherPageSize));
}

sqlite3 *OpenConnection(const QString &fileName, Access access, const QByteArray *key, int kdfIterations)
{
    return OpenConnection(QFile::encodeName(fileName), nullptr, access, key, kdfIterations);
}

sqlite3 *OpenConnection(const QByteArray &name, const char *vfs, Access access, const QByteArray *key,
                        int kdfIterations)
{
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    switch (access) {
    case Access::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Access::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Access::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, vfs);
    if (rc != SQLITE_OK) {
        const QString reason = sql::LastError(db);
        const int systemErrno = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close(db);
        throw sql::Error(rc, systemErrno, sql::MessageFor(rc), reason);
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_create_collation_v2(db, NameCollation, SQLITE_UTF8, nullptr, CollateNames, nullptr);
    sqlite3_busy_timeout(db, 2000);
    try {
        if (key) {
            if (sqlite3_key(db, key->constData(), int(key->size())) != SQLITE_OK)
                sql::Fail(db);
            ApplyCipherSettings(db, "main", kdfIterations);
        }
    } catch (const KeloError &) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

int ReadSchema(sqlite3 *db)
{
    sqlite3_stmt *s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(s);
    return rc & 0xff;
}

void SetConnectionPragmas(sqlite3 *db)
{
    // The journal's removal, which commits a save, is synced too: a power
    // cut then cannot bring the journal back and undo a save that returned.
    sql::Exec(db, "PRAGMA synchronous = EXTRA");
    // Changed pages stay in memory until the commit: before it the file
    // holds none of them, so a commit refused because the file was replaced
    // is rolled back without writing into it.
    sql::Exec(db, "PRAGMA cache_spill = OFF");
    sql::Exec(db, "PRAGMA cache_size = -32768");
}

void QuickCheck(sqlite3 *db)
{
    sql::Statement s(db, "PRAGMA quick_check");
    if (!s.step())
        throw StoreFailure(StoreError::Kind::Damaged, QStringLiteral("quick_check gave no answer"));
    if (s.text(0) != QLatin1String("ok"))
        throw StoreFailure(StoreError::Kind::Damaged, QStringLiteral("quick_check: ") + s.text(0));
}

qint64 Count(sqlite3 *db, const char *query)
{
    sql::Statement s(db, query);
    return s.step() ? s.int64(0) : -1;
}

namespace {

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

FileLock::FileLock(FileLock &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

namespace {

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool FileLock::Acquire(const QString &fileName)
{
    Release();
    const QByteArray path = QFile::encodeName(fileName);
    // A file replaced between its open and its lock is opened again: the
    // lock must be on the file the name now holds.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Opened for writing where it may be: network file systems lock a
        // whole file only through a handle that may write it.
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        // flock() locks are separate from the fcntl() locks SQLite takes on
        // the same file, and belong to this open file, which stays open
        // while the database is.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        struct stat opened {
        }, named{};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && SameFile(opened, named)) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    errno = EWOULDBLOCK;
    return false;
}

bool FileLock::StillAt(const QString &fileName) const
{
    struct stat opened {
    }, named{};
    return m_fd >= 0 && ::fstat(m_fd, &opened) == 0 && opened.st_nlink > 0
           && ::stat(QFile::encodeName(fileName).constData(), &named) == 0 && SameFile(opened, named);
}

bool FileLock::Adopt(int fd)
{
    Release();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    m_fd = fd;
    return true;
}

QByteArray FileLock::Signature() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return {};
    QByteArray signature(reinterpret_cast<const char *>(&st.st_size), sizeof st.st_size);
    signature.append(reinterpret_cast<const char *>(&st.st_mtim), sizeof st.st_mtim);
    QByteArray head(4096, '\0');
    const ssize_t got = ::pread(m_fd, head.data(), size_t(head.size()), 0);
    if (got < 0)
        return {};
    head.truncate(got);
    return signature + head;
}

void FileLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool KeepOwnership(const QString &original, const QString &copy)
{
    struct stat st {};
    const QByteArray target = QFile::encodeName(copy);
    if (::stat(QFile::encodeName(original).constData(), &st) != 0)
        return false;
    // The owner first: changing it may clear the set-ID bits the mode sets.
    // Only the superuser may give a file away; others keep their own.
    if (::chown(target.constData(), st.st_uid, st.st_gid) != 0 && errno != EPERM)
        return false;
    return ::chmod(target.constData(), st.st_mode & 07777) == 0;
}

bool KeepOwnership(const QString &original, int copyDescriptor)
{
    struct stat st {};
    if (::stat(QFile::encodeName(original).constData(), &st) != 0)
        return false;
    if (::fchown(copyDescriptor, st.st_uid, st.st_gid) != 0 && errno != EPERM)
        return false;
    return ::fchmod(copyDescriptor, st.st_mode & 07777) == 0;
}

QString RealPath(const QString &fileName)
{
    QFileInfo info(fileName);
    if (info.exists())
        return info.canonicalFilePath();
    // A link to a file not made yet: the name it holds, followed as far as
    // links go (a loop ends where it began).
    QString path = info.absoluteFilePath();
    for (int hops = 0; hops < 40 && QFileInfo(path).isSymLink(); ++hops)
        path = QFileInfo(path).symLinkTarget();
    return path;
}

QByteArray FileHead(const QString &fileName)
{
    QByteArray head(512, '\0');
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const ssize_t got = fd < 0 ? 0 : ::read(fd, head.data(), size_t(head.size()));
    if (fd >= 0)
        ::close(fd);
    head.resize(got > 0 ? int(got) : 0);
    return head;
}

// A CSV or a note given a kvr name has no control character but tabs and
// line breaks; enciphered pages are random bytes, which hold such characters
// within a few dozen bytes.
bool IsPlainlyAnotherKind(const QByteArray &head)
{
    static const QByteArray kinds[] = {"%PDF",   "PK\x03\x04",       "\x89PNG", "GIF8",      "\xFF\xD8\xFF",
                                       "{\\rtf", "\xD0\xCF\x11\xE0", "Rar!",    "7z\xBC\xAF"};
    for (const QByteArray &kind : kinds)
        if (head.startsWith(kind))
            return true;
    return std::none_of(head.begin(), head.end(), [](char c) {
        const auto byte = quint8(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7f;
    });
}

QString NewCopyOf(const QString &fileName) { return fileName + QLatin1String(".new"); }
QString RekeyedCopyOf(const QString &fileName) { return fileName + QLatin1String(".rekey"); }

bool SyncFile(const QString &path) { return syncPath(path, O_RDONLY); }
bool SyncFolder(const QString &path) { return syncPath(path, O_RDONLY | O_DIRECTORY); }

void RemoveSideFiles(const QString &fileName)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(fileName + QLatin1String(suffix));
}

void RemoveWithSideFiles(const QString &fileName)
{
    QFile::remove(fileName);
    RemoveSideFiles(fileName);
}

void ReplaceFile(const QString &source, const QString &target)
{
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        throw KeloError(
            QStringLiteral("cannot rename %1 to %2: %3").arg(source, target, qt_error_string(errno)));
    // The rename is done; a folder that cannot be synced is logged, as the
    // file already holds its new content under its name.
    if (!SyncFolder(QFileInfo(target).absolutePath()))
        qCWarning(lcRecords).noquote()
            << "syncing the folder of" << target << "failed:" << qt_error_string(errno);
}

}  // namespace kvr
