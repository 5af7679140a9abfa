#pragma once
// A search across the cases of a records file: every member with a birth the
// engine casts (or those of a list: a group, a search's result) is cast once
// by its own conventions and school, as the chart page casts it (or by the
// conventions chosen for the search), and one or two queries are answered
// on the chart. The search goes on in steps, each ending at a deadline, so
// a window can show its progress and stop it between two members.
//
// A member whose hour is unknown (时辰不详) is cast for each of the twelve
// 时辰: a query holds for it when it holds whichever 时辰 the birth was in,
// fails when it fails for all twelve, and is undetermined otherwise (found
// by no search; the statistics count it apart, and a search asked for the
// hours lists the 时辰 the query holds in).

#include "ChartQuery.h"
#include "MemberBirths.h"
#include "MemberCast.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace chartsearch {

enum class Verdict : uint8_t { No, Yes, Undetermined };

constexpr int kMaxQueries = 2;

// What the statistics read of a chart besides the queries; a value that
// depends on an unknown hour is left out.
struct ChartSummary {
    bool lifeStarsKnown = false;
    uint16_t lifeMainStars = 0;  // the main stars of 命宫, bit 0 紫微 .. 13 破军
    int8_t bureau = 0;           // 2..6, 0 when not known
    int8_t lifeBranch = -1;      // 0 子 .. 11 亥, -1 when not known
};

struct MemberOutcome {
    RecordId id = 0;
    bool hourUnknown = false;
    Verdict verdict[kMaxQueries] = {Verdict::No, Verdict::No};
    // An unknown hour's 时辰 (bit 0 子 .. 11 亥) a query holds in; every one
    // of an undetermined verdict only when the search was asked for them.
    uint16_t hours[kMaxQueries] = {0, 0};
    ChartSummary summary;
};

// The life events a search reads (事件=离婚): the kinds and sub-kinds a
// query may name, and the members with an event of each.
class EventIndex {
public:
    using Kinds = QHash<RecordId, std::vector<RecordStore::EventKindOf>>;
    EventIndex() = default;
    // Every member's events of the open file (KeloError when none is open).
    explicit EventIndex(const RecordStore &store);
    explicit EventIndex(Kinds kinds);

    // The kinds and sub-kinds of the list, and the sub-kinds of the user's
    // own the file holds.
    QStringList kinds() const;
    // The members with an event of kind (as its kind or sub-kind), in ID order.
    std::vector<RecordId> membersWith(const QString &kind) const;

private:
    Kinds m_kinds;
};

struct SearchRequest {
    std::vector<ChartQuery> queries;  // one or two
    // The members to search, in ID order; every member of the file when not
    // given.
    std::optional<std::vector<RecordId>> members;
    ConventionChoice conventions;
    bool summaries = false;  // fill MemberOutcome::summary
    // Cast all twelve 时辰 of an undetermined member, for MemberOutcome::hours.
    bool allHours = false;
};

class CaseSearch {
public:
    // KeloError when no file is open. The file must stay open and unchanged
    // while the search runs.
    CaseSearch(const RecordStore &store, SearchRequest request, const EventIndex *events = nullptr);
    ~CaseSearch();

    // Searches until every member is done or the deadline passes; true when
    // every member is done.
    bool run(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool finished() const { return m_finished; }
    // Members looked at so far, of total().
    qsizetype done() const { return m_done; }
    qsizetype total() const { return m_total; }

    // The members searched, in ID order: those with a birth the engine casts.
    const std::vector<MemberOutcome> &outcomes() const { return m_outcomes; }
    // The members whose birth cannot be cast (outside 1902-2051).
    const std::vector<RecordId> &uncast() const { return m_uncast; }
    // The members a query holds for (Verdict::Yes), in ID order.
    std::vector<RecordId> found(int query = 0) const;
    qsizetype count(int query, Verdict verdict) const;
    // The members a query cannot decide, in ID order.
    std::vector<MemberOutcome> undetermined(int query = 0) const;

private:
    void search(const MemberBirth &birth);
    quint64 eventMask(int query, RecordId id) const;

    SearchRequest m_request;
    unsigned m_needs = 0;
    std::unique_ptr<MemberBirthReader> m_reader;  // closed when the search is done
    MemberBirth m_birth;
    ChartCaster m_caster;
    ChartFacts m_facts;
    // For each query and each of its event terms, the members with one.
    std::vector<std::vector<std::vector<RecordId>>> m_eventMembers;
    std::vector<MemberOutcome> m_outcomes;
    std::vector<RecordId> m_uncast;
    qsizetype m_done = 0;
    qsizetype m_total = 0;
    size_t m_nextListed = 0;
    bool m_finished = false;
};

// The 时辰 of a mask of MemberOutcome::hours, "子 丑 午".
QStringList HourNames(uint16_t hours);

// The members beneath a record of the tree (the whole file for the root, a
// member itself), private ones only when withPrivate, in ID order.
std::vector<RecordId> MembersBeneath(const KeyIndex &keys, RecordId id, bool withPrivate);

}  // namespace chartsearch
