#include "JsonLines.h"

#include "EventExchange.h"
#include "FeeAmount.h"
#include "KeloError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

const QString EventsKey = QStringLiteral("Events");

// A value as the CSV export writes its column.
QString CellOf(const QString &key, const QJsonValue &value, int line)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double:
        // The fee with its four places, as the store gives it back; other
        // numbers in their shortest form that reads back the same.
        return key == QLatin1String("Fee")
                   ? FeeText(value.toDouble())
                   : QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
    case QJsonValue::Object: break;
    }
    throw KeloError(QStringLiteral("第%1行：%2 应为文字、数、true、false 或 null").arg(line).arg(key));
}

}  // namespace

std::vector<CsvRow> RowsOfJsonLines(const QString &text)
{
    struct Line {
        int number;
        QJsonObject object;
    };
    std::vector<Line> lines;
    QStringList columns;
    const QStringList texts = text.split(u'\n');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const int number = int(i) + 1;
        const QByteArray bytes = texts[i].trimmed().toUtf8();
        if (bytes.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw KeloError(error.error != QJsonParseError::NoError
                                ? QStringLiteral("第%1行不是 JSON：在第 %2 个字节处读不下去")
                                      .arg(number)
                                      .arg(error.offset + 1)
                                : QStringLiteral("第%1行不是一个 JSON 对象").arg(number));
        const QJsonObject object = document.object();
        for (auto key = object.begin(); key != object.end(); ++key)
            if (key.key() != EventsKey && !columns.contains(key.key()))
                columns << key.key();
        lines.push_back({number, object});
    }

    std::vector<CsvRow> rows{{0, columns}};
    std::vector<CsvRow> events;
    for (size_t m = 0; m < lines.size(); ++m) {
        const Line &line = lines[m];
        CsvRow row{line.number, {}};
        for (const QString &column : columns)
            row.fields << CellOf(column, line.object.value(column), line.number);
        rows.push_back(row);
        const QJsonValue own = line.object.value(EventsKey);
        if (own.isNull() || own.isUndefined())
            continue;
        if (!own.isArray())
            throw KeloError(QStringLiteral("第%1行：Events 应为事件的列表").arg(line.number));
        for (const QJsonValue &event : own.toArray()) {
            if (!event.isObject())
                throw KeloError(QStringLiteral("第%1行：Events 里的每个事件应为 JSON 对象").arg(line.number));
            CsvRow eventRow{line.number,
                            {QString::number(m + 1), line.object.value(QStringLiteral("Name")).toString()}};
            for (const QString &column : EventColumns().mid(2))
                eventRow.fields << CellOf(column, event[column], line.number);
            events.push_back(eventRow);
        }
    }
    if (!events.empty()) {
        rows.push_back({0, EventColumns()});
        rows.insert(rows.end(), events.begin(), events.end());
    }
    return rows;
}
