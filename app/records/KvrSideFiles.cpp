#include "KvrSideFiles.h"

#include "StoreError.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace kvr {

namespace {

const char *const ReadSuffixes[] = {"-journal", "-wal"};

// What a side file's name holds when it is no regular file, in the user's
// words; empty for a regular file or none.
QString OddKindAt(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return {};
    QString link;
    if (S_ISLNK(st.st_mode)) {
        if (::stat(name.constData(), &st) != 0)
            return QStringLiteral("指向不存在文件的链接");
        link = QStringLiteral("链接，指向");
    }
    if (S_ISREG(st.st_mode))
        return {};
    QString kind = QStringLiteral("特殊文件");
    if (S_ISDIR(st.st_mode))
        kind = QStringLiteral("文件夹");
    else if (S_ISFIFO(st.st_mode))
        kind = QStringLiteral("命名管道");
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        kind = QStringLiteral("设备");
    else if (S_ISSOCK(st.st_mode))
        kind = QStringLiteral("套接字");
    return link + kind;
}

// --- the VFS "kelo-guarded"

constexpr char VfsName[] = "kelo-guarded";
// Room after the unix VFS's file object for the name of a checked copy,
// which the unix VFS keeps a pointer to for as long as the file is open.
constexpr int NameRoom = 4096;

enum class Side { Journal, Wal };

struct Pins {
    QByteArray copy[2];  // the checked copy SQLite reads, by Side
    bool made[2] = {};   // SQLite made the side file for its own write
};

sqlite3_vfs *g_unix = nullptr;
sqlite3_vfs g_guarded;
std::mutex g_mutex;
std::map<QByteArray, Pins> g_files;  // by SQLite's full path of the file

// The guarded file a side file's name belongs to, and which side it is.
Pins *PinsOf(const char *name, Side &side)
{
    if (!name)
        return nullptr;
    const size_t length = std::strlen(name);
    for (const Side s : {Side::Journal, Side::Wal}) {
        const char *suffix = ReadSuffixes[int(s)];
        const size_t n = std::strlen(suffix);
        if (length <= n || std::strcmp(name + length - n, suffix) != 0)
            continue;
        const auto found = g_files.find(QByteArray(name, int(length - n)));
        if (found == g_files.end())
            return nullptr;
        side = s;
        return &found->second;
    }
    return nullptr;
}

int GuardedOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    if (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) {
        std::lock_guard<std::mutex> hold(g_mutex);
        Side side{};
        if (Pins *pins = PinsOf(name, side)) {
            const QByteArray &copy = pins->copy[int(side)];
            if (!copy.isEmpty()) {
                if (copy.size() >= NameRoom)
                    return SQLITE_CANTOPEN;
                char *room = reinterpret_cast<char *>(file) + g_unix->szOsFile;
                std::memcpy(room, copy.constData(), size_t(copy.size()) + 1);
                return g_unix->xOpen(g_unix, room, file, flags & ~SQLITE_OPEN_CREATE, outFlags);
            }
            if (flags & SQLITE_OPEN_CREATE)
                pins->made[int(side)] = true;
        }
    }
    return g_unix->xOpen(g_unix, name, file, flags, outFlags);
}

int GuardedAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        Side side{};
        if (const Pins *pins = PinsOf(name, side)) {
            if (!pins->copy[int(side)].isEmpty()) {
                *result = 1;
                return SQLITE_OK;
            }
            if (!pins->made[int(side)]) {
                *result = 0;  // another tool's: never played into the file
                return SQLITE_OK;
            }
        }
    }
    return g_unix->xAccess(g_unix, name, flags, result);
}

int GuardedDelete(sqlite3_vfs *, const char *name, int syncFolder)
{
    bool pinned = false;
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        Side side{};
        if (Pins *pins = PinsOf(name, side)) {
            pinned = !pins->copy[int(side)].isEmpty();
            pins->copy[int(side)].clear();
            pins->made[int(side)] = false;
        }
    }
    const int rc = g_unix->xDelete(g_unix, name, syncFolder);
    // A checked copy was played: the side file at the name is done with,
    // also when somebody removed it meanwhile.
    return pinned && rc == SQLITE_IOERR_DELETE_NOENT ? SQLITE_OK : rc;
}

void RegisterVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_unix = sqlite3_vfs_find(nullptr);
        g_guarded = *g_unix;
        g_guarded.pNext = nullptr;
        g_guarded.zName = VfsName;
        g_guarded.szOsFile = g_unix->szOsFile + NameRoom;
        g_guarded.xOpen = GuardedOpen;
        g_guarded.xDelete = GuardedDelete;
        g_guarded.xAccess = GuardedAccess;
        sqlite3_vfs_register(&g_guarded, 0);
    });
}

// The name SQLite gives the file, from which it names the side files.
QByteArray FullPath(const QString &fileName)
{
    RegisterVfs();
    QByteArray full(g_unix->mxPathname + 1, '\0');
    const QByteArray name = QFile::encodeName(fileName);
    if (g_unix->xFullPathname(g_unix, name.constData(), full.size(), full.data()) != SQLITE_OK)
        return name;
    return QByteArray(full.constData());
}

}  // namespace

QStringList SideFilesOf(const QString &fileName)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString path = fileName + QLatin1String(suffix);
        const QString odd = OddKindAt(path);
        if (!odd.isEmpty())
            throw StoreFailure(StoreError::Kind::OddSideFile,
                               QStringLiteral("%1 is no regular file").arg(path),
                               QFileInfo(path).fileName() + QStringLiteral("：") + odd);
    }
    QStringList found;
    for (const char *suffix : ReadSuffixes) {
        const QString path = fileName + QLatin1String(suffix);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            found << path;
    }
    return found;
}

const char *GuardedVfs()
{
    RegisterVfs();
    return VfsName;
}

void Guard(const QString &fileName, const QString &journalCopy, const QString &walCopy)
{
    const QByteArray key = FullPath(fileName);
    std::lock_guard<std::mutex> hold(g_mutex);
    Pins &pins = g_files[key];
    pins = Pins{};
    pins.copy[int(Side::Journal)] = QFile::encodeName(journalCopy);
    pins.copy[int(Side::Wal)] = QFile::encodeName(walCopy);
}

void Unpin(const QString &fileName)
{
    const QByteArray key = FullPath(fileName);
    std::lock_guard<std::mutex> hold(g_mutex);
    const auto found = g_files.find(key);
    if (found != g_files.end())
        for (QByteArray &copy : found->second.copy)
            copy.clear();
}

void Unguard(const QString &fileName)
{
    const QByteArray key = FullPath(fileName);
    std::lock_guard<std::mutex> hold(g_mutex);
    g_files.erase(key);
}

}  // namespace kvr
