#pragma once
// A records file written off to the side without a name, and named only when
// it is whole: a new file, or a file rewritten for a protection change.
// Linux makes such a file in a folder with O_TMPFILE; SQLite writes it
// through a small VFS of ours ("kelo-unnamed") that hands the unix VFS the
// file's /proc/self/fd path and refuses a journal or log for it (it is
// written with journal_mode OFF: until it is named, nobody else can see it,
// and a failure discards it). A program killed while it writes such a file
// leaves nothing behind: no half-made database, and no plain-text copy of an
// enciphered one. Only the short moment between its naming and its rename
// over the target leaves a name, the staging name the store removes at every
// open.
//
// Where the file system cannot make unnamed files, Valid() is false and the
// store falls back to a named copy beside the target.

#include <QByteArray>
#include <QString>

namespace kvr {

class UnnamedFile {
public:
    // An unnamed file in folder, readable and writable by the user alone.
    explicit UnnamedFile(const QString &folder);
    // Closes the file: unless it was published, it is gone.
    ~UnnamedFile();
    UnnamedFile(const UnnamedFile &) = delete;
    UnnamedFile &operator=(const UnnamedFile &) = delete;

    bool Valid() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // The name and the VFS to open it with sqlite3_open_v2, and the URI for
    // ATTACH on a connection opened with SQLITE_OPEN_URI.
    QByteArray SqliteName() const;
    QByteArray SqliteUri() const;
    static const char *SqliteVfs();

    // Gives the file the name stagingName, syncs, and renames it over
    // target (both in the file's folder), then syncs the folder. KeloError
    // with the cause when a step fails; the target is then as it was.
    void Publish(const QString &stagingName, const QString &target);
    // Hands the descriptor over (to the file's lock): the file stays open
    // until its new owner closes it.
    int Release();

private:
    static QByteArray SqlitePath(int fd);
    int m_fd = -1;
};

}  // namespace kvr
