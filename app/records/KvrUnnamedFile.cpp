#include "KvrUnnamedFile.h"

#include "KeloError.h"
#include "KvrFile.h"

#include <sqlite3.h>

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace kvr {

namespace {

constexpr char VfsName[] = "kelo-unnamed";
constexpr char NamePrefix[] = "kelo-unnamed-";
constexpr int PathRoom = 32;  // "/proc/self/fd/" and a descriptor

sqlite3_vfs *g_unix = nullptr;
sqlite3_vfs g_unnamed;

// The descriptor a name gives, when it is an unnamed file's own name (not
// its journal's or log's).
int DescriptorOf(const char *name)
{
    if (!name || std::strncmp(name, NamePrefix, sizeof NamePrefix - 1) != 0)
        return -1;
    const char *digits = name + sizeof NamePrefix - 1;
    int fd = 0;
    for (const char *p = digits; *p; ++p) {
        if (*p < '0' || *p > '9' || p - digits > 9)
            return -2;
        fd = fd * 10 + (*p - '0');
    }
    return *digits ? fd : -2;
}

bool IsUnnamed(const char *name)
{
    return name && std::strncmp(name, NamePrefix, sizeof NamePrefix - 1) == 0;
}

// The unix VFS opens the file anew through /proc/self/fd; the path lives in
// the room after the unix VFS's own file object, as long as the file.
int UnnamedOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    if (!IsUnnamed(name))
        return g_unix->xOpen(g_unix, name, file, flags, outFlags);
    const int fd = DescriptorOf(name);
    if (fd < 0)
        return SQLITE_CANTOPEN;  // a journal or log: the file is written without
    char *path = reinterpret_cast<char *>(file) + g_unix->szOsFile;
    std::snprintf(path, PathRoom, "/proc/self/fd/%d", fd);
    return g_unix->xOpen(g_unix, path, file, flags & ~SQLITE_OPEN_CREATE, outFlags);
}

int UnnamedDelete(sqlite3_vfs *, const char *name, int syncFolder)
{
    return IsUnnamed(name) ? SQLITE_OK : g_unix->xDelete(g_unix, name, syncFolder);
}

int UnnamedAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    if (!IsUnnamed(name))
        return g_unix->xAccess(g_unix, name, flags, result);
    *result = 0;  // no journal or log beside an unnamed file
    return SQLITE_OK;
}

int UnnamedFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    if (!IsUnnamed(name))
        return g_unix->xFullPathname(g_unix, name, size, out);
    sqlite3_snprintf(size, out, "%s", name);
    return SQLITE_OK;
}

void RegisterVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_unix = sqlite3_vfs_find(nullptr);
        g_unnamed = *g_unix;
        g_unnamed.pNext = nullptr;
        g_unnamed.zName = VfsName;
        g_unnamed.szOsFile = g_unix->szOsFile + PathRoom;
        g_unnamed.xOpen = UnnamedOpen;
        g_unnamed.xDelete = UnnamedDelete;
        g_unnamed.xAccess = UnnamedAccess;
        g_unnamed.xFullPathname = UnnamedFullPathname;
        sqlite3_vfs_register(&g_unnamed, 0);
    });
}

}  // namespace

UnnamedFile::UnnamedFile(const QString &folder)
{
    RegisterVfs();
    m_fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // SQLite reaches the file through /proc: without it, no unnamed file.
    if (m_fd >= 0 && ::access(SqlitePath(m_fd).constData(), F_OK) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

UnnamedFile::~UnnamedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray UnnamedFile::SqlitePath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

QByteArray UnnamedFile::SqliteName() const { return NamePrefix + QByteArray::number(m_fd); }

QByteArray UnnamedFile::SqliteUri() const { return "file:" + SqliteName() + "?vfs=" + VfsName; }

const char *UnnamedFile::SqliteVfs()
{
    RegisterVfs();
    return VfsName;
}

void UnnamedFile::Publish(const QString &stagingName, const QString &target)
{
    const QByteArray staging = QFile::encodeName(stagingName);
    if (::fsync(m_fd) != 0)
        throw KeloError(QStringLiteral("cannot sync the new file: %1").arg(qt_error_string(errno)));
    ::unlink(staging.constData());
    if (::linkat(AT_FDCWD, SqlitePath(m_fd).constData(), AT_FDCWD, staging.constData(), AT_SYMLINK_FOLLOW)
        != 0)
        throw KeloError(
            QStringLiteral("cannot name the new file %1: %2").arg(stagingName, qt_error_string(errno)));
    try {
        ReplaceFile(stagingName, target);
    } catch (...) {
        ::unlink(staging.constData());
        throw;
    }
}

int UnnamedFile::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

}  // namespace kvr
