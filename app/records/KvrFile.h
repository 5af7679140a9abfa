#pragma once
// A kvr file on disk, below the store: SQLite connections to it with the
// collation of names and the key of a password, the checks that it is
// readable and whole, and the file-system steps that make a change durable
// (sync, rename over, side files). Failures throw KeloError with the reason.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace kvr {

// The fixed cipher settings of an enciphered file (see RecordStore.h).
inline constexpr int KdfIterations = 64000;
inline constexpr int CipherPageSize = 4096;

// Key material of a password: never empty, so an empty password enciphers.
QByteArray KeyMaterial(const QString &password);
// The fixed cipher settings on a schema of the connection ("main", or an
// attached one).
void ApplyCipherSettings(sqlite3 *db, const QByteArray &schema);

// A connection to an existing file (or a new one with create), with the
// collation of names and, when given, the key; nothing is read yet.
sqlite3 *OpenConnection(const QString &fileName, bool create, const QByteArray *key);
// Reads the schema once: false when the key is wrong or the file is no
// database or is damaged where it starts.
bool Readable(sqlite3 *db);
// Full sync of every write and a larger page cache.
void SetConnectionPragmas(sqlite3 *db);
// PRAGMA quick_check; KeloError unless "ok".
void QuickCheck(sqlite3 *db);
// The single integer a query returns, -1 when it returns no row.
qint64 Count(sqlite3 *db, const char *query);

bool SyncFile(const QString &path);
bool SyncFolder(const QString &path);
// The journal and write-ahead side files of a database file.
void RemoveSideFiles(const QString &fileName);
// Replaces target by source: a rename, then the folder synced.
void ReplaceFile(const QString &source, const QString &target);

}  // namespace kvr
