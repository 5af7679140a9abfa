#pragma once
// Members with their life events out of an open records file and into one,
// as kelo-cli export and import move them, for the command line and the
// program's 导出… and 导入… alike.

#include "RecordStore.h"

#include <QString>
#include <QStringList>

// The text of a UTF-8 file (a byte-order mark dropped); KeloError when it
// cannot be read or is no UTF-8.
QString ReadUtf8File(const QString &path);

struct ExportedMembers {
    QString text;          // CSV (the events as a second section) or JSON lines
    QStringList warnings;  // values the file forbids, written as their defaults
    int members = 0;
};
ExportedMembers ExportMembers(const RecordStore &store, bool csv);

struct ImportedMembers {
    int members = 0;  // stored
    int events = 0;
    QStringList refused;  // "第N行：why" for each line refused; nothing stored then
};
// Reads the members (and the events) of a CSV or JSON-lines text, checks
// every one, and stores all of them in one batch, each under the group of
// its path (made when missing), or none when a line is refused. KeloError
// when the text has no header or one that cannot be read; dataFile names
// the text in the messages.
ImportedMembers ImportMembers(RecordStore &store, const QString &text, const QString &dataFile);
