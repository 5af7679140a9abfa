#pragma once
// The side files SQLite keeps beside a records file: the rollback journal
// ("-journal"), the write-ahead log ("-wal") and its index ("-shm").
//
// SQLite plays a journal or log it finds beside a file into that file at its
// next read, whoever put it there. The store therefore checks what it would
// play in a private copy first (KvrRecovery.h), and the connection it writes
// the file through uses a VFS of ours ("kelo-guarded") that lets SQLite see
// only two kinds of side file: the checked copies the store pins for the
// file, read in place of whatever now stands at the side file's name, and
// the journal SQLite makes itself for a write, until it deletes it. A
// journal or log put beside the file by another tool while the program has
// it open is not seen, so it is never played into the file.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kvr {

// The side files SQLite reads at its next open of fileName: its "-journal"
// and "-wal", those that exist. Throws StoreFailure (Kind::OddSideFile)
// naming the first of "-journal", "-wal" and "-shm" that is no regular file
// (a named pipe, a device, a folder, a socket, or a link to one or to
// nothing), before anything reads it.
QStringList SideFilesOf(const QString &fileName);

// The name of the VFS that guards a file's side files, for OpenConnection.
const char *GuardedVfs();

// While a connection to fileName through GuardedVfs() is open: Guard before
// it opens, Unguard once it is closed. Until Unpin, SQLite sees the file's
// journal and log as the checked copies journalCopy and walCopy (each
// "<name>-journal" or "<name>-wal" beside an existing file <name>, or empty
// for none), whatever stands at their names now; it deletes the real names
// when it is done with them.
void Guard(const QString &fileName, const QString &journalCopy = {}, const QString &walCopy = {});
void Unpin(const QString &fileName);
void Unguard(const QString &fileName);

}  // namespace kvr
