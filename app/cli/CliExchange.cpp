// Members out of a file as CSV or JSON lines, and members from CSV into a
// file, all of them or none.

#include "BirthFactsTable.h"
#include "CliCommands.h"
#include "CsvText.h"
#include "EventExchange.h"
#include "JsonLines.h"
#include "MemberExchange.h"
#include "MemberText.h"
#include "MemberTransfer.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QStringDecoder>

#include <algorithm>

QString ReadUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CommandError(ExitStatus::Failed,
                           QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw CommandError(ExitStatus::Failed,
                           QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw CommandError(ExitStatus::Refused, QStringLiteral("“%1”不是 UTF-8 文本").arg(path));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

namespace {

// The root of the file's tree.
RecordId RootOf(const RecordStore &store)
{
    for (const KeyEntry &e : store.Keys().ById())
        if (e.type == TypeRoot)
            return e.id;
    throw CommandError(ExitStatus::Failed, QStringLiteral("数据库中没有根分组“显示全部”"));
}

// The groups of an import by their path below the root, each group made
// when its parent holds none of that name (the first made is taken when it
// holds several). Paths already met are remembered: the key index's child
// lists are rebuilt after every write, so a lookup per row would make a
// large import slow.
class GroupsByPath {
public:
    explicit GroupsByPath(RecordStore &store) : m_store(store), m_root(RootOf(store)) {}

    RecordId groupOf(const QStringList &names)
    {
        RecordId parent = m_root;
        QString path;
        for (const QString &name : names) {
            path += u'\n' + name;
            auto known = m_known.constFind(path);
            if (known != m_known.constEnd()) {
                parent = *known;
                continue;
            }
            RecordId found = 0;
            for (const RecordId child : m_store.Keys().ChildrenOf(parent)) {
                const KeyEntry *e = m_store.Key(child);
                if (e && e->type == TypeGroup && e->name == name && (found == 0 || child < found))
                    found = child;
            }
            if (found == 0) {
                UsersRecord group = FreshUsersRecord();
                group.Type = TypeGroup;
                group.ParentID = parent;
                group.Name = name;
                found = m_store.InsertRecord(group);
            }
            m_known.insert(path, found);
            parent = found;
        }
        return parent;
    }

private:
    RecordStore &m_store;
    RecordId m_root;
    QHash<QString, RecordId> m_known;
};

}  // namespace

ExportedMembers ExportMembers(const RecordStore &store, bool csv)
{
    ExportedMembers out;
    // The store reads what its checks forbid as the defaults; the user hears
    // which members that changes.
    for (const kvr::ForbiddenFacts &row : kvr::FindForbiddenBirthFacts(store.handle()))
        if (row.ofMember)
            out.warnings << QStringLiteral("警告：成员 %1 的出生资料（BirthFacts）不合规定，按默认值导出：%2")
                                .arg(row.id)
                                .arg(row.reasons.join(u'；'));
    for (const kvr::ForbiddenEvent &row : kvr::FindForbiddenEvents(store.handle()))
        if (row.ofMember)
            out.warnings << QStringLiteral("警告：%1，没有导出").arg(ForbiddenEventText(row));
    QString &text = out.text;
    if (csv)
        text = CsvRecord(ExchangeColumns());
    // The events section names each member by the number of its row.
    QString events;
    int number = 0;
    for (const KeyEntry &e : store.Keys().ById()) {
        if (e.type != TypeMember)
            continue;
        ++number;
        const UsersRecord member = store.ReadRecord(e.id);
        const QString group = JoinGroupPath(GroupNames(store.Keys(), member.ParentID));
        const std::vector<LifeEvent> own = store.EventsOf(e.id);
        if (csv) {
            text += CsvRecord(ExchangeValues(member, group));
            for (const LifeEvent &event : own)
                events += CsvRecord(EventValues(number, member.Name, event));
            continue;
        }
        QString line = ExchangeJson(member, group);
        if (!own.empty()) {
            line.chop(1);
            line += QStringLiteral(",\"Events\":") + EventsJson(own) + u'}';
        }
        text += line + u'\n';
    }
    if (!events.isEmpty())
        text += QStringLiteral("\r\n") + CsvRecord(EventColumns()) + events;
    out.members = number;
    return out;
}

ExitStatus RunExport(const CommandLine &line, CliConsole &console)
{
    const bool csv = line.has(QStringLiteral("--csv"));
    const bool json = line.has(QStringLiteral("--json"));
    if (csv == json)
        BadUsage(QStringLiteral("export 需要 --csv 或 --json 之一"));
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadOnly, console);
    const ExportedMembers out = ExportMembers(store, csv);
    for (const QString &warning : out.warnings)
        console.err(warning + u'\n');
    console.out(out.text);
    return ExitStatus::Success;
}

ImportedMembers ImportMembers(RecordStore &store, const QString &text, const QString &dataFile)
{
    ImportedMembers done;
    std::vector<CsvRow> rows;     // the members' header row, then theirs
    std::vector<CsvRow> section;  // the events' header row, then theirs
    try {
        // One JSON list of the whole file is neither form: refused, never
        // read as a CSV file of no rows.
        if (text.trimmed().startsWith(u'[') && QJsonDocument::fromJson(text.toUtf8()).isArray())
            throw KeloError(QStringLiteral("整个文件是一个 JSON 列表；import 读的是每行一个成员的 JSON 对象"
                                           "（export --json 所写的格式）"));
        if (text.trimmed().startsWith(u'{')) {
            // The JSON lines of export --json: the events come with their
            // members, never taken for a header.
            JsonLineRows read = RowsOfJsonLines(text);
            rows = std::move(read.rows);
            section = std::move(read.events);
        } else {
            rows = ReadCsv(text);
            if (!rows.empty()) {
                const auto events = std::find_if(rows.begin() + 1, rows.end(),
                                                 [](const CsvRow &row) { return IsEventHeader(row.fields); });
                section.assign(events, rows.end());
                rows.erase(events, rows.end());
            }
        }
    } catch (const CommandError &) {
        throw;
    } catch (const KeloError &e) {
        throw CommandError(ExitStatus::Refused, QStringLiteral("“%1”：%2").arg(dataFile, e.message()));
    }
    if (rows.empty())
        throw CommandError(ExitStatus::Refused, QStringLiteral("“%1”没有表头").arg(dataFile));
    std::optional<ExchangeHeader> header;
    try {
        header.emplace(rows.front().fields);
    } catch (const KeloError &e) {
        throw CommandError(ExitStatus::Refused, QStringLiteral("“%1”：%2").arg(dataFile, e.message()));
    }

    // Every row is checked before anything is stored: the members, then
    // the events of the section after them. A refused member keeps its
    // place (and name), so that its events are read under their own member.
    std::vector<ImportedMember> members;
    QStringList &refused = done.refused;
    for (auto row = rows.begin() + 1; row != rows.end(); ++row) {
        try {
            members.push_back(header->read(*row));
        } catch (const KeloError &e) {
            refused << QStringLiteral("第%1行：%2").arg(row->line).arg(e.message());
            ImportedMember placeholder;
            placeholder.record.Name = header->nameOf(*row);
            members.push_back(placeholder);
        }
    }
    std::vector<ImportedEvent> events;
    if (!section.empty()) {
        // A member's events past the most a member has are refused once,
        // at the first of them.
        std::vector<int> eventsOfMember(members.size() + 1, 0);
        try {
            const EventHeader eventHeader(section.front().fields);
            for (auto row = section.begin() + 1; row != section.end(); ++row) {
                try {
                    ImportedEvent e = eventHeader.read(*row, members);
                    const int count = ++eventsOfMember[size_t(e.memberNumber)];
                    if (count == MemberEventsMax + 1)
                        throw KeloError(TooManyImportedEventsText(
                            e.memberNumber, members[size_t(e.memberNumber) - 1].record.Name));
                    if (count <= MemberEventsMax)
                        events.push_back(std::move(e));
                } catch (const KeloError &e) {
                    refused << QStringLiteral("第%1行：%2").arg(row->line).arg(e.message());
                }
            }
        } catch (const KeloError &e) {
            refused << QStringLiteral("第%1行：%2").arg(section.front().line).arg(e.message());
        }
    }
    if (!refused.isEmpty())
        return done;

    RecordStore::Batch batch(store);
    GroupsByPath groups(store);
    for (ImportedMember &m : members) {
        m.record.ParentID = groups.groupOf(m.groups);
        store.InsertRecord(m.record);
    }
    std::vector<LifeEvent> stored;
    stored.reserve(events.size());
    for (ImportedEvent &e : events) {
        e.event.member = members[e.memberNumber - 1].record.ID;
        stored.push_back(std::move(e.event));
    }
    store.AddEvents(stored);
    batch.commit();
    done.members = int(members.size());
    done.events = int(events.size());
    return done;
}

ExitStatus RunImport(const CommandLine &line, CliConsole &console)
{
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadWrite, console);
    const QString dataFile = line.operands.value(1);
    const ImportedMembers done = ImportMembers(store, ReadUtf8File(dataFile), dataFile);
    if (!done.refused.isEmpty()) {
        console.err(done.refused.join(u'\n') + u'\n');
        console.err(QStringLiteral("有 %1 行被拒绝，没有导入任何成员。\n").arg(done.refused.size()));
        return ExitStatus::Refused;
    }
    console.out(QString::number(done.members) + u'\n');
    if (done.events > 0)
        console.out(QStringLiteral("事件 %1\n").arg(done.events));
    return ExitStatus::Success;
}
