// The search across cases on the command line: find prints the members a
// query holds for, stats the 2 × 2 table of two queries or the distributions
// of the charts the query holds for.

#include "CaseStats.h"
#include "CliCommands.h"
#include "MemberText.h"
#include "TransformationSchools.h"

namespace {

using namespace chartsearch;

ConventionChoice ChosenConventions(const CommandLine &line)
{
    ConventionChoice choice;
    if (const auto zi = line.value(QStringLiteral("--zi-hour"))) {
        ZiHourRule rule;
        if (!ZiHourFromText(*zi, &rule))
            BadUsage(QStringLiteral("--zi-hour 应为 next-day 或 same-day，而不是“%1”").arg(*zi));
        choice.ziHour = rule;
    }
    if (const auto leap = line.value(QStringLiteral("--leap-month"))) {
        LeapMonthRule rule;
        if (!LeapMonthFromText(*leap, &rule))
            BadUsage(QStringLiteral("--leap-month 应为 next、split 或 own，而不是“%1”").arg(*leap));
        choice.leapMonth = rule;
    }
    if (const auto school = line.value(QStringLiteral("--transformations"))) {
        if (!schools::IsChoice(*school))
            BadUsage(QStringLiteral("--transformations 应为四化表的名称（%1）或整张表，而不是“%2”")
                         .arg(
                             [] {
                                 QStringList keys;
                                 for (const schools::School &s : schools::Presets())
                                     keys << s.key;
                                 return keys.join(u' ');
                             }(),
                             *school));
        choice.transformations = *school == QLatin1String("system") ? QString() : *school;
    }
    if (const auto solar = line.value(QStringLiteral("--solar-time"))) {
        if (*solar != QLatin1String("on") && *solar != QLatin1String("off"))
            BadUsage(QStringLiteral("--solar-time 应为 on 或 off，而不是“%1”").arg(*solar));
        choice.trueSolarTime = *solar == QLatin1String("on");
    }
    return choice;
}

// The query, or bad usage with the message and a mark under the place.
ChartQuery ReadQuery(const QString &text, const QueryVocabulary &vocabulary)
{
    try {
        return ParseQuery(text, vocabulary);
    } catch (const QueryError &e) {
        QString message = QStringLiteral("查询有误：") + e.message();
        if (e.position() > 0) {
            int columns = 0;
            // Wide characters (Chinese, emoji) take two columns; a
            // surrogate pair is one character.
            for (QChar c : QStringView(text).left(e.position() - 1))
                columns += c.isLowSurrogate() ? 0 : c.unicode() >= 0x1100 ? 2 : 1;
            message += QStringLiteral("\n  %1\n  %2^").arg(text, QString(columns, u' '));
        }
        throw CommandError(ExitStatus::Refused, message);
    }
}

struct SearchRun {
    std::unique_ptr<CaseSearch> search;
    std::vector<ChartQuery> queries;
};

// Runs queries over the members of the file (of --group) to the end.
SearchRun Search(const RecordStore &store, const CommandLine &line, const QStringList &texts, bool summaries)
{
    const EventIndex events(store);
    QueryVocabulary vocabulary;
    vocabulary.eventKinds = events.kinds();
    SearchRequest request;
    for (const QString &text : texts)
        request.queries.push_back(ReadQuery(text, vocabulary));
    request.conventions = ChosenConventions(line);
    request.summaries = summaries;
    if (const auto path = line.value(QStringLiteral("--group"))) {
        const RecordId group = GroupAtPath(store.Keys(), *path);
        if (group == 0)
            throw CommandError(ExitStatus::Refused, QStringLiteral("没有分组“%1”").arg(*path));
        request.members = MembersBeneath(store.Keys(), group, true);
    }
    SearchRun run;
    run.queries = request.queries;
    run.search = std::make_unique<CaseSearch>(store, std::move(request), &events);
    run.search->run();
    return run;
}

QString IdList(const std::vector<RecordId> &ids)
{
    QStringList texts;
    for (RecordId id : ids)
        texts << QString::number(id);
    return u'[' + texts.join(u',') + u']';
}

}  // namespace

ExitStatus RunFind(const CommandLine &line, CliConsole &console)
{
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadOnly, console);
    const QString query = line.operands.value(1);
    const SearchRun run = Search(store, line, {query}, false);
    const CaseSearch &search = *run.search;
    const std::vector<RecordId> found = search.found();
    const qsizetype searched = qsizetype(search.outcomes().size());
    const bool count = line.has(QStringLiteral("--count"));
    if (line.has(QStringLiteral("--json"))) {
        std::vector<RecordId> undetermined;
        for (const MemberOutcome &o : search.outcomes())
            if (o.verdict[0] == Verdict::Undetermined)
                undetermined.push_back(o.id);
        std::vector<std::pair<QString, QString>> members{
            {QStringLiteral("query"), JsonString(query)},
            {QStringLiteral("searched"), QString::number(searched)},
            {QStringLiteral("found"), count ? QString::number(found.size()) : IdList(found)},
            {QStringLiteral("undetermined"),
             count ? QString::number(undetermined.size()) : IdList(undetermined)},
            {QStringLiteral("uncast"),
             count ? QString::number(search.uncast().size()) : IdList(search.uncast())}};
        console.out(JsonObject(members) + u'\n');
        return ExitStatus::Success;
    }
    if (count) {
        console.out(QStringLiteral("%1/%2\n").arg(found.size()).arg(searched));
        return ExitStatus::Success;
    }
    QString text;
    for (RecordId id : found)
        text += QString::number(id) + u'\n';
    console.out(text);
    return ExitStatus::Success;
}

ExitStatus RunStats(const CommandLine &line, CliConsole &console)
{
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadOnly, console);
    const QString query = line.operands.value(1);
    const std::optional<QString> by = line.value(QStringLiteral("--by"));
    const bool csv = line.has(QStringLiteral("--csv"));
    const SearchRun run = Search(store, line, by ? QStringList{query, *by} : QStringList{query}, !by);
    const CaseSearch &search = *run.search;
    if (by) {
        const CrossTable table = CrossCount(search.outcomes(), query, *by);
        console.out(csv ? CrossTableCsv(table) : CrossTableText(table));
        return ExitStatus::Success;
    }
    const std::vector<Distribution> distributions = Distributions(search.outcomes(), false);
    if (csv) {
        console.out(DistributionsCsv(distributions));
        return ExitStatus::Success;
    }
    const qsizetype searched = qsizetype(search.outcomes().size());
    QString text =
        QStringLiteral("%1：%2").arg(query, CountAndShare(search.count(0, Verdict::Yes), searched));
    if (const qsizetype undetermined = search.count(0, Verdict::Undetermined))
        text += QStringLiteral("（时辰不详、无法判定的 %1 人）").arg(undetermined);
    text += u'\n';
    for (const Distribution &d : distributions)
        text += u'\n' + DistributionText(d);
    console.out(text);
    return ExitStatus::Success;
}
