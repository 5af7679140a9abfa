#include "CaseSearch.h"

#include "BirthInstant.h"

#include <algorithm>

namespace chartsearch {

namespace {

bool Contains(const std::vector<RecordId> &sorted, RecordId id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// A query's verdicts over the charts of the twelve 时辰: yes when it held for
// every one, no when for none.
struct Tally {
    bool yes = false, no = false;
    Verdict verdict() const { return yes && no ? Verdict::Undetermined : yes ? Verdict::Yes : Verdict::No; }
};

}  // namespace

CaseSearch::CaseSearch(const RecordStore &store, SearchRequest request, const EventIndex *events)
    : m_request(std::move(request)), m_reader(std::make_unique<MemberBirthReader>(store))
{
    if (m_request.queries.empty() || m_request.queries.size() > size_t(kMaxQueries))
        throw KeloError(QStringLiteral("一次查找应有一到两个查询"));
    for (const ChartQuery &query : m_request.queries) {
        m_needs |= query.needs();
        std::vector<std::vector<RecordId>> terms;
        for (const QString &kind : query.eventTerms())
            terms.push_back(events ? events->membersWith(kind) : std::vector<RecordId>{});
        m_eventMembers.push_back(std::move(terms));
    }
    if (m_request.summaries)
        m_needs |= NeedBlocks | NeedRows;
    if (m_request.conventions.trueSolarTime.value_or(false))
        m_reader->setPlaceAlways(true);
    m_total = m_request.members ? qsizetype(m_request.members->size()) : m_reader->count();
    m_outcomes.reserve(size_t(m_total));
}

CaseSearch::~CaseSearch() = default;

bool CaseSearch::run(QDeadlineTimer deadline)
{
    // The clock is read every few members: a cast takes microseconds.
    int sinceCheck = 0;
    while (!m_finished) {
        if (++sinceCheck == 64) {
            sinceCheck = 0;
            if (deadline.hasExpired())
                return false;
        }
        if (!m_reader->next(&m_birth)) {
            m_finished = true;
            break;
        }
        if (m_request.members) {
            const std::vector<RecordId> &listed = *m_request.members;
            while (m_nextListed < listed.size() && listed[m_nextListed] < m_birth.id)
                ++m_nextListed;
            if (m_nextListed >= listed.size()) {
                m_finished = true;
                break;
            }
            if (listed[m_nextListed] != m_birth.id)
                continue;
        }
        ++m_done;
        search(m_birth);
    }
    m_done = m_total;
    m_reader.reset();
    return true;
}

quint64 CaseSearch::eventMask(int query, RecordId id) const
{
    quint64 mask = 0;
    const auto &terms = m_eventMembers[size_t(query)];
    for (size_t t = 0; t < terms.size(); ++t)
        if (Contains(terms[t], id))
            mask |= quint64(1) << t;
    return mask;
}

void CaseSearch::search(const MemberBirth &birth)
{
    const BirthFacts facts =
        m_request.conventions.isEmpty() ? birth.facts : m_request.conventions.applied(birth.facts);
    if (!IsCastable(birth.birthday)) {
        m_uncast.push_back(birth.id);
        return;
    }
    CastSettings settings = CastSettingsOf(facts, birth.province, birth.city);
    MemberOutcome outcome;
    outcome.id = birth.id;
    outcome.hourUnknown = facts.HourUnknown;
    const int queries = int(m_request.queries.size());
    quint64 events[kMaxQueries] = {};
    for (int q = 0; q < queries; ++q)
        events[q] = eventMask(q, birth.id);
    Tally tally[kMaxQueries];
    // The summary of the first chart, and whether every later one agrees.
    ChartSummary summary;
    bool bureauAlike = true, branchAlike = true, starsAlike = true;
    // The twelve 时辰 of an unknown hour, each with its opposite next, so
    // that a chart that depends on the hour shows it soon; once every answer
    // is undetermined the rest need not be cast, unless the hours are asked.
    static constexpr int kHours[12] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11};
    const int charts = m_needs != 0 && facts.HourUnknown ? 12 : 1;
    for (int i = 0; i < charts; ++i) {
        if (m_needs != 0) {
            settings.candidateHour = kHours[i];
            if (!m_caster.cast(PlanCast(birth.birthday, settings), birth.male, m_needs, &m_facts)) {
                m_uncast.push_back(birth.id);
                return;
            }
        }
        bool decided = m_request.allHours;
        for (int q = 0; q < queries; ++q) {
            const bool holds = m_request.queries[size_t(q)].matches(m_facts, events[q]);
            (holds ? tally[q].yes : tally[q].no) = true;
            if (holds)
                outcome.hours[q] |= uint16_t(charts == 1 ? 0xFFF : 1 << kHours[i]);
            decided = decided || tally[q].verdict() != Verdict::Undetermined;
        }
        if (m_request.summaries) {
            const uint16_t stars = m_facts.mainStars(m_facts.life);
            if (i == 0) {
                summary.lifeMainStars = stars;
                summary.bureau = m_facts.bureau;
                summary.lifeBranch = m_facts.life;
            }
            starsAlike = starsAlike && stars == summary.lifeMainStars;
            bureauAlike = bureauAlike && m_facts.bureau == summary.bureau;
            branchAlike = branchAlike && m_facts.life == summary.lifeBranch;
            decided = decided || starsAlike || bureauAlike || branchAlike;
        }
        if (!decided)
            break;
    }
    for (int q = 0; q < queries; ++q)
        outcome.verdict[q] = tally[q].verdict();
    if (m_request.summaries) {
        summary.lifeStarsKnown = starsAlike;
        if (!starsAlike)
            summary.lifeMainStars = 0;
        if (!bureauAlike)
            summary.bureau = 0;
        if (!branchAlike)
            summary.lifeBranch = -1;
        outcome.summary = summary;
    }
    m_outcomes.push_back(outcome);
}

std::vector<RecordId> CaseSearch::found(int query) const
{
    std::vector<RecordId> ids;
    for (const MemberOutcome &o : m_outcomes)
        if (o.verdict[query] == Verdict::Yes)
            ids.push_back(o.id);
    return ids;
}

qsizetype CaseSearch::count(int query, Verdict verdict) const
{
    return std::count_if(m_outcomes.begin(), m_outcomes.end(),
                         [&](const MemberOutcome &o) { return o.verdict[query] == verdict; });
}

std::vector<MemberOutcome> CaseSearch::undetermined(int query) const
{
    std::vector<MemberOutcome> members;
    for (const MemberOutcome &o : m_outcomes)
        if (o.verdict[query] == Verdict::Undetermined)
            members.push_back(o);
    return members;
}

QStringList HourNames(uint16_t hours)
{
    QStringList names;
    for (int b = 0; b < 12; ++b)
        if (hours & (1 << b))
            names << HourName(b);
    return names;
}

EventIndex::EventIndex(const RecordStore &store) : m_kinds(store.EventKindsByMember()) {}

EventIndex::EventIndex(Kinds kinds) : m_kinds(std::move(kinds)) {}

QStringList EventIndex::kinds() const
{
    QStringList kinds;
    for (const EventKind &kind : EventKinds())
        kinds << kind.name << kind.subKinds;
    for (const auto &events : m_kinds)
        for (const RecordStore::EventKindOf &event : events)
            if (!event.subKind.isEmpty() && !kinds.contains(event.subKind))
                kinds << event.subKind;
    return kinds;
}

std::vector<RecordId> EventIndex::membersWith(const QString &kind) const
{
    std::vector<RecordId> members;
    for (auto it = m_kinds.constBegin(); it != m_kinds.constEnd(); ++it)
        for (const RecordStore::EventKindOf &event : it.value())
            if (event.kind == kind || event.subKind == kind) {
                members.push_back(it.key());
                break;
            }
    std::sort(members.begin(), members.end());
    return members;
}

std::vector<RecordId> MembersBeneath(const KeyIndex &keys, RecordId id, bool withPrivate)
{
    std::vector<RecordId> members;
    const KeyEntry *top = keys.Find(id);
    if (!top)
        return members;
    auto take = [&](const KeyEntry &e) {
        if (e.type == TypeMember && (withPrivate || !e.privacy))
            members.push_back(e.id);
    };
    if (top->type == TypeRoot) {
        for (const KeyEntry &e : keys.ById())
            take(e);
        return members;
    }
    std::vector<RecordId> todo{id};
    while (!todo.empty()) {
        const RecordId next = todo.back();
        todo.pop_back();
        if (const KeyEntry *e = keys.Find(next)) {
            take(*e);
            if (e->type != TypeMember)
                for (RecordId child : keys.ChildrenOf(next))
                    todo.push_back(child);
        }
    }
    std::sort(members.begin(), members.end());
    return members;
}

}  // namespace chartsearch
