#include "UsersTable.h"

#include "Gbk.h"
#include "KeloError.h"
#include "NameOrder.h"
#include "Sql.h"

#include <cmath>

namespace UsersTable {

namespace {

QByteArray declaration(const UsersFieldInfo &info)
{
    QByteArray d = QByteArray(info.name) + ' ';
    switch (info.kind) {
    case UsersFieldKind::AutoInc: return d + "INTEGER PRIMARY KEY AUTOINCREMENT";
    case UsersFieldKind::Integer: d += "INTEGER"; break;
    case UsersFieldKind::String: d += "VARCHAR(" + QByteArray::number(info.size) + ')'; break;
    case UsersFieldKind::DateTime: d += "DATETIME"; break;
    case UsersFieldKind::Boolean: d += "BOOLEAN"; break;
    case UsersFieldKind::Date: d += "DATE"; break;
    case UsersFieldKind::Currency: d += "CURRENCY"; break;
    case UsersFieldKind::Memo: d += "TEXT"; break;
    }
    const bool text = info.kind == UsersFieldKind::String || info.kind == UsersFieldKind::Memo;
    return d + (text ? " NOT NULL DEFAULT ''" : " NOT NULL DEFAULT 0");
}

// The fields after ID, joined by separator, each written by form.
template <typename Form>
QByteArray joinFields(const char *separator, Form form)
{
    QByteArray out;
    for (int i = 1; i < UsersFieldCount; ++i) {
        if (i > 1)
            out += separator;
        out += form(FieldInfo(UsersField(i)));
    }
    return out;
}

// Text of a string field as stored: refused when GBK cannot write it, cut to
// the field's size at a whole character.
QString storedText(UsersField field, const QString &text)
{
    const UsersFieldInfo &info = FieldInfo(field);
    const QString bad = FirstNonGbkCharacter(text);
    if (!bad.isEmpty())
        throw KeloError(QStringLiteral("字段 %1 含有 GBK 无法表示的字符“%2”，不能保存")
                            .arg(QLatin1String(info.name), bad));
    return info.size > 0 ? CutToGbkBytes(text, info.size) : text;
}

}  // namespace

QByteArray CreateSql()
{
    QByteArray fields;
    for (int i = 0; i < UsersFieldCount; ++i)
        fields += (i > 0 ? ", " : " ") + declaration(FieldInfo(UsersField(i)));
    return "CREATE TABLE Users (" + fields + ")";
}

QByteArray CreateByNameSql() { return "CREATE INDEX ByName ON Users (Name, Type)"; }

QByteArray ColumnList()
{
    return "ID, " + joinFields(", ", [](const UsersFieldInfo &f) { return QByteArray(f.name); });
}

QByteArray InsertSql()
{
    return "INSERT INTO Users ("
           + joinFields(", ", [](const UsersFieldInfo &f) { return QByteArray(f.name); }) + ") VALUES ("
           + joinFields(",", [](const UsersFieldInfo &) { return QByteArray("?"); }) + ")";
}

QByteArray UpdateSql()
{
    return "UPDATE Users SET "
           + joinFields(", ", [](const UsersFieldInfo &f) { return f.name + QByteArray("=?"); })
           + " WHERE ID=?";
}

void BindFields(sql::Statement &s, const UsersRecord &r)
{
    for (int i = 1; i < UsersFieldCount; ++i) {
        const auto f = UsersField(i);
        const QVariant v = r.value(f);
        switch (FieldInfo(f).kind) {
        case UsersFieldKind::AutoInc:
        case UsersFieldKind::Integer: s.bind(i, v.toLongLong()); break;
        case UsersFieldKind::Boolean: s.bind(i, qint64(v.toBool() ? 1 : 0)); break;
        case UsersFieldKind::DateTime:
        case UsersFieldKind::Currency: s.bind(i, v.toDouble()); break;
        case UsersFieldKind::Date: s.bind(i, qint64(v.toDouble())); break;
        case UsersFieldKind::String:
        case UsersFieldKind::Memo: s.bind(i, v.toString().toUtf8()); break;
        }
    }
}

UsersRecord ReadRow(const sql::Statement &s)
{
    UsersRecord r;
    for (int i = 0; i < UsersFieldCount; ++i) {
        const auto f = UsersField(i);
        switch (FieldInfo(f).kind) {
        case UsersFieldKind::AutoInc:
        case UsersFieldKind::Integer: r.setValue(f, s.int64(i)); break;
        case UsersFieldKind::Boolean: r.setValue(f, s.int64(i) != 0); break;
        case UsersFieldKind::DateTime:
        case UsersFieldKind::Date:
        case UsersFieldKind::Currency: r.setValue(f, s.real(i)); break;
        case UsersFieldKind::String:
        case UsersFieldKind::Memo: r.setValue(f, s.text(i)); break;
        }
    }
    return r;
}

void Normalise(UsersRecord &r)
{
    for (int i = 0; i < UsersFieldCount; ++i) {
        const auto f = UsersField(i);
        const auto kind = FieldInfo(f).kind;
        if (kind == UsersFieldKind::String || kind == UsersFieldKind::Memo)
            r.setValue(f, storedText(f, r.value(f).toString()));
    }
    r.Come = std::floor(r.Come);
    r.Fee = std::round(r.Fee * 10000.0) / 10000.0;
    if (!std::isfinite(r.Birthday))
        r.Birthday = 0;
    if (!std::isfinite(r.Fee))
        r.Fee = 0;
}

}  // namespace UsersTable
