#include "JsonLines.h"

#include "EventExchange.h"
#include "KeloError.h"
#include "MemberExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

const QString EventsKey = QStringLiteral("Events");
const QString NameKey = QStringLiteral("Name");

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past the string of valid JSON text whose opening quote is at i.
qsizetype PastString(const QByteArray &json, qsizetype i)
{
    for (++i; i < json.size() && json[i] != '"'; ++i)
        if (json[i] == '\\')
            ++i;
    return i + 1;
}

// Where the value of valid JSON text that begins at i ends: at the comma
// after it, or at the bracket that closes the object or list holding it.
qsizetype ValueEnd(const QByteArray &json, qsizetype i)
{
    int depth = 0;
    while (i < json.size() && (depth > 0 || (json[i] != ',' && json[i] != '}' && json[i] != ']'))) {
        const char c = json[i];
        if (c == '"') {
            i = PastString(json, i);
            continue;
        }
        depth += (c == '{' || c == '[') ? 1 : (c == '}' || c == ']') ? -1 : 0;
        ++i;
    }
    return i;
}

// The members of a JSON object that QJsonDocument has read as valid, in
// their order, each key with the text of its value as written: a number
// keeps its digits (99999999999999.99 is no double), where QJsonValue
// would round it. A key given twice is there twice.
std::vector<std::pair<QString, QByteArray>> MembersAsWritten(const QByteArray &json)
{
    std::vector<std::pair<QString, QByteArray>> members;
    const qsizetype size = json.size();
    qsizetype i = json.indexOf('{') + 1;
    const auto at = [&](qsizetype k) { return k < size ? json[k] : '\0'; };
    const auto skipBlanks = [&] {
        while (IsBlank(at(i)))
            ++i;
    };
    while (i > 0 && i < size) {
        skipBlanks();
        if (at(i) != '"')
            break;
        const qsizetype keyStart = i;
        i = PastString(json, i);
        const QByteArray quotedKey = json.mid(keyStart, i - keyStart);
        const QString key = quotedKey.contains('\\')
                                ? QJsonDocument::fromJson('[' + quotedKey + ']').array().at(0).toString()
                                : QString::fromUtf8(quotedKey.mid(1, quotedKey.size() - 2));
        skipBlanks();
        ++i;  // the colon
        skipBlanks();
        const qsizetype valueStart = i;
        i = ValueEnd(json, i);
        members.emplace_back(key, json.mid(valueStart, i - valueStart).trimmed());
        if (at(i) == ',')
            ++i;
    }
    return members;
}

// The elements of a valid JSON list, each as written.
std::vector<QByteArray> ElementsAsWritten(const QByteArray &json)
{
    std::vector<QByteArray> elements;
    qsizetype i = json.indexOf('[') + 1;
    while (i > 0 && i < json.size()) {
        while (i < json.size() && IsBlank(json[i]))
            ++i;
        if (i >= json.size() || json[i] == ']')
            break;
        const qsizetype start = i;
        i = ValueEnd(json, i);
        elements.push_back(json.mid(start, i - start).trimmed());
        if (i < json.size() && json[i] == ',')
            ++i;
    }
    return elements;
}

// Each key of an object as written with its value's text; KeloError naming
// a key given twice (where QJsonObject keeps the last).
QHash<QString, QByteArray> KeysAsWritten(const QByteArray &json, const QString &where)
{
    QHash<QString, QByteArray> written;
    for (auto &[key, value] : MembersAsWritten(json)) {
        if (written.contains(key))
            throw KeloError(QStringLiteral("%1键“%2”出现了不止一次").arg(where, key));
        written.insert(key, std::move(value));
    }
    return written;
}

// A value as the CSV export writes its column; a number as written.
QString CellOf(const QString &key, const QJsonValue &value, const QByteArray &written, int line)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double:
        return written.isEmpty() ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                                 : QString::fromLatin1(written);
    case QJsonValue::Array:
    case QJsonValue::Object: break;
    }
    throw KeloError(QStringLiteral("第%1行：%2 应为文字、数、true、false 或 null").arg(line).arg(key));
}

}  // namespace

JsonLineRows RowsOfJsonLines(const QString &text)
{
    struct Line {
        int number;
        QJsonObject object;
        QHash<QString, QByteArray> written;
    };
    const QStringList known = ExchangeColumns();
    QSet<QString> present;
    std::vector<Line> lines;
    const QStringList texts = text.split(u'\n');
    for (qsizetype t = 0; t < texts.size(); ++t) {
        const int number = int(t) + 1;
        if (texts[t].trimmed().isEmpty())
            continue;
        const QByteArray bytes = texts[t].toUtf8();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            throw KeloError(QStringLiteral("第%1行不是 JSON：在第 %2 个字符处读不下去")
                                .arg(number)
                                .arg(QString::fromUtf8(bytes.left(error.offset)).toUcs4().size() + 1));
        if (!document.isObject())
            throw KeloError(QStringLiteral("第%1行不是一个 JSON 对象").arg(number));
        Line line{number, document.object(), KeysAsWritten(bytes, QStringLiteral("第%1行：").arg(number))};
        for (auto key = line.written.keyBegin(); key != line.written.keyEnd(); ++key)
            if (known.contains(*key))
                present.insert(*key);
        lines.push_back(std::move(line));
    }

    QStringList columns;
    for (const QString &column : known)
        if (present.contains(column))
            columns << column;
    JsonLineRows out;
    out.rows.push_back({0, columns});
    const QStringList eventValueColumns = EventColumns().mid(2);  // after Member and Name
    for (size_t m = 0; m < lines.size(); ++m) {
        const Line &line = lines[m];
        CsvRow row{line.number, {}};
        for (const QString &column : columns)
            row.fields << CellOf(column, line.object.value(column), line.written.value(column), line.number);
        out.rows.push_back(row);
        const QJsonValue own = line.object.value(EventsKey);
        if (own.isNull() || own.isUndefined())
            continue;
        if (!own.isArray())
            throw KeloError(QStringLiteral("第%1行：Events 应为事件的列表").arg(line.number));
        const QJsonArray events = own.toArray();
        const std::vector<QByteArray> written = ElementsAsWritten(line.written.value(EventsKey));
        // The member's name as its own column reads it, a number as written.
        const QString name =
            CellOf(NameKey, line.object.value(NameKey), line.written.value(NameKey), line.number);
        // One event more than a member has is enough for import to refuse
        // the member; the rest are not made into rows.
        for (qsizetype e = 0; e < std::min<qsizetype>(events.size(), MemberEventsMax + 1); ++e) {
            if (!events[e].isObject())
                throw KeloError(QStringLiteral("第%1行：Events 里的每个事件应为 JSON 对象").arg(line.number));
            const QHash<QString, QByteArray> eventWritten = KeysAsWritten(
                size_t(e) < written.size() ? written[size_t(e)] : QByteArray(),
                QStringLiteral("第%1行：Events 的第 %2 个事件中，").arg(line.number).arg(e + 1));
            if (out.events.empty())
                out.events.push_back({0, EventColumns()});
            CsvRow eventRow{line.number, {QString::number(m + 1), name}};
            const QJsonObject event = events[e].toObject();
            for (const QString &column : eventValueColumns)
                eventRow.fields << CellOf(column, event.value(column), eventWritten.value(column),
                                          line.number);
            out.events.push_back(eventRow);
        }
    }
    return out;
}
