#include "KvrRecovery.h"

#include "KvrFile.h"
#include "KvrPages.h"
#include "KvrSchema.h"
#include "Sql.h"
#include "StoreError.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

namespace kvr {

namespace {

const char *const SideSuffixes[] = {"-journal", "-wal"};

// Closes a connection when it goes out of scope.
struct Connection {
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

void CopyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to))
        throw StoreFailure(StoreError::Kind::Other,
                           QStringLiteral("no private copy of %1: %2").arg(from, source.errorString()));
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

QStringList SideFilesOf(const QString &fileName)
{
    QStringList found;
    for (const char *suffix : SideSuffixes)
        if (QFileInfo::exists(fileName + QLatin1String(suffix)))
            found << fileName + QLatin1String(suffix);
    return found;
}

RecoveredCopy::RecoveredCopy(const QString &fileName, const QByteArray &key, Source source)
{
    if (!m_dir.isValid())
        throw StoreFailure(StoreError::Kind::Other,
                           QStringLiteral("no private folder for a recovery: %1").arg(m_dir.errorString()));
    m_path = m_dir.filePath(QStringLiteral("recovered.kvr"));
    if (source == Source::Written) {
        Backup(fileName, Access::ReadOnly, m_path, key);
        CheckWhole(m_path, key);
        return;
    }
    const QStringList sides = SideFilesOf(fileName);
    const QString copy = m_dir.filePath(QStringLiteral("copy.kvr"));
    CopyFile(fileName, copy);
    for (const QString &side : sides)
        CopyFile(side, copy + side.mid(fileName.size()));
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
            CopyFile(fileName, alone);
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
    // The copy is no longer needed: only the recovered file stays.
    QFile::remove(source);
    for (const char *suffix : SideSuffixes)
        QFile::remove(source + QLatin1String(suffix));
    QFile::remove(source + QLatin1String("-shm"));
}

}  // namespace kvr
