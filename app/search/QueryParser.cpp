// Reading a query: the tokens are read by precedence, 非 binding closest,
// then 且, then 或; parentheses group.

#include "QueryParser.h"

namespace chartsearch {

QueryParser::QueryParser(const QString &text, const QueryVocabulary &vocabulary)
    : m_tokens(Tokenize(text)), m_vocabulary(vocabulary)
{
    m_query.m_text = text;
}

ChartQuery QueryParser::parse()
{
    if (m_tokens.front().kind == Token::Kind::End)
        throw QueryError(0, QStringLiteral("查询是空的：请写出条件，例如“紫微@命宫”"));
    m_query.m_root = orExpression(nullptr);
    const Token &t = peek();
    if (t.kind == Token::Kind::Close)
        throw QueryError(t.position, QStringLiteral("多余的“%1”，前面没有配对的括号").arg(t.shown));
    if (t.kind != Token::Kind::End)
        throw QueryError(t.position, QStringLiteral("两个条件之间缺少“且”或“或”"));
    return std::move(m_query);
}

int QueryParser::node(Op op, int a, int b)
{
    m_query.m_nodes.push_back({op, a, b});
    return int(m_query.m_nodes.size()) - 1;
}

int QueryParser::add(const Atom &atom, unsigned needs)
{
    m_query.m_atoms.push_back(atom);
    m_query.m_needs |= needs;
    return node(Op::Atom, int(m_query.m_atoms.size()) - 1);
}

int QueryParser::orExpression(const Token *after)
{
    int left = andExpression(after);
    while (peek().kind == Token::Kind::Or) {
        const Token &op = take();
        left = node(Op::Or, left, andExpression(&op));
    }
    return left;
}

int QueryParser::andExpression(const Token *after)
{
    int left = unary(after);
    while (peek().kind == Token::Kind::And) {
        const Token &op = take();
        left = node(Op::And, left, unary(&op));
    }
    return left;
}

int QueryParser::unary(const Token *after)
{
    const Token &t = peek();
    if ((t.kind == Token::Kind::Not || t.kind == Token::Kind::Open) && m_nesting >= kMaxNesting)
        throw QueryError(t.position, QStringLiteral("括号和“非”套得太深：最多 %1 层").arg(kMaxNesting));
    switch (t.kind) {
    case Token::Kind::Not: {
        const Token &op = take();
        ++m_nesting;
        const int inner = unary(&op);
        --m_nesting;
        return node(Op::Not, inner);
    }
    case Token::Kind::Open: {
        const Token &open = take();
        ++m_nesting;
        const int inner = orExpression(&open);
        --m_nesting;
        const Token &close = peek();
        if (close.kind == Token::Kind::Close) {
            take();
            return inner;
        }
        if (close.kind == Token::Kind::End)
            throw QueryError(open.position,
                             QStringLiteral("“%1”没有配对的“%2”")
                                 .arg(open.shown, open.shown == QStringLiteral("（") ? QStringLiteral("）")
                                                                                     : QStringLiteral(")")));
        throw QueryError(close.position, QStringLiteral("两个条件之间缺少“且”或“或”"));
    }
    case Token::Kind::Condition:
        if (m_query.m_atoms.size() >= size_t(kMaxConditions))
            throw QueryError(t.position,
                             QStringLiteral("条件太多：一个查询最多 %1 个条件").arg(kMaxConditions));
        take();
        return atom(t.piece);
    case Token::Kind::End:
    case Token::Kind::Close:
    case Token::Kind::And:
    case Token::Kind::Or: break;
    }
    missing(t, after);
}

void QueryParser::missing(const Token &t, const Token *after) const
{
    if (after && after->kind == Token::Kind::Open)
        throw QueryError(after->position,
                         t.kind == Token::Kind::End
                             ? QStringLiteral("“%1”后面缺少条件和配对的“)”").arg(after->shown)
                             : QStringLiteral("括号里缺少条件"));
    if (after)
        throw QueryError(after->position, QStringLiteral("“%1”后面缺少条件").arg(after->shown));
    throw QueryError(t.position, QStringLiteral("“%1”前面缺少条件").arg(t.shown));
}

ChartQuery ParseQuery(const QString &text, const QueryVocabulary &vocabulary)
{
    try {
        return QueryParser(text, vocabulary).parse();
    } catch (const QueryError &e) {
        throw QueryError(e.position(), e.reason(), text);
    }
}

}  // namespace chartsearch
