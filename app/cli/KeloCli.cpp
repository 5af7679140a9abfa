// The command line of kelo-cli: the usage text, reading the arguments, the
// password of an enciphered file, and where a failing command ends.

#include "KeloCli.h"

#include "CliCommands.h"
#include "ErrorPath.h"
#include "EventExchange.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString WaitOption = QStringLiteral("--wait");
// The longest wait for a file's lock a script may ask for: a day.
constexpr double LongestWaitSeconds = 86400;

struct CommandForm {
    const char *name;
    int operands;              // FILE, and the data file of import
    QStringList valueOptions;  // every command takes --wait as well
    QStringList flagOptions;
    ExitStatus (*run)(const CommandLine &, CliConsole &);
    int optionalOperands = 0;  // taken after the operands when given
    // The command's operands as the usage text writes them, for the message
    // of one missing; none: FILE (and the data file of import).
    const char *synopsis = nullptr;
};

// The options of find and stats: the group searched, the conventions chosen.
QStringList SearchOptions()
{
    return {QStringLiteral("--group"), QStringLiteral("--zi-hour"), QStringLiteral("--leap-month"),
            QStringLiteral("--transformations"), QStringLiteral("--solar-time")};
}

const std::vector<CommandForm> &Commands()
{
    static const std::vector<CommandForm> commands = {{
        {"new", 1, {}, {QStringLiteral("--force")}, RunNew},
        {"check", 1, {}, {}, RunCheck},
        {"add",
         1,
         {QStringLiteral("--name"), QStringLiteral("--sex"), QStringLiteral("--birth"),
          QStringLiteral("--parent")},
         {QStringLiteral("--lunar"), QStringLiteral("--leap"), QStringLiteral("--private")},
         RunAdd},
        {"list", 1, {}, {QStringLiteral("--json")}, RunList},
        {"export", 1, {}, {QStringLiteral("--csv"), QStringLiteral("--json")}, RunExport},
        {"import", 2, {}, {}, RunImport},
        {"protect", 1, {}, {}, RunProtect},
        {"unprotect", 1, {}, {}, RunUnprotect},
        {"event",
         5,
         {QStringLiteral("--note")},
         {},
         RunEvent,
         0,
         "event add FILE ID DATE KIND [--note TEXT]"},
        {"events", 1, {}, {QStringLiteral("--json")}, RunEvents, 1},
        {"find",
         2,
         SearchOptions(),
         {QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("--undetermined")},
         RunFind,
         0,
         "find FILE QUERY [--json] [--count] [--undetermined]"},
        {"stats",
         2,
         SearchOptions() << QStringLiteral("--by"),
         {QStringLiteral("--csv")},
         RunStats,
         0,
         "stats FILE QUERY [--by QUERY] [--csv]"},
        {"charts",
         1,
         {QStringLiteral("--group"), QStringLiteral("--pdf"), QStringLiteral("--json")},
         {},
         RunCharts,
         0,
         "charts FILE [--group PATH] [--pdf OUT.pdf] [--json OUT.json]"},
    }};
    return commands;
}

// The seconds of --wait (0 when not given); bad usage when they are no
// number of seconds a script may wait.
double WaitSeconds(const CommandLine &line)
{
    const std::optional<QString> text = line.value(WaitOption);
    if (!text)
        return 0;
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*(\d+(\.\d*)?|\.\d+)\s*$)"));
    const double seconds = decimal.match(*text).hasMatch() ? text->toDouble() : -1;
    if (!(seconds >= 0 && seconds <= LongestWaitSeconds))
        BadUsage(
            QStringLiteral("--wait 应为 0 到 %1 之间的秒数，而不是“%2”").arg(LongestWaitSeconds).arg(*text));
    return seconds;
}

CommandLine Parse(const CommandForm &form, const QStringList &arguments)
{
    CommandLine line;
    line.command = arguments.first();
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            line.operands << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("--help")) {
            line.flags.insert(argument);
            return line;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString option = equals < 0 ? argument : argument.left(equals);
        if (line.values.contains(option) || line.flags.contains(option))
            BadUsage(QStringLiteral("选项 %1 给了不止一次").arg(option));
        if (form.valueOptions.contains(option) || option == WaitOption) {
            if (equals >= 0)
                line.values.insert(option, argument.mid(equals + 1));
            else if (i + 1 < arguments.size())
                line.values.insert(option, arguments[++i]);
            else
                BadUsage(QStringLiteral("选项 %1 缺少它的值").arg(option));
        } else if (form.flagOptions.contains(option) && equals < 0) {
            line.flags.insert(option);
        } else {
            BadUsage(QStringLiteral("命令 %1 没有选项 %2").arg(line.command, argument));
        }
    }
    if (line.operands.size() < form.operands)
        BadUsage(form.synopsis
                     ? QStringLiteral("缺少参数，应写作 kelo-cli %1").arg(QLatin1String(form.synopsis))
                 : form.operands == 1 ? QStringLiteral("缺少数据库文件")
                                      : QStringLiteral("缺少数据库文件或要导入的文件"));
    if (line.operands.size() > form.operands + form.optionalOperands)
        BadUsage(QStringLiteral("多余的参数“%1”").arg(line.operands[form.operands + form.optionalOperands]));
    WaitSeconds(line);
    return line;
}

