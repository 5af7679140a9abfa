#pragma once
// A records file with side files beside it: the rollback journal of a program
// stopped inside a save, a write-ahead log, or a stale one that a sync folder
// or a careless restore left beside another copy of the file. SQLite plays
// them into the file at its next open, whether they belong to it or not, so
// they are part of what the file holds.
//
// The program does not read their formats itself. SQLite recovers a private
// copy of the file and its side files (in a folder of the user's own), the
// recovered pages are copied into a file of their own with SQLite's backup,
// which parses no schema, and that file is checked as any file is: only the
// program's objects (read from its pages before SQLite parses them), and
// SQLite's quick_check. Only then may SQLite open the real file and recover
// it, playing the checked copies of the side files (KvrSideFiles.h); until
// then neither the file nor its side files are touched.
//
// The private folder ("kelo-recovery-" and six letters, in the temporary
// folder) holds a lock for as long as its copy lives, so that the folders a
// killed program left are told from those in use and removed at the next
// open (RemoveStalePrivateFolders).

#include "KvrFile.h"
#include "KvrSideFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvr {

// Whether the file at path, one of the names the store writes a new file
// under (NewCopyOf, RekeyedCopyOf), is what a stopped program of ours left
// there: empty, a records file holding only the program's objects, or whole
// enciphered pages; and no other program holds it. Anything else is another
// program's or the user's, and is never removed.
bool LeftByStore(const QString &path);

// Removes the private folders of programs that are gone (their lock is
// free), each only when it holds nothing but the copies a recovery makes.
void RemoveStalePrivateFolders();

class RecoveredCopy {
public:
    // Where the copy comes from. LeftBeside: nobody has the file open, so
    // its side files are what a stopped program or another tool left; a
    // private copy of the file and its side files is recovered. Written:
    // another Kelo program has the file open and is writing it, so its side
    // files are that program's, in use; SQLite reads a consistent state of
    // the file (waiting out a save in progress, as it does for any reader)
    // and its backup copies it.
    enum class Source { LeftBeside, Written };

    // Makes the copy of fileName and checks it. key: the raw key of an
    // enciphered file (KvrPages.h), empty for a plain one. Throws
    // StoreFailure: SideFile, naming the side file, when the file with side
    // files left beside it is not a whole records file of the program's
    // (and saying whether the file alone is); the failure of the file itself
    // otherwise.
    RecoveredCopy(const QString &fileName, const QByteArray &key, Source source = Source::LeftBeside);
    RecoveredCopy(const RecoveredCopy &) = delete;
    RecoveredCopy &operator=(const RecoveredCopy &) = delete;

    ~RecoveredCopy();

    // The recovered file: a file of its own, with no side file, which the
    // program may write (SQLite may need to, to read it).
    QString Path() const { return m_path; }
    // The copies of the side files that were checked, for SQLite to play
    // into the file itself (KvrSideFiles.h: Guard); empty for none.
    QString JournalCopy() const { return m_journalCopy; }
    QString WalCopy() const { return m_walCopy; }

private:
    void make(const QString &fileName, const QByteArray &key, Source source);
    static void Backup(const QString &source, kvr::Access access, const QString &target,
                       const QByteArray &key);
    void recover(const QString &source, const QString &target, const QByteArray &key) const;
    QTemporaryDir m_dir;
    int m_lockFd = -1;
    QString m_path;
    QString m_journalCopy;
    QString m_walCopy;
};

}  // namespace kvr
