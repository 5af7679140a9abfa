#pragma once
// The JSON lines of export --json read back as the rows of the CSV export,
// so that import takes either file through the same checks: one object a
// line, its keys the columns (a true or false as 1 or 0, null as empty, a
// number as written back), and each member's Events as rows of the events
// section under that member's number.

#include "CsvText.h"

#include <QString>
#include <vector>

// The header row, the member rows, then (when any member has events) the
// events' header row and their rows; each row keeps the line of its
// member. KeloError naming the line for a line that is no JSON object, or
// a value that is a list or an object where a column's text belongs.
std::vector<CsvRow> RowsOfJsonLines(const QString &text);
