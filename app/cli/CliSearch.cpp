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

// The columns a character takes in a terminal: two for the wide ones
// (Chinese, Japanese, Korean, fullwidth forms, most emoji), none for marks
// that combine with the character before and for joiners, one for others.
int TerminalColumns(char32_t c)
{
    if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F)
        || (c >= 0xE0100 && c <= 0xE01EF))
        return 0;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format: return 0;
    default: break;
    }
    static constexpr std::pair<char32_t, char32_t> kWide[] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
        {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
        {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
        {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
        {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
        {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
        {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
        {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
        {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
        {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
        {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
        {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
        {0x30000, 0x3FFFD}};
    for (const auto &[first, last] : kWide)
        if (c >= first && c <= last)
            return 2;
    return 1;
}

// The line that puts a mark under the character at place (the text's own
// index, from 1) of text, both lines written after the same indent: the
// text's tabs are copied, so the terminal takes both to the same tab stop.
QString CaretLine(const QString &text, int place)
{
    QString line;
    const QList<uint> characters = QStringView(text).left(place - 1).toUcs4();
    for (const uint c : characters)
        line += c == u'\t' ? QString(u'\t') : QString(TerminalColumns(char32_t(c)), u' ');
    return line + u'^';
}

// The query, or bad usage with the message and a mark under the place.
ChartQuery ReadQuery(const QString &text, const QueryVocabulary &vocabulary)
{
    try {
        return ParseQuery(text, vocabulary);
    } catch (const QueryError &e) {
        QString message = QStringLiteral("查询有误：") + e.message();
        if (e.position() > 0)
            message += QStringLiteral("\n  %1\n  %2").arg(text, CaretLine(text, e.position()));
        throw CommandError(ExitStatus::Refused, message);
    }
}

struct SearchRun {
    std::unique_ptr<CaseSearch> search;
    std::vector<ChartQuery> queries;
};

// Runs queries over the members of the file (of --group) to the end.
SearchRun Search(const RecordStore &store, const CommandLine &line, const QStringList &texts, bool summaries,
                 bool allHours = false)
{
    const EventIndex events(store);
    QueryVocabulary vocabulary;
    vocabulary.eventKinds = events.kinds();
    SearchRequest request;
    for (const QString &text : texts)
        request.queries.push_back(ReadQuery(text, vocabulary));
    request.conventions = ChosenConventions(line);
    request.summaries = summaries;
    request.allHours = allHours;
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
    // --undetermined lists the members the query cannot decide, each with
    // the 时辰 it holds in, in place of those it holds for.
    const bool listUndetermined = line.has(QStringLiteral("--undetermined"));
    const SearchRun run = Search(store, line, {query}, false, listUndetermined);
    const CaseSearch &search = *run.search;
    const std::vector<RecordId> found = search.found();
    const std::vector<MemberOutcome> undetermined = search.undetermined();
    const qsizetype searched = qsizetype(search.outcomes().size());
    const bool count = line.has(QStringLiteral("--count"));
    if (line.has(QStringLiteral("--json"))) {
        std::vector<RecordId> undeterminedIds;
        for (const MemberOutcome &o : undetermined)
            undeterminedIds.push_back(o.id);
        std::vector<std::pair<QString, QString>> members{
            {QStringLiteral("query"), JsonString(query)},
            {QStringLiteral("searched"), QString::number(searched)},
            {QStringLiteral("found"), count ? QString::number(found.size()) : IdList(found)},
            {QStringLiteral("undetermined"),
             count ? QString::number(undeterminedIds.size()) : IdList(undeterminedIds)},
            {QStringLiteral("uncast"),
             count ? QString::number(search.uncast().size()) : IdList(search.uncast())}};
        if (listUndetermined && !count) {
            // Each undetermined member with its 时辰: [{"ID":18,"hours":["子","丑"]}].
            QStringList objects;
            for (const MemberOutcome &o : undetermined) {
                QStringList hours;
                for (const QString &hour : HourNames(o.hours[0]))
                    hours << JsonString(hour);
                objects << JsonObject({{QStringLiteral("ID"), QString::number(o.id)},
                                       {QStringLiteral("hours"), u'[' + hours.join(u',') + u']'}});
            }
            members.push_back({QStringLiteral("undeterminedHours"), u'[' + objects.join(u',') + u']'});
        }
        console.out(JsonObject(members) + u'\n');
        return ExitStatus::Success;
    }
    if (count) {
        console.out(QStringLiteral("%1/%2\n")
                        .arg(listUndetermined ? undetermined.size() : found.size())
                        .arg(searched));
        return ExitStatus::Success;
    }
    QString text;
    if (listUndetermined) {
        for (const MemberOutcome &o : undetermined)
            text += QString::number(o.id) + u'\t' + HourNames(o.hours[0]).join(u' ') + u'\n';
    } else {
        for (RecordId id : found)
            text += QString::number(id) + u'\n';
    }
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
