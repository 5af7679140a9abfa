#include "IntegerText.h"

#include "KeloError.h"

#include <limits>

std::optional<std::int64_t> ParseIntegerText(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= n)
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        // Digits typed with a Chinese input method come full-width (０-９).
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'\uFF10' && c <= u'\uFF19')
            digit = c - u'\uFF10';
        else
            return std::nullopt;
        value = value * 10 + digit;
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return value;
}

std::int64_t IntegerFromText(const QString &text)
{
    const std::optional<std::int64_t> value = ParseIntegerText(text);
    if (!value)
        throw KeloError(NotIntegerMessage.arg(text));
    return *value;
}
