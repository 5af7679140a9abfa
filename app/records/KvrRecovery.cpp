#include "KvrRecovery.h"

#include "KvrFile.h"
#include "KvrPages.h"
#include "KvrSchema.h"
#include "Sql.h"
#include "StoreError.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvr {

namespace {

const char *const SideSuffixes[] = {"-journal", "-wal"};
constexpr char FolderPrefix[] = "kelo-recovery-";
constexpr char LockName[] = "lock";
// Everything a recovery writes in its folder: the copy of the file and its
// side files, the checked copies of the side files kept for SQLite to play
// (beside an empty file of the name SQLite expects), the recovered file and
// the file alone; with SQLite's side files of each.
const char *const CopyNames[] = {"copy.kvr", "pin.kvr", "recovered.kvr", "alone.kvr"};

// Closes a connection when it goes out of scope.
struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

QString FolderTemplate() { return QDir::tempPath() + u'/' + QLatin1String(FolderPrefix) + "XXXXXX"; }

// The private folder could not be written: full, read-only, or gone.
[[noreturn]] void FailInFolder(const QString &folder, const QString &reason)
{
    throw StoreFailure(StoreError::Kind::TempFolder,
                       QStringLiteral("private folder %1: %2").arg(folder, reason),
                       QStringLiteral("%1（%2）").arg(QDir::toNativeSeparators(folder), reason));
}

// Copies a regular file (or the regular file a link names) without waiting
// on it: a named pipe put at the name meanwhile is refused, never read.
void CopyRegularFile(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        throw StoreFailure(StoreError::KindOfErrno(errno, false),
                           QStringLiteral("cannot read %1: %2").arg(from, qt_error_string(errno)));
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        throw StoreFailure(StoreError::Kind::OddSideFile, QStringLiteral("%1 is no regular file").arg(from),
                           QFileInfo(from).fileName() + QStringLiteral("：特殊文件"));
    }
    QFile::remove(to);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        FailInFolder(QFileInfo(to).absolutePath(), qt_error_string(error));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(in);
            ::close(out);
            throw StoreFailure(StoreError::KindOfErrno(error, false),
                               QStringLiteral("cannot read %1: %2").arg(from, qt_error_string(error)));
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                const int error = errno;
                ::close(in);
                ::close(out);
                FailInFolder(QFileInfo(to).absolutePath(), qt_error_string(error));
            }
            done += put;
        }
    }
    ::close(in);
    if (::close(out) != 0)
        FailInFolder(QFileInfo(to).absolutePath(), qt_error_string(errno));
}

// Whether a failure inside the private folder is the folder's: SQLite could
// not write or make the files it writes there.
bool FolderFailure(const KeloError &e)
{
    if (const auto *error = dynamic_cast<const sql::Error *>(&e)) {
        const int code = error->code() & 0xff;
        return code == SQLITE_FULL || code == SQLITE_READONLY || code == SQLITE_CANTOPEN
               || code == SQLITE_IOERR;
    }
    return false;
}

// A rollback journal that names a master journal: SQLite deletes the file it
// names once it has played the journal back, wherever that file is. The
// program never makes one. The name's record ends the journal: its length,
// its checksum and the journal's magic.
bool NamesMasterJournal(const QString &journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16 || !f.seek(f.size() - 16))
        return false;
    const QByteArray tail = f.read(16);
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    return tail.size() == 16 && tail.mid(8) == magic && tail.left(4) != QByteArray(4, '\0');
}

// A file is whole when it holds only the program's objects (read from its
// pages before SQLite parses them) and passes SQLite's quick_check.
void CheckWhole(const QString &path, const QByteArray &key)
{
    FilePages pages(path);
    if (!key.isEmpty())
        pages.UseKey(key);
    CheckSchema(pages.SchemaRows());
    const QByteArray raw = RawKeyMaterial(key);
    Connection c{OpenConnection(path, Access::ReadWrite, key.isEmpty() ? nullptr : &raw)};
    if (ReadSchema(c.db) != SQLITE_OK)
        throw StoreFailure(StoreError::Kind::Damaged, sql::LastError(c.db));
    QuickCheck(c.db);
}

// Whether a failure tells what the file holds, rather than trouble with the
// private folder (a full disk, say).
bool TellsContent(const KeloError &e)
{
    if (const auto *failure = dynamic_cast<const StoreFailure *>(&e))
        return failure->kind() == StoreError::Kind::NotKelo || failure->kind() == StoreError::Kind::Damaged;
    if (const auto *error = dynamic_cast<const sql::Error *>(&e)) {
        const int code = error->code() & 0xff;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_ERROR;
    }
    return false;
}

}  // namespace

RecoveredCopy::RecoveredCopy(const QString &fileName, const QByteArray &key, Source source)
    : m_dir(FolderTemplate())
{
    if (!m_dir.isValid())
        FailInFolder(QDir::tempPath(), m_dir.errorString());
    m_lockFd = ::open(QFile::encodeName(m_dir.filePath(LockName)).constData(),
                      O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_lockFd < 0 || ::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0)
        FailInFolder(m_dir.path(), qt_error_string(errno));
    m_path = m_dir.filePath(QStringLiteral("recovered.kvr"));
    try {
        make(fileName, key, source);
    } catch (const KeloError &e) {
        if (FolderFailure(e))
            FailInFolder(m_dir.path(), e.cause());
        throw;
    }
}

