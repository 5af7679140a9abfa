// The records file: opening it (what the name is, the lock, the password,
// the check of what it holds and of the side files beside it, conversions of
// older files), noticing a file changed under the program, and closing it.
// Making a file and changing its protection are in RecordStoreRewrite.cpp,
// the records themselves in RecordStoreRecords.cpp.

#include "RecordStore.h"

#include "ErrorPath.h"
#include "KvrPages.h"
#include "KvrRecovery.h"
#include "KvrSchema.h"
#include "KvrSideFiles.h"
#include "Sql.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char PlainHeader[16] = "SQLite format 3";  // with its NUL: 16 bytes

// Whether the store may write the file: the file and its folder (where the
// journal of each write is made) are writable, read-only media included.
bool Writable(const QString &fileName)
{
    const QByteArray file = QFile::encodeName(fileName);
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    return ::access(file.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK) == 0;
}

kvr::Access AccessFor(bool readOnly) { return readOnly ? kvr::Access::ReadOnly : kvr::Access::ReadWrite; }

// What a name that is no file is, in the user's words.
QString KindOfNonFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("文件夹");
    if (S_ISFIFO(mode))
        return QStringLiteral("命名管道");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("设备");
    if (S_ISSOCK(mode))
        return QStringLiteral("套接字");
    return QStringLiteral("特殊文件");
}

}  // namespace

RecordStore::RecordStore(QObject *parent) : QObject(parent) {}

RecordStore::~RecordStore() { CloseDatabase(); }

bool RecordStore::Refused(const StoreError &failure, const QString &what, StoreError *error)
{
    Fail(lcRecords, what, failure.cause, nullptr);
    if (error)
        *error = failure;
    return false;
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
        sql::CheckBeforeCommit(m_db, {});
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (m_guarded) {
        kvr::Unguard(m_fileName);
        m_guarded = false;
    }
}

// After the schema was checked: opens the connection (to path, the file or
// its private copy) and has SQLite read the schema, which tells a damaged
// file or one another program is writing.
void RecordStore::openConnection(const QString &path, kvr::Access access, const QByteArray *rawKey,
                                 int kdfIterations)
{
    m_db = kvr::OpenConnection(QFile::encodeName(path), m_guarded ? kvr::GuardedVfs() : nullptr, access,
                               rawKey, kdfIterations);
    const int read = kvr::ReadSchema(m_db);
    if (read != SQLITE_OK) {
        const QString cause = sql::LastError(m_db);
        const int systemErrno = sqlite3_system_errno(m_db);
        closeConnection();
        if (read == SQLITE_BUSY)
            throw StoreFailure(StoreError::Kind::InUse, cause);
        throw StoreFailure(StoreError::Of(sql::Error(read, systemErrno, {}, {}), false, {}).kind, cause);
    }
}

// What the file holds is checked from its pages before SQLite parses any of
// it, then the file is opened. Side files beside it (a journal or a log,
// which SQLite would play into it) are applied by SQLite to a private copy
// first, and the file itself is opened only when that copy is whole; opened
// for writing, SQLite then plays into the file the very copies of the side
// files that were checked, whatever stands at their names by then
// (KvrSideFiles.h). Read-only, the recovered copy is what is read, as it is
// for a file kept with a write-ahead log, which SQLite cannot read without
// writing beside it.
void RecordStore::openFromPages(kvr::FilePages &pages, const QByteArray &key, int kdfIterations)
{
    if (!key.isEmpty())
        pages.UseKey(key);
    QString path = m_fileName;
    kvr::Access access = AccessFor(m_readOnly);
    const bool sideFiles = !kvr::SideFilesOf(m_fileName).isEmpty();
    if (m_readOnly && m_writerActive) {
        // Another Kelo program is writing the file: its side files are in
        // use, not left behind. The file is read as it stands between that
        // program's saves; a page caught in the middle of a save sends the
        // read through a consistent copy too.
        bool direct = !sideFiles;
        try {
            direct = direct && !pages.WalFormat();
            if (direct)
                kvr::CheckSchema(pages.SchemaRows());
        } catch (const StoreFailure &e) {
            if (e.kind() != StoreError::Kind::Damaged)
                throw;
            direct = false;
        }
        if (!direct) {
            m_privateCopy =
                std::make_unique<kvr::RecoveredCopy>(m_fileName, key, kvr::RecoveredCopy::Source::Written);
            path = m_privateCopy->Path();
            access = kvr::Access::ReadWrite;  // the copy is the program's own
        }
    } else if (m_readOnly && (sideFiles || pages.WalFormat())) {
        m_privateCopy = std::make_unique<kvr::RecoveredCopy>(m_fileName, key);
        path = m_privateCopy->Path();
        access = kvr::Access::ReadWrite;
    } else if (sideFiles) {
        const QByteArray before = m_lock.Signature();
        m_privateCopy = std::make_unique<kvr::RecoveredCopy>(m_fileName, key);
        // The copy is of the file as it is now: one overwritten while it was
        // copied would have other pages for the side files to play into.
        if (m_lock.Signature() != before || !m_lock.StillAt(m_fileName))
            throw StoreFailure(StoreError::Kind::Other,
                               QStringLiteral("the file changed while it was checked"));
        kvr::Guard(m_fileName, m_privateCopy->JournalCopy(), m_privateCopy->WalCopy());
        m_guarded = true;
    } else {
        kvr::CheckSchema(pages.SchemaRows());
        if (!m_readOnly) {
            kvr::Guard(m_fileName);
            m_guarded = true;
        }
    }
    // A wal-index left beside the file is SQLite's to rebuild.
    if (!m_readOnly)
        QFile::remove(m_fileName + "-shm");
    const QByteArray raw = key.isEmpty() ? QByteArray() : kvr::RawKeyMaterial(key);
    openConnection(path, access, key.isEmpty() ? nullptr : &raw, kdfIterations);
}

