// The conditions of a query, one at a time: what a condition's text says
// (a star in a palace, a flight, a fact of the chart, an event) and what
// casting must give to answer it.

#include "QueryParser.h"

namespace chartsearch {

namespace {

// The first of the join characters in a piece, or -1.
qsizetype FindJoin(const Piece &piece, std::initializer_list<char16_t> joins)
{
    for (qsizetype i = 0; i < piece.text.size(); ++i)
        for (char16_t j : joins)
            if (piece.text[i] == QChar(j))
                return i;
    return -1;
}

// A star's name and a transformation after it: 紫微化科.
bool SplitStarTransformation(const Piece &piece, Piece *star, int *k)
{
    const QString &t = piece.text;
    if (t.size() < 4 || t[t.size() - 2] != u'化')
        return false;
    *k = TransformationNamed(QStringView(t).right(2));
    if (*k < 0)
        return false;
    *star = piece.mid(0, t.size() - 2);
    return StarsNamed(star->text).count > 0;
}

// The column of a pillar: 0 年, 1 月, 2 日, 3 时; -1 otherwise.
int PillarColumn(QChar c) { return int(QStringLiteral("年月日时").indexOf(c)); }

const QString kPalaceHint = QStringLiteral("（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）");

}  // namespace

int QueryParser::atom(const Piece &piece)
{
    Atom a;
    unsigned needs = 0;
    if (FindJoin(piece, {u'>', u'＞'}) >= 0)
        flight(piece, &a, &needs);
    else if (const qsizetype eq = FindJoin(piece, {u'=', u'＝'}); eq >= 0)
        fact(piece.mid(0, eq), piece.mid(eq + 1), &a, &needs);
    else if (const qsizetype at = FindJoin(piece, {u'@', u'＠'}); at >= 0)
        placement(piece.mid(0, at), piece.mid(at + 1), &a, &needs);
    else
        plain(piece, &a, &needs);
    return add(a, needs);
}

// A palace: a natal name, a branch, or 身宫.
PalaceRef QueryParser::palace(const Piece &piece, unsigned *needs) const
{
    if (piece.text.isEmpty())
        throw QueryError(piece.position(), QStringLiteral("缺少宫名%1").arg(kPalaceHint));
    PalaceRef ref;
    if (const int named = PalaceNamed(piece.text); named >= 0) {
        ref.kind = PalaceRef::Kind::Named;
        ref.value = int8_t(named);
        *needs |= NeedBlocks;
    } else if (piece.text == QStringLiteral("身宫") || piece.text == QStringLiteral("身")) {
        ref.kind = PalaceRef::Kind::Body;
        *needs |= NeedRows;
    } else if (const int branch = BranchNamed(piece.text); branch >= 0) {
        ref.kind = PalaceRef::Kind::Branch;
        ref.value = int8_t(branch);
    } else {
        throw QueryError(piece.position(),
                         QStringLiteral("不认识的宫名%1%2").arg(Quoted(piece.text), kPalaceHint));
    }
    return ref;
}

int QueryParser::transformation(const Piece &piece) const
{
    if (piece.text.isEmpty())
        throw QueryError(piece.position(), QStringLiteral("缺少四化（禄 权 科 忌）"));
    const int k = TransformationNamed(piece.text);
    if (k < 0)
        throw QueryError(piece.position(),
                         QStringLiteral("不认识的四化%1（应为 禄 权 科 忌 之一）").arg(Quoted(piece.text)));
    return k;
}

// 命宫>忌>夫妻: the stem of the first palace gives the transformation to a
// star of the second.
void QueryParser::flight(const Piece &piece, Atom *a, unsigned *needs) const
{
    const qsizetype first = FindJoin(piece, {u'>', u'＞'});
    const Piece from = piece.mid(0, first), rest = piece.mid(first + 1);
    const qsizetype second = FindJoin(rest, {u'>', u'＞'});
    if (from.text.isEmpty())
        throw QueryError(piece.position(first), QStringLiteral("“>”前面缺少宫名，飞化写作“命宫>忌>夫妻”"));
    if (second < 0 || FindJoin(rest.mid(second + 1), {u'>', u'＞'}) >= 0)
        throw QueryError(piece.position(), QStringLiteral("飞化应写作“宫名>四化>宫名”，例如“命宫>忌>夫妻”"));
    const Piece k = rest.mid(0, second), to = rest.mid(second + 1);
    if (k.text.isEmpty())
        throw QueryError(rest.position(second), QStringLiteral("两个“>”之间缺少四化（禄 权 科 忌）"));
    if (to.text.isEmpty())
        throw QueryError(piece.after(), QStringLiteral("“>”后面缺少宫名"));
    a->kind = AtomKind::Flight;
    a->palace = palace(from, needs);
    a->transformation = int8_t(transformation(k));
    a->target = palace(to, needs);
    *needs |= NeedFlights;
}

// KEY=VALUE: a palace's branch, the bureau, the year, the pillars, an event.
void QueryParser::fact(const Piece &key, const Piece &value, Atom *a, unsigned *needs)
{
    if (key.text.isEmpty())
        throw QueryError(key.position(), QStringLiteral("“=”前面缺少条件名，例如“命宫=子”“局=水二局”"));
    if (value.text.isEmpty())
        throw QueryError(key.after(), QStringLiteral("%1后面的“=”缺少值").arg(Quoted(key.text)));
    const QString &k = key.text, &v = value.text;
    if (k == QStringLiteral("事件")) {
        event(value, a);
        return;
    }
    if (k == QStringLiteral("局") || k == QStringLiteral("五行局")) {
        a->kind = AtomKind::Bureau;
        a->bureau = int8_t(BureauNamed(v));
        if (a->bureau == 0)
            throw QueryError(
                value.position(),
                QStringLiteral("不认识的五行局%1（应为 水二局 木三局 金四局 土五局 火六局 之一）")
                    .arg(Quoted(v)));
        *needs |= NeedBlocks;
        return;
    }
    const bool pillarKey = k.size() == 2 && PillarColumn(k[0]) >= 0;
    if (pillarKey && (k[1] == u'干' || k[1] == u'支')) {
        const bool stem = k[1] == u'干';
        const int value0 = stem ? StemNamed(v) : BranchNamed(v);
        if (value0 < 0)
            throw QueryError(value.position(),
                             stem ? QStringLiteral("不认识的天干%1（甲 乙 … 癸）").arg(Quoted(v))
                                  : QStringLiteral("不认识的地支%1（子 丑 … 亥）").arg(Quoted(v)));
        const int column = PillarColumn(k[0]);
        // 年干 and 年支 are the chart's year; the other columns the pillars'.
        if (column == 0)
            a->kind = stem ? AtomKind::YearStem : AtomKind::YearBranch;
        else
            a->kind = stem ? AtomKind::PillarStem : AtomKind::PillarBranch;
        a->column = int8_t(column);
        (stem ? a->stem : a->branch) = int8_t(value0);
        *needs |= NeedBlocks;
        return;
    }
    if (pillarKey && k[1] == u'柱') {
        const int stem = v.size() == 2 ? StemNamed(QStringView(v).left(1)) : -1;
        const int branch = v.size() == 2 ? BranchNamed(QStringView(v).right(1)) : -1;
        if (stem < 0 || branch < 0)
            throw QueryError(value.position(), QStringLiteral("%1不是干支（应如 甲子 乙丑）").arg(Quoted(v)));
        if (stem % 2 != branch % 2)
            throw QueryError(value.position(),
                             QStringLiteral("%1不在六十甲子之中（阳干配阳支，阴干配阴支）").arg(Quoted(v)));
        a->kind = AtomKind::Pillar;
        a->column = int8_t(PillarColumn(k[0]));
        a->stem = int8_t(stem);
        a->branch = int8_t(branch);
        *needs |= NeedBlocks;
        return;
    }
    if (PalaceNamed(k) >= 0 || k == QStringLiteral("身宫") || k == QStringLiteral("身")) {
        a->kind = AtomKind::PalaceBranch;
        a->palace = palace(key, needs);
        a->branch = int8_t(BranchNamed(v));
        if (a->branch < 0)
            throw QueryError(value.position(), QStringLiteral("不认识的地支%1（子 丑 … 亥）").arg(Quoted(v)));
        return;
    }
    throw QueryError(
        key.position(),
        QStringLiteral("不认识的条件%1（“=”前可写 宫名、局、年干、年支、年柱 月柱 日柱 时柱、日干 等、事件）")
            .arg(Quoted(k)));
}

// 事件=离婚: a kind or sub-kind of the list, or one the file holds.
void QueryParser::event(const Piece &value, Atom *a)
{
    const QString &v = value.text;
    if (!m_vocabulary.eventKinds.contains(v))
        throw QueryError(value.position(),
                         m_vocabulary.eventKinds.isEmpty()
                             ? QStringLiteral("没有这种事件%1").arg(Quoted(v))
                             : QStringLiteral("没有这种事件%1（事件的种类有：%2 等）")
                                   .arg(Quoted(v), m_vocabulary.eventKinds.mid(0, 10).join(u'、')));
    qsizetype term = m_query.m_eventTerms.indexOf(v);
    if (term < 0) {
        if (m_query.m_eventTerms.size() >= 64)
            throw QueryError(value.position(), QStringLiteral("一个查询最多问 64 种事件"));
        m_query.m_eventTerms << v;
        term = m_query.m_eventTerms.size() - 1;
    }
    a->kind = AtomKind::Event;
    a->event = int16_t(term);
}

// LEFT@RIGHT: a star, a transformation, a star's transformation or 自化 in
// a palace, or in its 三方四正.
void QueryParser::placement(const Piece &left, const Piece &right, Atom *a, unsigned *needs) const
{
    if (left.text.isEmpty())
        throw QueryError(left.position(), QStringLiteral("“@”前面缺少星曜或四化，例如“紫微@命宫”"));
    if (right.text.isEmpty())
        throw QueryError(left.after(), QStringLiteral("“@”后面缺少宫名%1").arg(kPalaceHint));
    const QString &r = right.text;
    const bool triad = r.startsWith(QStringLiteral("三方"));
    if (triad) {
        const bool closed =
            r.size() >= 4 && (r[2] == u'(' || r[2] == u'（') && (r.back() == u')' || r.back() == u'）');
        if (!closed)
            throw QueryError(right.position(),
                             QStringLiteral("三方四正应写作“三方(宫名)”，例如“擎羊@三方(命宫)”"));
        a->palace = palace(right.mid(3, r.size() - 4), needs);
    } else {
        a->palace = palace(right, needs);
    }
    a->triad = triad;
    const QString &l = left.text;
    if (l.startsWith(QStringLiteral("自化"))) {
        if (triad)
            throw QueryError(right.position(), QStringLiteral("自化是一个宫自己的事，不能用三方"));
        a->kind = AtomKind::Flight;
        a->transformation = int8_t(transformation(left.mid(2)));
        a->target = a->palace;
        *needs |= NeedFlights;
        return;
    }
    if (l.size() == 2 && l[0] == u'化') {
        a->kind = AtomKind::Transformation;
        a->transformation = int8_t(transformation(left));
        *needs |= NeedRows;
        return;
    }
    Piece star;
    int k = -1;
    if (SplitStarTransformation(left, &star, &k)) {
        starTransformation(star, k, a);
        *needs |= NeedRows;
        return;
    }
    const StarCodes codes = StarsNamed(l);
    if (codes.count == 0)
        throw QueryError(left.position(), QStringLiteral("不认识的星曜%1").arg(Quoted(l)));
    a->kind = AtomKind::Star;
    a->starCount = int8_t(codes.count);
    for (int i = 0; i < codes.count; ++i) {
        a->stars[i] = codes.code[i];
        *needs |= codes.code[i] >= kFirstCycleStar ? NeedCycles : NeedRows;
    }
}

// 紫微化科 alone: the star takes the transformation, wherever it stands.
void QueryParser::plain(const Piece &piece, Atom *a, unsigned *needs) const
{
    Piece star;
    int k = -1;
    if (SplitStarTransformation(piece, &star, &k)) {
        starTransformation(star, k, a);
        a->anywhere = true;
        *needs |= NeedRows;
        return;
    }
    const QString &t = piece.text;
    if (t == QStringLiteral("全部")) {
        a->kind = AtomKind::All;
        return;
    }
    if (StarsNamed(t).count > 0)
        throw QueryError(piece.after(), QStringLiteral("%1后面缺少“@宫名”，例如“%2@命宫”").arg(Quoted(t), t));
    if (TransformationNamed(t) >= 0 && t.startsWith(u'化'))
        throw QueryError(piece.after(), QStringLiteral("%1后面缺少“@宫名”，例如“%2@夫妻”").arg(Quoted(t), t));
    if (PalaceNamed(t) >= 0 || t == QStringLiteral("身宫"))
        throw QueryError(piece.after(),
                         QStringLiteral("%1后面缺少“=地支”或“>四化>宫名”，例如“%2=子”").arg(Quoted(t), t));
    throw QueryError(piece.position(), QStringLiteral("不认识的条件%1").arg(Quoted(t)));
}

void QueryParser::starTransformation(const Piece &star, int k, Atom *a) const
{
    const StarCodes codes = StarsNamed(star.text);
    if (codes.code[0] > kLastTransformable)
        throw QueryError(star.position(),
                         QStringLiteral("%1没有生年四化（只有十四主星和 文昌 文曲 左辅 右弼 会化）")
                             .arg(Quoted(star.text)));
    a->kind = AtomKind::StarTransformation;
    a->stars[0] = codes.code[0];
    a->starCount = 1;
    a->transformation = int8_t(k);
}

}  // namespace chartsearch
