#pragma once
// The pieces of a query's text: conditions, operators (且 或 非, & | !, and
// or not) and parentheses, each with the place it starts (characters counted
// from 1), for the parser and its messages.

#include <QString>

#include <algorithm>
#include <vector>

namespace chartsearch {

// A condition's text with the place of each of its characters (1-based),
// spaces around @ > = left out. An empty part keeps the place where it would
// stand, for the message that says it is missing.
struct Piece {
    QString text;
    std::vector<int> at;
    int start = 0;  // where the piece stands, empty or not

    int position(qsizetype i = 0) const
    {
        if (at.empty())
            return start;
        return at[size_t(std::clamp<qsizetype>(i, 0, qsizetype(at.size()) - 1))];
    }
    Piece mid(qsizetype from, qsizetype length = -1) const
    {
        Piece p;
        p.start = from < text.size() ? at[size_t(from)] : after();
        if (from >= text.size())
            return p;
        p.text = text.mid(from, length);
        p.at.assign(at.begin() + from, at.begin() + from + p.text.size());
        return p;
    }
    // Where the piece ends, for a part missing after it.
    int after() const { return at.empty() ? start : at.back() + 1; }
};

struct Token {
    enum class Kind { Condition, And, Or, Not, Open, Close, End } kind = Kind::End;
    int position = 0;
    QString shown;  // the operator as written
    Piece piece;    // a condition
};

// The tokens of text, the last one End; QueryError for a 三方( left open.
std::vector<Token> Tokenize(const QString &text);

}  // namespace chartsearch
