#include "EventExchange.h"

#include "KeloError.h"
#include "MemberText.h"

namespace {

const QString MemberColumn = QStringLiteral("Member");
const QString NameColumn = QStringLiteral("Name");
const QString DateColumn = QStringLiteral("Date");
const QString KindColumn = QStringLiteral("Kind");
const QString SubKindColumn = QStringLiteral("SubKind");
const QString NoteColumn = QStringLiteral("Note");

QString NullOr(const QString &text) { return text.isEmpty() ? QStringLiteral("null") : JsonString(text); }

}  // namespace

QStringList EventColumns()
{
    return {MemberColumn, NameColumn, DateColumn, KindColumn, SubKindColumn, NoteColumn};
}

bool IsEventHeader(const QStringList &fields)
{
    return !fields.isEmpty() && fields.front() == MemberColumn && fields.contains(DateColumn)
           && fields.contains(KindColumn);
}

QStringList EventValues(int memberNumber, const QString &memberName, const LifeEvent &e)
{
    return {QString::number(memberNumber), memberName, e.date.text(), e.kind, e.subKind, e.note};
}

QString EventsJson(const std::vector<LifeEvent> &events)
{
    QStringList objects;
    for (const LifeEvent &e : events)
        objects << JsonObject({{DateColumn, JsonString(e.date.text())},
                               {KindColumn, JsonString(e.kind)},
                               {SubKindColumn, NullOr(e.subKind)},
                               {NoteColumn, NullOr(e.note)}});
    return u'[' + objects.join(u',') + u']';
}

EventHeader::EventHeader(const QStringList &names) : m_header(names) {}

ImportedEvent EventHeader::read(const CsvRow &row, const std::vector<ImportedMember> &members) const
{
    m_header.checkFieldCount(row);
    ImportedEvent imported;
    imported.line = row.line;
    const QString number = m_header.cell(row, MemberColumn).trimmed();
    bool ok = false;
    imported.memberNumber = number.toInt(&ok);
    if (!ok || imported.memberNumber < 1 || imported.memberNumber > int(members.size()))
        throw KeloError(
            QStringLiteral("Member 应为成员行的序号（1 到 %1），而不是“%2”").arg(members.size()).arg(number));
    const QString name = m_header.cell(row, NameColumn);
    const QString memberName = members[imported.memberNumber - 1].record.Name;
    if (!name.isEmpty() && name != memberName)
        throw KeloError(QStringLiteral("第 %1 个成员是“%2”，不是“%3”").arg(number, memberName, name));
    LifeEvent &e = imported.event;
    e.date = EventDate::Parse(m_header.cell(row, DateColumn));
    e.kind = m_header.cell(row, KindColumn).trimmed();
    e.subKind = m_header.cell(row, SubKindColumn).trimmed();
    e.note = m_header.cell(row, NoteColumn);
    CheckLifeEvent(e);
    return imported;
}

QString TooManyImportedEventsText(int memberNumber, const QString &memberName)
{
    return QStringLiteral("第 %1 个成员“%2”的事件多于 %3 个：一位成员最多记 %3 个事件")
        .arg(memberNumber)
        .arg(memberName)
        .arg(MemberEventsMax);
}

QString EventKindsText(const QString &between)
{
    QStringList lines;
    for (const EventKind &k : EventKinds())
        lines << (k.subKinds.isEmpty() ? k.name
                                       : QStringLiteral("%1（%2）").arg(k.name, k.subKinds.join(u' ')));
    return lines.join(between);
}

std::pair<QString, QString> EventKindOfWord(const QString &word)
{
    if (const auto kind = KindFromWord(word.trimmed()))
        return *kind;
    throw KeloError(QStringLiteral("事件类别“%1”不在列表中；可用的类别（括号里是细类）：%2")
                        .arg(word, EventKindsText(QStringLiteral("、"))));
}

QString EventLine(const LifeEvent &e, const QString &memberName)
{
    return QStringList{QString::number(e.eventId),
                       QString::number(e.member),
                       oneCell(memberName),
                       e.date.text(),
                       e.kind,
                       oneCell(e.subKind),
                       oneCell(e.note)}
        .join(u'\t');
}

QString EventJson(const LifeEvent &e, const QString &memberName)
{
    return JsonObject({{QStringLiteral("EventID"), QString::number(e.eventId)},
                       {QStringLiteral("ID"), QString::number(e.member)},
                       {NameColumn, JsonString(memberName)},
                       {DateColumn, JsonString(e.date.text())},
                       {KindColumn, JsonString(e.kind)},
                       {SubKindColumn, NullOr(e.subKind)},
                       {NoteColumn, NullOr(e.note)}});
}

QString ForbiddenEventText(const kvr::ForbiddenEvent &row)
{
    return QStringLiteral("Events 中编号为 %1 的事件（成员 ID %2）：%3")
        .arg(row.eventId)
        .arg(row.member)
        .arg(row.reasons.join(u'；'));
}
