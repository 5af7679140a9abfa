#include "FileChangeWatch.h"

#include "RecordStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

// How soon to look again while a modal window keeps the notice back.
constexpr int kRetryMs = 1000;

}  // namespace

FileChangeWatch::FileChangeWatch(const RecordStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { look(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            look();
    });
}

void FileChangeWatch::watchOpenFile()
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    m_told = false;
    m_file = m_store.IsOpen() && !m_store.IsReadOnly() ? m_store.FileName() : QString();
    if (!m_file.isEmpty())
        m_watcher.addPath(m_file);
}

void FileChangeWatch::look()
{
    if (m_file.isEmpty() || m_told || m_looking)
        return;
    // A file replaced by a rename is no longer watched: the new one is.
    if (m_watcher.files().isEmpty() && QFileInfo::exists(m_file))
        m_watcher.addPath(m_file);
    if (!m_store.IsOpen() || m_store.FileName() != m_file || !m_store.ChangedOnDisk())
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(kRetryMs, this, [this] { look(); });
        return;
    }
    m_told = true;
    m_looking = true;
    emit changedOnDisk();
    m_looking = false;
}
