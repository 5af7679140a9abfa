#include "ChartQuery.h"

namespace chartsearch {

namespace {

// The palace and the palaces of its 三方四正: four and eight palaces on
// (the 三合 of its branch) and the opposite one.
bool InTriad(int palace, int of)
{
    if (palace < 0 || of < 0)
        return false;
    const int d = (palace - of + 12) % 12;
    return d == 0 || d == 4 || d == 8 || d == 6;
}

bool At(const Atom &atom, const ChartFacts &facts, int palace)
{
    const int of = atom.palace.on(facts);
    return atom.triad ? InTriad(palace, of) : palace >= 0 && palace == of;
}

}  // namespace

QueryError::QueryError(int position, const QString &reason)
    : KeloError(position > 0 ? QStringLiteral("第 %1 个字符：%2").arg(QString::number(position), reason)
                             : reason),
      m_position(position), m_reason(reason)
{
}

QueryError::QueryError(int position, const QString &reason, const QString &text)
    : QueryError(position > 0 ? int(QStringView(text).left(position - 1).toUcs4().size()) + 1 : 0, reason)
{
    m_position = position;
}

bool ChartQuery::eval(int node, const ChartFacts &facts, quint64 events) const
{
    const Node &n = m_nodes[size_t(node)];
    switch (n.op) {
    case Node::Op::Atom: return holds(m_atoms[size_t(n.a)], facts, events);
    case Node::Op::And: return eval(n.a, facts, events) && eval(n.b, facts, events);
    case Node::Op::Or: return eval(n.a, facts, events) || eval(n.b, facts, events);
    case Node::Op::Not: return !eval(n.a, facts, events);
    }
    return false;
}

bool ChartQuery::holds(const Atom &atom, const ChartFacts &facts, quint64 events) const
{
    switch (atom.kind) {
    case AtomKind::Star: {
        const int of = atom.palace.on(facts);
        if (of < 0)
            return false;
        for (int i = 0; i < atom.starCount; ++i) {
            if (!atom.triad) {
                if (facts.has(of, atom.stars[i]))
                    return true;
                continue;
            }
            for (int step : {0, 4, 8, 6})
                if (facts.has((of + step) % 12, atom.stars[i]))
                    return true;
        }
        return false;
    }
    case AtomKind::Transformation: return At(atom, facts, facts.transformed[atom.transformation]);
    case AtomKind::StarTransformation: {
        const int code = atom.stars[0];
        if (code > kLastTransformable || facts.transformationOf[code] != atom.transformation)
            return false;
        return atom.anywhere || At(atom, facts, facts.transformed[atom.transformation]);
    }
    case AtomKind::Flight: {
        const int from = atom.palace.on(facts), to = atom.target.on(facts);
        return from >= 0 && to >= 0 && facts.flight[from][atom.transformation] == to;
    }
    case AtomKind::PalaceBranch: return atom.palace.on(facts) == atom.branch;
    case AtomKind::Bureau: return facts.bureau == atom.bureau;
    case AtomKind::YearStem: return facts.yearStem == atom.stem;
    case AtomKind::YearBranch: return facts.yearBranch == atom.branch;
    case AtomKind::PillarStem: return facts.pillarStem[atom.column] == atom.stem;
    case AtomKind::PillarBranch: return facts.pillarBranch[atom.column] == atom.branch;
    case AtomKind::Pillar:
        return facts.pillarStem[atom.column] == atom.stem && facts.pillarBranch[atom.column] == atom.branch;
    case AtomKind::Event: return (events >> atom.event & 1) != 0;
    case AtomKind::All: return true;
    }
    return false;
}

}  // namespace chartsearch
