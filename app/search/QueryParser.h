#pragma once
// Reading a query (ChartQuery.h): the expression by precedence, 非 before 且
// before 或 (QueryParser.cpp), and each condition (QueryConditions.cpp).
// Every message names the character where the trouble starts.

#include "ChartQuery.h"
#include "QueryTokens.h"

namespace chartsearch {

inline QString Quoted(const QString &text) { return QStringLiteral("“%1”").arg(text); }

class QueryParser {
public:
    // Bounds that keep reading and evaluating a query within a small stack,
    // whatever text is pasted in: parentheses and 非 nest at most
    // kMaxNesting deep, and a query holds at most kMaxConditions conditions.
    static constexpr int kMaxNesting = 100;
    static constexpr int kMaxConditions = 500;

    QueryParser(const QString &text, const QueryVocabulary &vocabulary);
    ChartQuery parse();

private:
    using Op = ChartQuery::Node::Op;

    const Token &peek() const { return m_tokens[m_next]; }
    const Token &take() { return m_tokens[m_next++]; }
    int node(Op op, int a, int b = -1);
    // The node of a condition, with what casting must give for it.
    int add(const Atom &atom, unsigned needs);

    // after: the operator or parenthesis just before, if any.
    int orExpression(const Token *after);
    int andExpression(const Token *after);
    int unary(const Token *after);
    [[noreturn]] void missing(const Token &t, const Token *after) const;

    // The conditions (QueryConditions.cpp).
    int atom(const Piece &piece);
    PalaceRef palace(const Piece &piece, unsigned *needs) const;
    int transformation(const Piece &piece) const;
    void flight(const Piece &piece, Atom *atom, unsigned *needs) const;
    void fact(const Piece &key, const Piece &value, Atom *atom, unsigned *needs);
    void event(const Piece &value, Atom *atom);
    void placement(const Piece &left, const Piece &right, Atom *atom, unsigned *needs) const;
    void plain(const Piece &piece, Atom *atom, unsigned *needs) const;
    void starTransformation(const Piece &star, int k, Atom *atom) const;

    std::vector<Token> m_tokens;
    size_t m_next = 0;
    int m_nesting = 0;  // parentheses and 非 open around the token being read
    const QueryVocabulary &m_vocabulary;
    ChartQuery m_query;
};

}  // namespace chartsearch
