#pragma once
// What a records file may hold, checked before anything else is read from
// it, and the conversions that bring an older file to the present form.
//
// A kvr file is a file users receive from others, so it is opened only when
// every object in it is one this program makes: the tables Users and
// ExtensionData and the index ByName in exactly the program's form, the
// tables of the program's later features, and SQLite's own bookkeeping
// tables. A view, a trigger, a virtual table or any other table or index
// makes it "not a Kelo database", before any of them is used.

#include "KvrPages.h"

#include <QByteArray>
#include <vector>

struct sqlite3;

namespace kvr {

// CREATE TABLE ExtensionData: one row holding up to 2048 bytes (DBFileTag).
QByteArray CreateExtensionSql();
// The index ByName of files made before the file kept no collation of its
// own: Name under the collation GBK, which other tools do not know.
QByteArray LegacyByNameSql();

// Throws StoreFailure (not a Kelo database) unless the rows of sqlite_master
// (read with FilePages, before SQLite parses them) name only the objects the
// program makes, in their forms.
void CheckSchema(const std::vector<SchemaRow> &rows);
// The rows of sqlite_master as SQLite reads them on an open connection, for
// a check once SQLite has parsed them.
std::vector<SchemaRow> SchemaRowsOf(sqlite3 *db);

// Brings a file opened for writing to the present form, each step once and
// in a transaction of its own: the rollback journal instead of a write-ahead
// log (the file alone then holds every saved record), and the index ByName
// without the collation GBK (the list order is kept in memory).
void ConvertForWriting(sqlite3 *db);

}  // namespace kvr
