#pragma once
// The JSON lines of export --json read back as the rows of the CSV export,
// so that import takes either file through the same checks: one object a
// line, its keys the columns (a true or false as 1 or 0, null as empty, a
// number as its digits were written), and each member's Events as rows of
// the events section under that member's number.

#include "CsvText.h"

#include <QString>
#include <vector>

struct JsonLineRows {
    std::vector<CsvRow> rows;    // the header row, then a row a member
    std::vector<CsvRow> events;  // the events' header row and their rows; empty when none
};

// The rows of the members and of their events, each row keeping the line
// of its member. The columns are those of the export that any line has;
// other keys are ignored, as the CSV import ignores other columns.
// KeloError naming the line for a line that is no JSON object, a key given
// twice (in the line or in one of its events), or a list or an object where
// a column's text belongs.
JsonLineRows RowsOfJsonLines(const QString &text);
