#pragma once
// A query over the charts of the members: conditions on a chart combined
// with 且 / 或 / 非 (and / or / not) and parentheses, 非 binding closest, then
// 且, then 或. The conditions:
//
//   紫微@命宫           a star in a palace (natal name, branch 子 … 亥, or 身宫)
//   擎羊@三方(命宫)     a star in a palace's 三方四正 (the palace, the two four
//                       palaces away and the opposite one)
//   化忌@夫妻           the star taking a natal transformation stands there
//                       (化忌@三方(命宫) too)
//   紫微化科            a star takes a natal transformation (紫微化科@命宫: there)
//   命宫>忌>夫妻        a palace's stem flies a transformation into a palace
//   自化禄@财帛         a palace's stem transforms a star of its own palace
//   命宫=子             a palace stands on a branch (身宫=午 too)
//   局=水二局           the five-element bureau (水二, 水 alike)
//   年干=甲  年支=子    the year of the chart (the lunar year, which gives
//                       the natal transformations)
//   年柱=甲子 月柱 日柱 时柱, 日干=甲, 时支=子 …: the Four Pillars
//   事件=离婚           the member has an event of that kind or sub-kind
//   全部                every member (for the statistics of a whole group)
//
// A query is parsed once (ParseQuery) and evaluated on the facts of each
// chart without allocating.

#include "ChartFacts.h"
#include "KeloError.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace chartsearch {

// A query that cannot be read: its message names the place, "第 7 个字符：
// 不认识的宫名“夫妇”"; position is the place's index in the text's QString
// plus 1 (0 for the query as a whole), the message counts characters as the
// user sees them (an emoji is one).
class QueryError : public KeloError {
public:
    QueryError(int position, const QString &what);
    // The same place told in characters of text.
    QueryError(int position, const QString &what, const QString &text);
    int position() const { return m_position; }
    // What is wrong, without the place.
    const QString &reason() const { return m_reason; }

private:
    int m_position;
    QString m_reason;
};

// A palace as a condition names it.
struct PalaceRef {
    enum class Kind : uint8_t { Named, Branch, Body };
    Kind kind = Kind::Named;
    int8_t value = 0;  // Named: 0 命宫 .. 11 父母; Branch: 0 子 .. 11 亥

    // The palace (branch 0..11) it is on the chart.
    int on(const ChartFacts &facts) const
    {
        switch (kind) {
        case Kind::Named: return facts.palaceNamed(value);
        case Kind::Branch: return value;
        case Kind::Body: return facts.body;
        }
        return -1;
    }
};

enum class AtomKind : uint8_t {
    Star,                // stars@palace, or in its 三方四正
    Transformation,      // the star of transformation k in a palace, or its 三方四正
    StarTransformation,  // a star takes transformation k, anywhere or in a palace
    Flight,              // palace's stem gives k to a star of target
    PalaceBranch,        // palace stands on branch
    Bureau,
    YearStem,
    YearBranch,
    PillarStem,  // column 0 year .. 3 hour
    PillarBranch,
    Pillar,
    Event,  // event term index
    All,    // 全部: every member
};

struct Atom {
    AtomKind kind = AtomKind::Star;
    bool triad = false;     // in the palace's 三方四正
    bool anywhere = false;  // StarTransformation without a palace
    PalaceRef palace;
    PalaceRef target;           // Flight
    int8_t transformation = 0;  // 0 禄 .. 3 忌
    int8_t column = 0;          // pillar column
    int8_t stem = -1, branch = -1;
    int8_t bureau = 0;
    int16_t stars[2] = {0, 0};  // item codes of the star's name
    int8_t starCount = 0;
    int16_t event = 0;
};

class ChartQuery {
public:
    // The text as given.
    const QString &text() const { return m_text; }
    // What casting a chart must give for the query (ChartFacts needs).
    unsigned needs() const { return m_needs; }
    // The event kinds the query asks about, by term index.
    const QStringList &eventTerms() const { return m_eventTerms; }
    // The query holds for a chart whose member has the events of eventMask
    // (bit i: an event of term i).
    bool matches(const ChartFacts &facts, quint64 eventMask) const { return eval(m_root, facts, eventMask); }
    // Whether a condition depends on the chart at all (not only on events).
    bool needsChart() const { return m_needs != 0; }

private:
    friend class QueryParser;
    struct Node {
        enum class Op : uint8_t { Atom, And, Or, Not } op = Op::Atom;
        int a = -1, b = -1;  // children (Not: a), or the atom's index
    };
    bool eval(int node, const ChartFacts &facts, quint64 events) const;
    bool holds(const Atom &atom, const ChartFacts &facts, quint64 events) const;

    QString m_text;
    std::vector<Node> m_nodes;
    std::vector<Atom> m_atoms;
    QStringList m_eventTerms;
    unsigned m_needs = 0;
    int m_root = -1;
};

// The words a query may use beyond the chart's own: the event kinds and
// sub-kinds a member can have (the fixed list and those the file holds).
struct QueryVocabulary {
    QStringList eventKinds;
};

// Parses text; QueryError when it cannot be read.
ChartQuery ParseQuery(const QString &text, const QueryVocabulary &vocabulary = {});

}  // namespace chartsearch
