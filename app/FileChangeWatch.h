#pragma once
// Notices when the records file the window has open for writing is changed
// by another program: overwritten in place (a copy, a restore, a sync),
// replaced, moved or deleted. The store then refuses every write; the window
// is told at once, so that the user can open the file again before typing
// an edit that could not be saved. It looks when the file system reports a
// change to the file and when the program becomes the active one, and tells
// of each change once, never while a modal window is up.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

class RecordStore;

class FileChangeWatch : public QObject {
    Q_OBJECT
public:
    FileChangeWatch(const RecordStore &store, QObject *parent = nullptr);

    // Watches the store's open file from now on (after every open); nothing
    // when none is open.
    void watchOpenFile();

signals:
    // The open file is no longer as the program last wrote it.
    void changedOnDisk();

private:
    void look();

    const RecordStore &m_store;
    QFileSystemWatcher m_watcher;
    QString m_file;
    bool m_told = false;
    bool m_looking = false;
};