RecoveredCopy::~RecoveredCopy()
{
    m_dir.remove();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void RecoveredCopy::make(const QString &fileName, const QByteArray &key, Source source)
{
    if (source == Source::Written) {
        Backup(fileName, Access::ReadOnly, m_path, key);
        CheckWhole(m_path, key);
        return;
    }
    const QStringList sides = SideFilesOf(fileName);
    const QString copy = m_dir.filePath(QStringLiteral("copy.kvr"));
    const QString pin = m_dir.filePath(QStringLiteral("pin.kvr"));
    CopyRegularFile(fileName, copy);
    // The side files are read once, into the copies SQLite may play later;
    // what is recovered and checked here is made from those same bytes.
    if (!sides.isEmpty())
        CopyRegularFile(copy, pin);
    for (const QString &side : sides) {
        const QString suffix = side.mid(fileName.size());
        CopyRegularFile(side, pin + suffix);
        CopyRegularFile(pin + suffix, copy + suffix);
        (suffix == QLatin1String("-journal") ? m_journalCopy : m_walCopy) = pin + suffix;
    }
    try {
        if (NamesMasterJournal(copy + QLatin1String("-journal")))
            throw StoreFailure(StoreError::Kind::NotKelo,
                               QStringLiteral("the journal names a master journal"));
        recover(copy, m_path, key);
        CheckWhole(m_path, key);
    } catch (const KeloError &e) {
        if (sides.isEmpty() || !TellsContent(e))
            throw;
        // What moving the side files away would open: the file alone.
        bool aloneIsWhole = false;
        try {
            const QString alone = m_dir.filePath(QStringLiteral("alone.kvr"));
            CopyRegularFile(fileName, alone);
            CheckWhole(alone, key);
            aloneIsWhole = true;
        } catch (const std::exception &) {
        }
        QStringList names;
        for (const QString &side : sides)
            names << QFileInfo(side).fileName();
        throw StoreFailure(StoreError::Kind::SideFile,
                           QStringLiteral("recovered with %1: %2").arg(names.join(u','), e.cause()),
                           names.join(QStringLiteral("、")), aloneIsWhole);
    }
}

bool LeftByStore(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_size == 0)
        return true;
    FileLock held;
    if (!held.Acquire(path))
        return false;
    const QByteArray head = FileHead(path);
    if (head.startsWith(QByteArray("SQLite format 3", 16))) {
        try {
            FilePages pages(path);
            CheckSchema(pages.SchemaRows());
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
    return st.st_size % CipherPageSize == 0 && !IsPlainlyAnotherKind(head);
}

void RemoveStalePrivateFolders()
{
    const QDir temp(QDir::tempPath());
    const QFileInfoList folders = temp.entryInfoList({QLatin1String(FolderPrefix) + u'*'},
                                                     QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(folder.absoluteFilePath());
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        const int lock = ::open(QFile::encodeName(folder.absoluteFilePath() + u'/' + LockName).constData(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (lock < 0) {
            // Killed before its lock was made: only an empty folder, a while old.
            if (folder.lastModified().secsTo(QDateTime::currentDateTime()) > 60)
                QDir().rmdir(folder.absoluteFilePath());
            continue;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);  // its program is running
            continue;
        }
        const QDir dir(folder.absoluteFilePath());
        for (const char *name : CopyNames)
            for (const char *suffix : {"", "-journal", "-wal", "-shm"})
                QFile::remove(dir.filePath(QLatin1String(name) + QLatin1String(suffix)));
        QFile::remove(dir.filePath(LockName));
        ::close(lock);
        // Anything else in it is not the program's: the folder stays then.
        QDir().rmdir(folder.absoluteFilePath());
    }
}

// SQLite reads source (recovering it first when it may write it) and its
// backup, which parses no schema, copies the pages into target. A save of
// another program in progress is waited out, a few times over.
void RecoveredCopy::Backup(const QString &source, Access access, const QString &target, const QByteArray &key)
{
    const QByteArray raw = RawKeyMaterial(key);
    const QByteArray *rawKey = key.isEmpty() ? nullptr : &raw;
    Connection from{OpenConnection(source, access, rawKey)};
    Connection to{OpenConnection(target, Access::Create, rawKey)};
    int rc = SQLITE_BUSY;
    for (int attempt = 0; attempt < 5 && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED); ++attempt) {
        if (attempt > 0)
            sqlite3_sleep(200);
        sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!backup)
            sql::Fail(to.db);
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw StoreFailure(StoreError::Kind::InUse, QStringLiteral("another program kept the file locked"));
    if (rc != SQLITE_DONE)
        throw sql::Error(rc, sqlite3_system_errno(to.db), sql::MessageFor(rc),
                         QStringLiteral("copying %1: %2 (%3)")
                             .arg(source, QString::fromUtf8(sqlite3_errstr(rc)), sql::LastError(from.db)));
}

// SQLite opens the copy, plays its journal back or reads its log, and the
// recovered pages are copied into target.
void RecoveredCopy::recover(const QString &source, const QString &target, const QByteArray &key) const
{
    Backup(source, Access::ReadWrite, target, key);
    // The copy is no longer needed: only the recovered file and the checked
    // side files stay.
    QFile::remove(source);
    for (const char *suffix : SideSuffixes)
        QFile::remove(source + QLatin1String(suffix));
    QFile::remove(source + QLatin1String("-shm"));
}

}  // namespace kvr
