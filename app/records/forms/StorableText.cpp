#include "StorableText.h"

#include "Gbk.h"

namespace {

// Calls visit(character, storable) for each character of text, a surrogate
// pair as one.
template <typename Visit>
void forEachCharacter(const QString &text, Visit visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, len);
        visit(ch, IsGbkEncodable(ch));
        i += len;
    }
}

}  // namespace

QStringList UnstorableCharacters(const QString &text)
{
    QStringList out;
    if (IsGbkEncodable(text))
        return out;
    forEachCharacter(text, [&](const QString &ch, bool storable) {
        if (!storable && !out.contains(ch))
            out.append(ch);
    });
    return out;
}

QString WithoutUnstorable(const QString &text)
{
    if (IsGbkEncodable(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    forEachCharacter(text, [&](const QString &ch, bool storable) {
        if (storable)
            kept += ch;
    });
    return kept;
}

QString StorableText(const QString &text, int maxBytes)
{
    const QString kept = WithoutUnstorable(text);
    return maxBytes > 0 ? CutToGbkBytes(kept, maxBytes) : kept;
}

QString UnstorableWarning(const QString &field, const QStringList &characters)
{
    QStringList quoted;
    for (const QString &c : characters)
        quoted << QStringLiteral("“%1”").arg(c);
    return QStringLiteral("“%1”中的字符%2无法用 GBK 表示，不能保存，已将其去掉。")
        .arg(field, quoted.join(QStringLiteral("、")));
}

QValidator::State GbkLimitValidator::validate(QString &input, int &pos) const
{
    const QString kept = CutToGbkBytes(input, m_maxBytes);
    if (kept != input) {
        input = kept;
        pos = std::min<int>(pos, int(input.size()));
    }
    return Acceptable;
}
