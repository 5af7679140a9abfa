#include "CsvText.h"

#include "KeloError.h"

QString CsvField(const QString &text)
{
    const bool quoted =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString CsvRecord(const QStringList &fields)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString &f : fields)
        written << CsvField(f);
    return written.join(u',') + QStringLiteral("\r\n");
}

std::vector<CsvRow> ReadCsv(const QString &text)
{
    std::vector<CsvRow> rows;
    CsvRow row;
    QString field;
    bool inQuotes = false;
    bool recordStarted = false;
    int line = 1;
    int quoteLine = 0;

    auto endField = [&] {
        row.fields << field;
        field.clear();
    };
    auto endRecord = [&] {
        // A line with nothing on it is no record.
        if (recordStarted) {
            endField();
            rows.push_back(std::move(row));
        }
        row = CsvRow{};
        field.clear();
        recordStarted = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!recordStarted) {
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                    ++i;
                ++line;
                continue;
            }
            recordStarted = true;
            row.line = line;
        }
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && text[i + 1] == u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
            quoteLine = line;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRecord();
            ++line;
        } else {
            field += c;
        }
    }
    if (inQuotes)
        throw KeloError(QStringLiteral("第%1行的引号没有结束。").arg(quoteLine));
    endRecord();
    return rows;
}

CsvHeader::CsvHeader(const QStringList &names) : m_count(names.size())
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (m_columns.contains(names[i]))
            throw KeloError(QStringLiteral("表头中的列“%1”出现了不止一次").arg(names[i]));
        m_columns.insert(names[i], i);
    }
}

QString CsvHeader::cell(const CsvRow &row, const QString &column) const
{
    const qsizetype at = m_columns.value(column, -1);
    return at >= 0 && at < row.fields.size() ? row.fields[at] : QString();
}

void CsvHeader::checkFieldCount(const CsvRow &row) const
{
    if (row.fields.size() != m_count)
        throw KeloError(
            QStringLiteral("这一行有 %1 个字段，表头有 %2 个").arg(row.fields.size()).arg(m_count));
}
