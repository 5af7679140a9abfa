#pragma once
// The table Users in SQL, made from the field table of UsersRecord.h: its
// CREATE statement, the column lists of reading and writing a record, and the
// rules a record obeys as it is stored.

#include "UsersRecord.h"

#include <QByteArray>

namespace sql {
class Statement;
}

namespace UsersTable {

// CREATE TABLE Users (...) with the 25 fields in their order; ID is the
// autoincrement key, so numbers of deleted records are not given again.
QByteArray CreateSql();
// The index ByName on (Name, Type), in SQLite's own collation: the list's
// GBK order is kept in memory, so any SQLite tool reads and checks the file.
QByteArray CreateByNameSql();
// "ID, ParentID, ..., Memo".
QByteArray ColumnList();
// INSERT of every field but ID; UPDATE of every field but ID, ID bound last.
QByteArray InsertSql();
QByteArray UpdateSql();

// Binds every field but ID to the parameters 1..24 in field order.
void BindFields(sql::Statement &statement, const UsersRecord &record);
// The record of a row read with ColumnList().
UsersRecord ReadRow(const sql::Statement &statement);

// The record as it is stored: text GBK cannot write is refused with a
// KeloError naming the field, text longer than its field is cut at a whole
// character, Come is a whole day, Fee has four decimals, and instants that
// are no numbers become 0.
void Normalise(UsersRecord &record);

}  // namespace UsersTable
