// The commands on members' life events: recording one, and listing them.

#include "CliCommands.h"
#include "EventExchange.h"

namespace {

// The ID of an operand; bad usage when it is no whole number.
RecordId IdOf(const QString &text)
{
    bool ok = false;
    const RecordId id = text.trimmed().toLongLong(&ok);
    if (!ok)
        BadUsage(QStringLiteral("ID 应为成员的 ID（整数），而不是“%1”").arg(text));
    return id;
}

// A refusal of the records' checks, with their message.
[[noreturn]] void Refused(const KeloError &e)
{
    throw CommandError(ExitStatus::Refused, e.message(), e.cause());
}

// ID must name a member of the open file.
void RequireMember(const RecordStore &store, RecordId id)
{
    const KeyEntry *e = store.Key(id);
    if (!e)
        throw CommandError(ExitStatus::Refused, QStringLiteral("没有 ID 为 %1 的成员").arg(id));
    if (e->type != TypeMember)
        throw CommandError(ExitStatus::Refused,
                           QStringLiteral("ID 为 %1 的记录“%2”不是成员，不能记事件").arg(id).arg(e->name));
}

}  // namespace

ExitStatus RunEvent(const CommandLine &given, CliConsole &console)
{
    if (given.operands.front() != QLatin1String("add"))
        BadUsage(QStringLiteral("event 后应为 add，而不是“%1”").arg(given.operands.front()));
    // FILE first, as every command has it.
    CommandLine line = given;
    line.operands.removeFirst();
    LifeEvent event;
    event.member = IdOf(line.operands[1]);
    try {
        event.date = EventDate::Parse(line.operands[2]);
        std::tie(event.kind, event.subKind) = EventKindOfWord(line.operands[3]);
        event.note = line.value(QStringLiteral("--note")).value_or(QString());
        CheckLifeEvent(event);
    } catch (const KeloError &e) {
        Refused(e);
    }
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadWrite, console);
    RequireMember(store, event.member);
    if (const qint64 count = store.EventCountOf(event.member); count >= MemberEventsMax)
        throw CommandError(ExitStatus::Refused, TooManyEventsText(store.Key(event.member)->name, count));
    const qint64 id = store.AddEvent(event);
    console.out(QString::number(id) + u'\n');
    return ExitStatus::Success;
}

ExitStatus RunEvents(const CommandLine &line, CliConsole &console)
{
    const bool json = line.has(QStringLiteral("--json"));
    const std::optional<RecordId> only =
        line.operands.size() > 1 ? std::optional(IdOf(line.operands[1])) : std::nullopt;
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadOnly, console);
    if (only)
        RequireMember(store, *only);
    QString text;
    for (const KeyEntry &e : store.Keys().ById()) {
        if (e.type != TypeMember || (only && e.id != *only))
            continue;
        for (const LifeEvent &event : store.EventsOf(e.id))
            text += (json ? EventJson(event, e.name) : EventLine(event, e.name)) + u'\n';
    }
    console.out(text);
    return ExitStatus::Success;
}
