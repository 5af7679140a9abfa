#pragma once
// A kvr file on disk, below the store: SQLite connections to it with the
// collation of names and the key of a password, the checks that it is
// readable and whole, the lock that keeps a second program from writing it,
// and the file-system steps that make a change durable (sync, rename over,
// side files). Failures throw KeloError with the reason.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace kvr {

// The cipher settings of an enciphered file (see RecordStore.h): new
// protections derive the key with KdfIterations rounds; files protected
// before with LegacyKdfIterations still open, and move to the new count at
// their next protection change.
inline constexpr int KdfIterations = 256000;
inline constexpr int LegacyKdfIterations = 64000;
inline constexpr int CipherPageSize = 4096;

// Key material of a password: never empty, so an empty password enciphers.
QByteArray KeyMaterial(const QString &password);
// The cipher settings on a schema of the connection ("main", or an attached
// one), with the given rounds of key derivation.
void ApplyCipherSettings(sqlite3 *db, const QByteArray &schema, int kdfIterations);

enum class Access { ReadWrite, ReadOnly, Create };
// A connection to a file, with the collation of names and, when given, the
// key and its rounds; nothing is read yet. URI names are taken (for ATTACH
// of an unnamed file), so fileName must be an absolute path.
sqlite3 *OpenConnection(const QString &fileName, Access access, const QByteArray *key = nullptr,
                        int kdfIterations = KdfIterations);
// The same for a name of a VFS other than the default (an unnamed file).
sqlite3 *OpenConnection(const QByteArray &name, const char *vfs, Access access, const QByteArray *key,
                        int kdfIterations = KdfIterations);
// Reads the schema once: SQLITE_OK when it can be read; SQLITE_NOTADB when
// the key is wrong or the file is no database; SQLITE_CORRUPT when the key
// opened it but the file is damaged or cut short.
int ReadSchema(sqlite3 *db);
inline bool Readable(sqlite3 *db) { return ReadSchema(db) == 0; }
// Full sync of every write, the journal's removal included, and a larger
// page cache.
void SetConnectionPragmas(sqlite3 *db);
// PRAGMA quick_check; KeloError unless "ok".
void QuickCheck(sqlite3 *db);
// The single integer a query returns, -1 when it returns no row.
qint64 Count(sqlite3 *db, const char *query);

// An exclusive lock on a file for as long as it is held: one program writes
// a records file at a time. The lock belongs to the open file and dies with
// the process, so a crash leaves no stale lock. It is kept apart from
// SQLite's own locks, and it is given up only after the connection to the
// file is closed.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;

    // True when the lock was taken on the file now at fileName; false, with
    // errno set (EWOULDBLOCK when another program holds it, or keeps
    // replacing the file), when not.
    bool Acquire(const QString &fileName);
    // Takes over fd, a file the caller made and nobody else can have open
    // yet (an unnamed file about to be named), and locks it; false, with
    // errno set and fd closed, when it cannot be locked.
    bool Adopt(int fd);
    void Release();
    bool Held() const { return m_fd >= 0; }
    // The locked file is still the one at fileName: not moved, deleted or
    // replaced by another (a sync client or backup tool restoring a copy),
    // whose writes would go to a file no longer there.
    bool StillAt(const QString &fileName) const;
    // What changes with every write to the locked file, by anyone: its size,
    // the time of its last change and its first 4096 bytes (SQLite's header
    // with the file change counter; for an enciphered file the whole first
    // page, whose IV is new at every write). A file overwritten in place
    // keeps its inode, so only this tells it. Empty when it cannot be read.
    QByteArray Signature() const;

private:
    int m_fd = -1;
};

// Gives copy the permission bits and, where the user may, the owner of
// original, so a file rewritten through a copy keeps who may read it.
bool KeepOwnership(const QString &original, const QString &copy);
bool KeepOwnership(const QString &original, int copyDescriptor);

// The longest path SQLite opens, counted in bytes with the "-journal" it adds
// for the file's journal.
inline constexpr int SqlitePathLimit = 512 - 8;
// The file a name stands for: a symbolic link followed to the file it names
// (also one that does not exist yet), as an absolute path.
QString RealPath(const QString &fileName);

// The first 512 bytes of a file, read without waiting (a file replaced by a
// named pipe meanwhile); fewer when it is shorter or cannot be read.
QByteArray FileHead(const QString &fileName);
// A file that is plainly something else than a records file, told by its
// first bytes: a document of a common kind, or text in any encoding.
bool IsPlainlyAnotherKind(const QByteArray &head);

// The names under which the store writes a whole new file beside fileName
// before it takes fileName's place: a file being made, and the file
// rewritten for a protection change. A program stopped at the wrong moment
// can leave them; every open removes them when they are the program's own
// (LeftByStore, KvrRecovery.h).
QString NewCopyOf(const QString &fileName);
QString RekeyedCopyOf(const QString &fileName);

bool SyncFile(const QString &path);
bool SyncFolder(const QString &path);
// The journal and write-ahead side files of a database file.
void RemoveSideFiles(const QString &fileName);
// The file and its side files.
void RemoveWithSideFiles(const QString &fileName);
// Replaces target by source: a rename, then the folder synced.
void ReplaceFile(const QString &source, const QString &target);

}  // namespace kvr