// The arguments with a --wait given before the command moved among the
// command's options, where Parse takes it as any other.
QStringList WaitAfterCommand(QStringList arguments)
{
    QStringList wait;
    while (!arguments.isEmpty()
           && (arguments.first() == WaitOption || arguments.first().startsWith(WaitOption + u'='))) {
        wait << arguments.takeFirst();
        if (wait.last() == WaitOption) {
            if (arguments.isEmpty())
                BadUsage(QStringLiteral("选项 --wait 缺少它的值"));
            wait << arguments.takeFirst();
        }
    }
    if (!arguments.isEmpty())
        arguments = QStringList{arguments.first()} + wait + arguments.mid(1);
    return arguments;
}

// The password prompt of the store: KELO_PASSWORD given once, or up to three
// entries typed on the terminal, as the program asks.
RecordStore::PasswordPrompt CurrentPassword(CliConsole &console)
{
    RecordStore::PasswordPrompt prompt;
    if (const std::optional<QString> given = console.environment("KELO_PASSWORD")) {
        auto asked = std::make_shared<bool>(false);
        prompt.ask = [given, asked](QString &password) {
            if (*asked)
                return false;
            *asked = true;
            password = *given;
            return true;
        };
        return prompt;
    }
    prompt.ask = [&console](QString &password) {
        const std::optional<QString> typed = console.askHidden(QStringLiteral("输入密码："));
        if (typed)
            password = *typed;
        return typed.has_value();
    };
    prompt.wrong = [&console] { console.err(QStringLiteral("密码错误，请重新输入。\n")); };
    return prompt;
}

}  // namespace

QString KeloCliUsage()
{
    return QStringLiteral(
               "usage: kelo-cli [--wait SECONDS] COMMAND FILE ...\n"
               "       kelo-cli new FILE [--force]\n"
               "       kelo-cli check FILE\n"
               "       kelo-cli add FILE --name NAME --sex M|F --birth \"YYYY-MM-DD HH:MM\"\n"
               "                         [--lunar [--leap]] [--parent ID] [--private]\n"
               "       kelo-cli list FILE [--json]\n"
               "       kelo-cli export FILE --csv|--json\n"
               "       kelo-cli import FILE DATA.csv|DATA.json\n"
               "       kelo-cli event add FILE ID DATE KIND [--note TEXT]\n"
               "       kelo-cli events FILE [ID] [--json]\n"
               "       kelo-cli find FILE QUERY [--json] [--count] [--undetermined] [SEARCH OPTIONS]\n"
               "       kelo-cli stats FILE QUERY [--by QUERY] [--csv] [SEARCH OPTIONS]\n"
               "       kelo-cli charts FILE [--group PATH] [--pdf OUT.pdf] [--json OUT.json]\n"
               "       kelo-cli protect FILE\n"
               "       kelo-cli unprotect FILE\n"
               "\n"
               "new        a records file with the eight default records (--force replaces a file)\n"
               "check      checks the tables, every page of the file and the values of the birth facts\n"
               "           and of the events\n"
               "add        files a member under the group ID (default 1, the root) and prints its ID;\n"
               "           --lunar reads the date as a lunar date, --leap for a leap month\n"
               "list       every record by ID, tab-separated, or one JSON object a line\n"
               "export     the members as CSV or JSON lines, with the path of their group; their life\n"
               "           events follow as a second CSV section, or as Events in each JSON line\n"
               "import     the members of a CSV file and the events of its second section (or of the\n"
               "           JSON lines export writes), all or none; prints how many members (and on a\n"
               "           second line, how many events)\n"
               "event add  records a life event of the member ID and prints its number; DATE is\n"
               "           YYYY, YYYY-MM or YYYY-MM-DD, KIND a kind or sub-kind of the list:\n"
               "           %1\n"
               "events     every member's events (or those of ID) by date, tab-separated or JSON lines\n"
               "find       the IDs of the members whose chart the query holds for, one a line;\n"
               "           --count prints FOUND/SEARCHED, --json one object with the lists;\n"
               "           --undetermined lists instead the members whose hour is unknown and\n"
               "           whom the query holds for in some 时辰 only, each with those 时辰\n"
               "stats      with --by, the 2 x 2 table of QUERY (rows) and the --by query (columns);\n"
               "           without, the count of QUERY and the distributions of the 命宫 main stars,\n"
               "           the bureaus and the 命宫 branches over the members it holds for (QUERY\n"
               "           全部 for every member); --csv as CSV\n"
               "charts     the charts of the members beneath a group, its subgroups' too (PATH as\n"
               "           亲戚/远房; default the whole file), one landscape page a chart into one\n"
               "           PDF and/or as JSON with each chart's text (one of the two at least);\n"
               "           prints how many charts\n"
               "protect    enciphers the file with a new password; unprotect deciphers it\n"
               "\n"
               "QUERY      conditions joined by 且 或 非 (and or not) and parentheses: 紫微@命宫,\n"
               "           化忌@夫妻, 紫微化科, 擎羊@三方(命宫), 命宫>忌>夫妻, 自化禄@财帛, 命宫=子,\n"
               "           局=水二局, 年干=甲 (the chart's lunar year), 日柱=甲子, 事件=离婚\n"
               "SEARCH OPTIONS  --group PATH searches the members beneath a group (its subgroups\n"
               "           too); each member is cast by its own conventions unless --zi-hour\n"
               "           next-day|same-day, --leap-month next|split|own, --transformations\n"
               "           KEY|TABLE or --solar-time on|off chooses one for all. A member whose hour\n"
               "           is unknown is found when the query holds for each of the twelve 时辰\n"
               "\n"
               "--wait SECONDS  while another Kelo program holds the file, tries again for up to\n"
               "           SECONDS (default 0: refused at once); before the command or among its options\n"
               "\n"
               "KELO_PASSWORD      the password of an enciphered file\n"
               "KELO_NEW_PASSWORD  the new password of protect\n"
               "Without them the password is asked on the terminal. Texts are UTF-8.\n"
               "Exit status: 0 done; 1 the file could not be opened, read or written;\n"
               "2 bad usage or a refused record.\n")
        .arg(EventKindsText(QStringLiteral("\n           ")));
}

