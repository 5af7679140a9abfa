#include "QueryTokens.h"

#include "ChartQuery.h"

namespace chartsearch {

namespace {

bool IsOpen(QChar c) { return c == u'(' || c == u'（'; }
bool IsClose(QChar c) { return c == u')' || c == u'）'; }
bool IsJoin(QChar c) { return c == u'@' || c == u'＠' || c == u'>' || c == u'＞' || c == u'=' || c == u'＝'; }
bool IsSpace(QChar c) { return c.isSpace(); }

class Lexer {
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    std::vector<Token> tokens()
    {
        std::vector<Token> out;
        for (;;) {
            while (m_i < m_text.size() && IsSpace(m_text[m_i]))
                ++m_i;
            Token t;
            t.position = int(m_i) + 1;
            if (m_i >= m_text.size()) {
                out.push_back(t);
                return out;
            }
            const QChar c = m_text[m_i];
            if (operatorAt(&t)) {
                out.push_back(t);
                continue;
            }
            if (IsOpen(c) || IsClose(c)) {
                t.kind = IsOpen(c) ? Token::Kind::Open : Token::Kind::Close;
                t.shown = c;
                ++m_i;
                out.push_back(t);
                continue;
            }
            t.kind = Token::Kind::Condition;
            t.piece = condition();
            out.push_back(t);
        }
    }

private:
    // 且 或 非, & | ! (doubled too), and the words and, or, not.
    bool operatorAt(Token *t)
    {
        const QChar c = m_text[m_i];
        auto take = [&](Token::Kind kind, qsizetype length) {
            t->kind = kind;
            t->shown = m_text.mid(m_i, length);
            m_i += length;
            return true;
        };
        if (c == u'且' || c == u'&')
            return take(Token::Kind::And, c == u'&' && m_text.mid(m_i, 2) == QLatin1String("&&") ? 2 : 1);
        if (c == u'或' || c == u'|')
            return take(Token::Kind::Or, c == u'|' && m_text.mid(m_i, 2) == QLatin1String("||") ? 2 : 1);
        if (c == u'非' || c == u'!')
            return take(Token::Kind::Not, 1);
        for (const auto &[word, kind] : {std::pair{QLatin1String("and"), Token::Kind::And},
                                         std::pair{QLatin1String("or"), Token::Kind::Or},
                                         std::pair{QLatin1String("not"), Token::Kind::Not}}) {
            const qsizetype end = m_i + word.size();
            if (QStringView(m_text).mid(m_i, word.size()).compare(word, Qt::CaseInsensitive) == 0
                && (end >= m_text.size() || !m_text[end].isLetterOrNumber()))
                return take(kind, word.size());
        }
        return false;
    }

    bool endsCondition(QChar c) const
    {
        return IsSpace(c) || IsOpen(c) || IsClose(c) || c == u'且' || c == u'或' || c == u'非' || c == u'&'
               || c == u'|' || c == u'!';
    }

    // A condition: up to a space, a parenthesis or an operator; a space
    // next to @ > = does not end it, and 三方 takes its parentheses along.
    Piece condition()
    {
        Piece p;
        p.start = int(m_i) + 1;
        auto add = [&] {
            p.text += m_text[m_i];
            p.at.push_back(int(m_i) + 1);
            ++m_i;
        };
        for (;;) {
            while (m_i < m_text.size() && !endsCondition(m_text[m_i]))
                add();
            if (m_i < m_text.size() && IsOpen(m_text[m_i]) && p.text.endsWith(QStringLiteral("三方"))) {
                const qsizetype open = m_i;
                while (m_i < m_text.size() && !IsClose(m_text[m_i])) {
                    if (!IsSpace(m_text[m_i]))
                        add();
                    else
                        ++m_i;
                }
                if (m_i >= m_text.size())
                    throw QueryError(int(open) + 1, QStringLiteral("“三方(”缺少配对的“)”"));
                add();
                continue;
            }
            // Spaces around @ > =.
            qsizetype next = m_i;
            while (next < m_text.size() && IsSpace(m_text[next]))
                ++next;
            if (next > m_i && next < m_text.size()
                && ((!p.text.isEmpty() && IsJoin(p.text.back())) || IsJoin(m_text[next]))) {
                m_i = next;
                continue;
            }
            return p;
        }
    }

    const QString &m_text;
    qsizetype m_i = 0;
};

}  // namespace

std::vector<Token> Tokenize(const QString &text) { return Lexer(text).tokens(); }

}  // namespace chartsearch
