#include "MemberText.h"

#include "BirthInstant.h"
#include "KeyIndex.h"

#include <QSet>

QString oneCell(const QString &text)
{
    QString cell = text;
    for (QChar &c : cell)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return cell;
}

namespace {

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString kindText(int type)
{
    switch (type) {
    case TypeMember: return QStringLiteral("成员");
    case TypeGroup: return QStringLiteral("分组");
    case TypeRoot: return QStringLiteral("全部");
    }
    return QString::number(type);
}

}  // namespace

QString BirthdayText(double instant)
{
    const DayAndMinute at = SplitInstant(instant);
    return at.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + twoDigits(at.minute / 60) + u':'
           + twoDigits(at.minute % 60);
}

QString BirthdayText(double instant, bool hourUnknown)
{
    return hourUnknown ? SplitInstant(instant).date.toString(QStringLiteral("yyyy-MM-dd"))
                       : BirthdayText(instant);
}

QString ComeText(double date) { return KeloToDate(date).toString(QStringLiteral("yyyy-MM-dd")); }

QString JsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString JsonObject(const std::vector<std::pair<QString, QString>> &members)
{
    QStringList parts;
    for (const auto &[key, value] : members)
        parts << JsonString(key) + u':' + value;
    return u'{' + parts.join(u',') + u'}';
}

QString RecordJson(const UsersRecord &record)
{
    std::vector<std::pair<QString, QString>> members;
    for (int i = 0; i < UsersFieldCount; ++i) {
        const auto field = UsersField(i);
        const UsersFieldInfo &info = FieldInfo(field);
        const QVariant v = record.value(field);
        QString json;
        switch (info.kind) {
        case UsersFieldKind::AutoInc:
        case UsersFieldKind::Integer: json = QString::number(v.toLongLong()); break;
        case UsersFieldKind::Boolean: json = JsonBool(v.toBool()); break;
        case UsersFieldKind::DateTime:
            json = JsonString(BirthdayText(v.toDouble(), record.Facts.HourUnknown));
            break;
        case UsersFieldKind::Date: json = JsonString(ComeText(v.toDouble())); break;
        case UsersFieldKind::Currency: json = FeeText(v.toDouble()); break;
        case UsersFieldKind::String:
        case UsersFieldKind::Memo: json = JsonString(v.toString()); break;
        }
        members.emplace_back(QLatin1String(info.name), json);
    }
    return JsonObject(members);
}

QString RecordLine(const UsersRecord &r)
{
    QStringList cells{QString::number(r.ID), QString::number(r.ParentID), kindText(r.Type), oneCell(r.Name)};
    if (r.Type == TypeMember)
        cells << SexText(r.Sex)
              << (r.Facts.HourUnknown ? BirthdayText(r.Birthday, true) + QStringLiteral(" 时辰不详")
                                      : BirthdayText(r.Birthday))
              << ComeText(r.Come) << (r.Privacy ? QStringLiteral("保密") : QString());
    else
        cells << QString() << QString() << ComeText(r.Come) << QString();
    return cells.join(u'\t');
}

QStringList GroupNames(const KeyIndex &keys, RecordId parentId)
{
    QStringList names;
    QSet<RecordId> seen;  // a damaged file may link a group back to itself
    for (const KeyEntry *e = keys.Find(parentId); e && e->type == TypeGroup && !seen.contains(e->id);
         e = keys.Find(e->parentId)) {
        seen.insert(e->id);
        names.prepend(e->name);
    }
    return names;
}

QString JoinGroupPath(const QStringList &names)
{
    QStringList escaped;
    for (QString name : names) {
        name.replace(u'\\', QStringLiteral("\\\\"));
        name.replace(u'/', QStringLiteral("\\/"));
        escaped << name;
    }
    return escaped.join(u'/');
}

RecordId GroupAtPath(const KeyIndex &keys, const QString &path)
{
    RecordId group = 0;
    for (const KeyEntry &e : keys.ById())
        if (e.type == TypeRoot)
            group = e.id;
    for (const QString &name : SplitGroupPath(path)) {
        RecordId found = 0;
        for (const RecordId child : keys.ChildrenOf(group)) {
            const KeyEntry *e = keys.Find(child);
            if (e && e->type == TypeGroup && e->name == name && (found == 0 || child < found))
                found = child;
        }
        if (found == 0)
            return 0;
        group = found;
    }
    return group;
}

QStringList SplitGroupPath(const QString &path)
{
    QStringList names;
    QString name;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == u'\\' && i + 1 < path.size()) {
            name += path[++i];
        } else if (c == u'/') {
            if (!name.isEmpty())
                names << name;
            name.clear();
        } else {
            name += c;
        }
    }
    if (!name.isEmpty())
        names << name;
    return names;
}

QString ForbiddenFactsText(const kvr::ForbiddenFacts &row)
{
    return QStringLiteral("BirthFacts 中 ID 为 %1 的行：%2").arg(row.id).arg(row.reasons.join(u'；'));
}