StoreError RetryWhileInUse(const CommandLine &line, const std::function<bool(StoreError &)> &attempt)
{
    const QDeadlineTimer deadline(qint64(std::ceil(WaitSeconds(line) * 1000)));
    for (;;) {
        StoreError error;
        if (attempt(error))
            return {};
        if (error.kind != StoreError::Kind::InUse || deadline.hasExpired())
            return error;
        // The holder's write takes some milliseconds; a random pause keeps
        // two waiting scripts from asking in step.
        const qint64 pause = QRandomGenerator::global()->bounded(5, 30);
        QThread::msleep(std::min<qint64>(pause, std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

void OpenRecords(RecordStore &store, const CommandLine &line, RecordStore::OpenMode mode, CliConsole &console)
{
    // A fresh prompt each time: the password of KELO_PASSWORD is given once
    // per prompt.
    const StoreError error = RetryWhileInUse(line, [&](StoreError &failed) {
        return store.OpenDatabase(line.file(), CurrentPassword(console), mode, &failed);
    });
    if (error)
        StoreFailed(error);
    if (mode == RecordStore::OpenMode::ReadWrite && store.IsReadOnly())
        StoreFailed(
            StoreError{StoreError::Kind::ReadOnly, store.FileName(), QStringLiteral("opened read-only")});
}

int RunKeloCli(const QStringList &arguments, CliConsole &console)
{
    try {
        const auto help = [&console] {
            console.out(KeloCliUsage());
            return int(ExitStatus::Success);
        };
        const QStringList commandLine = WaitAfterCommand(arguments);
        if (commandLine.isEmpty())
            BadUsage(QStringLiteral("缺少命令"));
        const QString &command = commandLine.first();
        if (command == QLatin1String("--help") || command == QLatin1String("-h")
            || command == QLatin1String("help"))
            return help();
        for (const CommandForm &form : Commands()) {
            if (command != QLatin1String(form.name))
                continue;
            const CommandLine line = Parse(form, commandLine);
            return line.has(QStringLiteral("--help")) ? help() : int(form.run(line, console));
        }
        BadUsage(QStringLiteral("未知的命令“%1”").arg(command));
    } catch (const CommandError &e) {
        qCWarning(lcCommand).noquote() << "kelo-cli stopped:" << e.cause();
        console.err(e.message() + u'\n');
        if (e.withUsage())
            console.err(KeloCliUsage());
        return int(e.status());
    } catch (const std::exception &e) {
        qCWarning(lcCommand).noquote() << "kelo-cli stopped:" << CauseOf(e);
        console.err(MessageOf(e) + u'\n');
        return int(ExitStatus::Failed);
    }
}