// Once the file opened for writing was read: the checked side files were
// played into it (or none was), so SQLite goes on without them; what the
// file now holds is checked once more.
void RecordStore::settleSideFiles()
{
    if (m_readOnly)
        return;
    kvr::Unpin(m_fileName);
    m_privateCopy.reset();
    kvr::CheckSchema(kvr::SchemaRowsOf(m_db));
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

bool RecordStore::refuse(StoreError::Kind kind, const QString &cause, StoreError *error,
                         const QString &detail)
{
    StoreError failure{kind, m_givenName, cause, detail};
    CloseDatabase();
    return Refused(failure, QStringLiteral("opening %1").arg(failure.file), error);
}

StoreError RecordStore::CheckFile(const QString &fileName)
{
    const QString given = fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
    if (fileName.isEmpty())
        return StoreError{StoreError::Kind::Missing, given, QStringLiteral("no file name")};
    // Missing, a link that loops, a folder, a named pipe (whose open would
    // wait for a writer) or a device is refused at once.
    struct stat st {};
    if (::stat(QFile::encodeName(given).constData(), &st) != 0)
        return StoreError{StoreError::KindOfErrno(errno, false), given, qt_error_string(errno)};
    if (!S_ISREG(st.st_mode))
        return StoreError{StoreError::Kind::NotAFile, given, QStringLiteral("not a regular file"),
                          KindOfNonFile(st.st_mode)};
    const QString real = kvr::RealPath(given);
    if (QFile::encodeName(real).size() > kvr::SqlitePathLimit)
        return StoreError{StoreError::Kind::PathTooLong, given, QStringLiteral("longer than SQLite opens")};
    if (::access(QFile::encodeName(real).constData(), R_OK) != 0)
        return StoreError{StoreError::KindOfErrno(errno, false), given, qt_error_string(errno)};
    if (st.st_size == 0)
        return StoreError{StoreError::Kind::NotKelo, given, QStringLiteral("the file is empty")};
    const QByteArray head = kvr::FileHead(real);
    if (head.startsWith(QByteArray(PlainHeader, 16)))
        return {};
    if (kvr::IsPlainlyAnotherKind(head))
        return StoreError{StoreError::Kind::NotKelo, given,
                          QStringLiteral("no SQLite file: text or a document")};
    // An enciphered file is whole pages; anything else is cut short or no
    // records file at all, and not worth a password prompt.
    if (st.st_size % CipherPageSize != 0)
        return StoreError{StoreError::Kind::Damaged, given,
                          QStringLiteral("neither plain nor whole enciphered pages")};
    return {};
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
    m_givenName = fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
    if (fileName.isEmpty())
        return refuse(StoreError::Kind::Missing, QStringLiteral("no file name"), error);
    // Private copies a killed program left in the temporary folder.
    kvr::RemoveStalePrivateFolders();
    // What the file is, told before anything else touches it.
    if (const StoreError kind = CheckFile(m_givenName)) {
        CloseDatabase();
        return Refused(kind, QStringLiteral("opening %1").arg(kind.file), error);
    }
    // A link is followed: the file it names is the one locked, checked and
    // rewritten, and its side files are beside that file, each of which must
    // be a regular file before anything reads it.
    m_fileName = kvr::RealPath(m_givenName);
    try {
        kvr::SideFilesOf(m_fileName);
    } catch (const std::exception &e) {
        const StoreError odd = StoreError::Of(e, false, m_givenName);
        CloseDatabase();
        return Refused(odd, QStringLiteral("opening %1").arg(odd.file), error);
    }
    const bool plain = kvr::FileHead(m_fileName).startsWith(QByteArray(PlainHeader, 16));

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
    // Read-only, the file is held for the time of the open, so that no
    // writer starts meanwhile; one already writing it is known.
    kvr::FileLock reading;
    m_writerActive = m_readOnly && !reading.Acquire(m_fileName) && errno == EWOULDBLOCK;
    if (m_lock.Held() || reading.Held())
        removeStaleCopies();
    try {
        if (plain) {
            openPlain();
        } else {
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
        StoreError failure = StoreError::Of(e, false, m_givenName);
        CloseDatabase();
        return Refused(failure, QStringLiteral("opening %1").arg(failure.file), error);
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
    if (!m_readOnly) {
        kvr::ConvertForWriting(m_db);
        settleSideFiles();
    }
    loadKeys();
    noteOwnWrites();
    guardCommits();
}

// A program killed while it made a new file or rewrote this one for a
// protection change can leave its copy beside the file (in plain text when
// the protection was being switched off). Every open removes it, read-only
// ones too, but not while another program holds the file: it may be making
// the copy now. A file of that name that is not the program's is left.
void RecordStore::removeStaleCopies() const
{
    for (const QString &copy : {kvr::NewCopyOf(m_fileName), kvr::RekeyedCopyOf(m_fileName)}) {
        if (!QFileInfo(copy).exists() && !QFileInfo(copy).isSymLink())
            continue;
        if (kvr::LeftByStore(copy))
            kvr::RemoveWithSideFiles(copy);
        else
            qCWarning(lcRecords).noquote() << "left" << copy << "alone: it is not a copy the program made";
    }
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
    m_signature.clear();
    m_replaced = false;
    m_enciphered = false;
    m_readOnly = false;
    m_writerActive = false;
    m_kdfIterations = 0;
    m_fileName.clear();
    m_givenName.clear();
}

void RecordStore::requireOpen() const
{
    if (!IsOpen())
        throw KeloError(QStringLiteral("Cannot perform this operation on a closed database"));
}

// Before every write: the file at the name must still be the one opened, as
// the program last wrote it. A file replaced, moved or deleted, or
// overwritten in place (a copy, a restore, a sync), would take the write
// into records the program does not show; the write is refused, and the edit
// stays on screen. Inside a transaction the file is the program's own.
void RecordStore::requireWritable() const
{
    requireOpen();
    if (m_readOnly)
        throw KeloError(QStringLiteral("数据库是以只读方式打开的，不能修改。"));
    if (sqlite3_get_autocommit(m_db) == 0)
        return;
    if (!stillAsWritten())
        throw replacedError();
}

bool RecordStore::stillAsWritten() const
{
    return !m_replaced && m_lock.StillAt(m_fileName) && m_lock.Signature() == m_signature;
}

KeloError RecordStore::replacedError() const
{
    return KeloError(QStringLiteral("数据库文件“%1”已被移走、删除或替换，修改没有保存。请重新打开数据库。")
                         .arg(QFileInfo(m_givenName).fileName()),
                     QStringLiteral("%1 is no longer the file as the program wrote it").arg(m_fileName));
}

// Every commit checks, under the file's lock, that the file at the name is
// still the one opened, as the program last wrote it: a file moved or
// replaced during a long write (an import) would take the transaction into a
// file nobody sees, one overwritten in place would lose what was copied in.
// The transaction is then rolled back. Its journal holds only pages the
// file had before it (dirty pages are never spilled into the file before
// the commit), so it is emptied first: the rollback writes nothing into
// either file. A rollback for another reason (a page of the copied-in file
// read as damaged, say) makes the same check first.
void RecordStore::guardCommits()
{
    if (m_readOnly || !m_db)
        return;
    sqlite3 *db = m_db;
    sql::CheckBeforeCommit(db, [this, db] {
        if (stillAsWritten())
            return;
        // What is at the name now is not the program's to note as written.
        m_replaced = true;
        sqlite3_file *journal = nullptr;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK && journal
            && journal->pMethods)
            journal->pMethods->xTruncate(journal, 0);
        throw replacedError();
    });
}

bool RecordStore::ChangedOnDisk() const
{
    return IsOpen() && !m_readOnly && sqlite3_get_autocommit(m_db) != 0 && !stillAsWritten();
}

void RecordStore::noteOwnWrites()
{
    if (!m_replaced && m_lock.Held() && m_db && sqlite3_get_autocommit(m_db) != 0)
        m_signature = m_lock.Signature();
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
