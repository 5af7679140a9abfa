// The commands on the records of one file: making it, checking it, filing a
// member and listing every record.

#include "BirthFactsTable.h"
#include "CliCommands.h"
#include "ErrorPath.h"
#include "EventExchange.h"
#include "MemberCheck.h"
#include "MemberText.h"
#include "Sql.h"

#include <QFileInfo>

ExitStatus RunNew(const CommandLine &line, CliConsole &)
{
    const QString file = line.file();
    // The program asks before it replaces a file; here --force is the answer.
    if (QFileInfo::exists(file) && !line.has(QStringLiteral("--force")))
        throw CommandError(ExitStatus::Failed,
                           QStringLiteral("文件“%1”已经存在；要用新数据库替换它，请加 --force。").arg(file));
    // A folder that is not there is named as such, not as a missing file.
    if (file.isEmpty())
        BadUsage(QStringLiteral("new 需要数据库文件名"));
    if (const QFileInfo folder(QFileInfo(file).absolutePath()); !folder.isDir())
        throw CommandError(
            ExitStatus::Failed,
            folder.exists()
                ? QStringLiteral("“%1”不是文件夹，无法在其中新建数据库。").arg(folder.filePath())
                : QStringLiteral("文件夹“%1”不存在，无法在其中新建数据库。").arg(folder.filePath()));
    const StoreError error =
        RetryWhileInUse(line, [&](StoreError &failed) { return RecordStore::NewDatabase(file, &failed); });
    if (error)
        StoreFailed(error);
    return ExitStatus::Success;
}

ExitStatus RunCheck(const CommandLine &line, CliConsole &console)
{
    RecordStore store;
    // Opening checks what the file holds and runs the quick check.
    OpenRecords(store, line, RecordStore::OpenMode::ReadOnly, console);
    QStringList problems;
    QString cause;
    try {
        // The full check also compares the index ByName with the table.
        sql::Statement s(store.handle(), "PRAGMA integrity_check");
        while (s.step())
            if (const QString found = s.text(0); found != QLatin1String("ok"))
                problems << found;
        // What SQLite takes but the program's own checks forbid.
        for (const kvr::ForbiddenFacts &row : kvr::FindForbiddenBirthFacts(store.handle()))
            problems << ForbiddenFactsText(row);
        for (const kvr::ForbiddenEvent &row : kvr::FindForbiddenEvents(store.handle()))
            problems << ForbiddenEventText(row);
    } catch (const std::exception &e) {
        cause = CauseOf(e);
        problems << MessageOf(e);
    }
    if (problems.isEmpty()) {
        console.out(QStringLiteral("ok\n"));
        return ExitStatus::Success;
    }
    const StoreError damaged{StoreError::Kind::Damaged, store.FileName(), cause};
    throw CommandError(ExitStatus::Failed, damaged.message() + u'\n' + problems.join(u'\n'), cause);
}

ExitStatus RunAdd(const CommandLine &line, CliConsole &console)
{
    const std::optional<QString> name = line.value(QStringLiteral("--name"));
    const std::optional<QString> sex = line.value(QStringLiteral("--sex"));
    const std::optional<QString> birthText = line.value(QStringLiteral("--birth"));
    if (!name || !sex || !birthText)
        BadUsage(QStringLiteral("add 需要 --name、--sex 和 --birth"));
    if (*sex != QLatin1String("M") && *sex != QLatin1String("F"))
        BadUsage(QStringLiteral("--sex 应为 M（男）或 F（女），而不是“%1”").arg(*sex));
    const bool lunar = line.has(QStringLiteral("--lunar"));
    if (line.has(QStringLiteral("--leap")) && !lunar)
        BadUsage(QStringLiteral("--leap 只用于阴历日期（--lunar）"));
    const std::optional<BirthEntry> birth =
        BirthEntryFromText(*birthText, lunar ? BirthCalendar::Lunar : BirthCalendar::Gregorian,
                           line.has(QStringLiteral("--leap")));
    if (!birth)
        BadUsage(QStringLiteral("--birth 应写作 \"YYYY-MM-DD HH:MM\"，而不是“%1”").arg(*birthText));
    RecordId parent = 1;
    if (const std::optional<QString> parentText = line.value(QStringLiteral("--parent"))) {
        bool ok = false;
        parent = parentText->toLongLong(&ok);
        if (!ok)
            BadUsage(QStringLiteral("--parent 应为分组的 ID，而不是“%1”").arg(*parentText));
    }

    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadWrite, console);
    // Members are filed in a group or the root, never under a member.
    const KeyEntry *container = store.Key(parent);
    if (!container)
        throw CommandError(ExitStatus::Refused, QStringLiteral("没有 ID 为 %1 的分组").arg(parent));
    if (container->type == TypeMember)
        throw CommandError(
            ExitStatus::Refused,
            QStringLiteral("ID 为 %1 的记录是成员“%2”，不是分组").arg(parent).arg(container->name));

    UsersRecord member = FreshUsersRecord();  // Come is today
    member.ParentID = parent;
    member.Type = TypeMember;
    member.Name = *name;
    member.Sex = *sex == QLatin1String("M");
    member.Privacy = line.has(QStringLiteral("--private"));
    try {
        CheckMember(member, *birth);
        CheckStorable(member);
    } catch (const KeloError &refused) {
        throw CommandError(ExitStatus::Refused, refused.message(), refused.cause());
    }
    const RecordId id = store.InsertRecord(member);
    console.out(QString::number(id) + u'\n');
    return ExitStatus::Success;
}

ExitStatus RunList(const CommandLine &line, CliConsole &console)
{
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadOnly, console);
    const bool json = line.has(QStringLiteral("--json"));
    QString text;
    for (const RecordId id : store.IdsById()) {
        const UsersRecord record = store.ReadRecord(id);
        text += (json ? RecordJson(record) : RecordLine(record)) + u'\n';
    }
    console.out(text);
    return ExitStatus::Success;
}
