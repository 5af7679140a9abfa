#pragma once
// Comma-separated text as RFC 4180 writes it: records end with CRLF; a field
// holding a comma, a quote or a line break is quoted, its quotes doubled.
// The reader also takes records ending with a bare LF, and keeps line breaks
// inside quoted fields exactly as they are.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// One field as written: quoted when it must be.
QString CsvField(const QString &text);
// One record: its fields joined by commas, ended by CRLF.
QString CsvRecord(const QStringList &fields);

struct CsvRow {
    int line = 0;  // the line of the text on which the record begins, from 1
    QStringList fields;
};

// Every record of text; empty lines between records are skipped. A quoted
// field still open at the end of the text is refused with KeloError naming
// the line it began on.
std::vector<CsvRow> ReadCsv(const QString &text);

// The columns of a header row, taken by name in any order.
class CsvHeader {
public:
    // KeloError when a column appears twice.
    explicit CsvHeader(const QStringList &names);
    bool has(const QString &column) const { return m_columns.contains(column); }
    // The text of a column in row, or empty when the header lacks it.
    QString cell(const CsvRow &row, const QString &column) const;
    // KeloError unless row has as many fields as the header.
    void checkFieldCount(const CsvRow &row) const;

private:
    QHash<QString, qsizetype> m_columns;
    qsizetype m_count = 0;
};
