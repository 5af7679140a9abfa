#include "FeeAmount.h"

#include "KeloError.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace {

const QRegularExpression &decimalPattern()
{
    static const QRegularExpression decimal(QStringLiteral(R"(^([+-]?)(?:(\d+)(?:\.(\d*))?|\.(\d+))$)"));
    return decimal;
}

// A decimal text as the currency field counts it: a 64-bit count of
// ten-thousandths, read digit by digit so that no rounding hides a digit.
struct TenThousandths {
    bool negative = false;
    quint64 magnitude = 0;
    bool finer = false;   // nonzero digits beyond the fourth decimal
    bool beyond = false;  // outside the 64-bit count
};

std::optional<TenThousandths> tenThousandthsOf(const QString &text)
{
    const QRegularExpressionMatch m = decimalPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    TenThousandths count;
    count.negative = m.captured(1) == u'-';
    QString whole = m.captured(2);
    QString fraction = m.captured(4).isEmpty() ? m.captured(3) : m.captured(4);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    count.finer = fraction.size() > 4 && fraction.mid(4).count(u'0') != fraction.size() - 4;
    fraction = fraction.left(4).leftJustified(4, u'0');
    // 15 digits of whole units times 10000 stay below 2^64.
    if (whole.size() > 15) {
        count.beyond = true;
        return count;
    }
    count.magnitude = whole.toULongLong() * 10000 + fraction.toULongLong();
    const quint64 largest = count.negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    count.beyond = count.magnitude > largest;
    return count;
}

}  // namespace

bool IsDecimalText(const QString &text) { return decimalPattern().match(text).hasMatch(); }

QString FeeText(double fee)
{
    QString text = QString::number(fee, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

double FeeAmountOf(const QString &column, const QString &text)
{
    const std::optional<TenThousandths> exact = tenThousandthsOf(text);
    if (!exact)
        throw KeloError(QStringLiteral("%1 应为十进制数，而不是“%2”").arg(column, text));
    if (exact->beyond)
        throw KeloError(
            QStringLiteral("%1 应在 -922337203685477.5808 到 922337203685477.5807 之间，而不是“%2”")
                .arg(column, text));
    if (exact->finer)
        throw KeloError(QStringLiteral("%1 最多有四位小数，而不是“%2”").arg(column, text));
    const double fee = std::round(text.toDouble() * 10000.0) / 10000.0;  // as the store rounds it
    const std::optional<TenThousandths> kept = tenThousandthsOf(FeeText(fee));
    if (!kept || kept->magnitude != exact->magnitude
        || (exact->magnitude != 0 && kept->negative != exact->negative))
        throw KeloError(QStringLiteral("%1 “%2”的有效数字太多，无法按原值保存").arg(column, text));
    return fee;
}
