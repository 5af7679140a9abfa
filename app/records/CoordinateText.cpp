#include "CoordinateText.h"

#include <QRegularExpression>

#include <cmath>

namespace {

struct AxisWords {
    QString name;                        // 经度, 纬度
    double limit;                        // 180, 90
    QChar positive, negative;            // E W, N S
    QString positiveWord, negativeWord;  // 东经 西经, 北纬 南纬
    QString example;                     // a value of each kind, as typed
};

AxisWords wordsOf(CoordinateAxis axis)
{
    if (axis == CoordinateAxis::Longitude)
        return {QStringLiteral("经度"),
                180,
                u'E',
                u'W',
                QStringLiteral("东经"),
                QStringLiteral("西经"),
                QStringLiteral("116.40、-75.5 或 75.5W")};
    return {QStringLiteral("纬度"),
            90,
            u'N',
            u'S',
            QStringLiteral("北纬"),
            QStringLiteral("南纬"),
            QStringLiteral("39.90、-33.87 或 33.87S")};
}

// The text with what a Chinese input method types in place of the ASCII
// characters made ASCII: full-width digits, letters, point, sign and comma,
// the ideographic full stop as a point and the minus sign as a hyphen.
QString asciiForms(const QString &text)
{
    QString plain = text.normalized(QString::NormalizationForm_KC);
    plain.replace(u'。', u'.').replace(QChar(0x2212), u'-');
    return plain.trimmed();
}

}  // namespace

CoordinateReading ReadCoordinate(CoordinateAxis axis, const QString &text)
{
    const AxisWords words = wordsOf(axis);
    QString plain = asciiForms(text);
    if (plain.isEmpty())
        return {std::nullopt, QStringLiteral("请输入出生地的%1").arg(words.name)};
    if (plain.contains(u','))
        return {std::nullopt,
                QStringLiteral("%1“%2”请用小数点“.”，不要用逗号").arg(words.name, text.trimmed())};

    // A hemisphere named before the number in words, or after it by letter.
    int hemisphere = 0;  // +1 east or north, -1 west or south
    if (plain.startsWith(words.positiveWord) || plain.startsWith(words.negativeWord)) {
        hemisphere = plain.startsWith(words.positiveWord) ? 1 : -1;
        plain = plain.mid(2).trimmed();
    }
    static const QRegularExpression number(
        QStringLiteral("^([+-])?\\s*([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)\\s*°?\\s*([A-Za-z])?$"));
    const QRegularExpressionMatch match = number.match(plain);
    const QString notDegrees =
        QStringLiteral("%1“%2”不是度数，请写成如 %3 的小数").arg(words.name, text.trimmed(), words.example);
    if (!match.hasMatch())
        return {std::nullopt, notDegrees};
    if (const QString letter = match.captured(3).toUpper(); !letter.isEmpty()) {
        if (hemisphere != 0)
            return {std::nullopt, notDegrees};
        if (letter[0] != words.positive && letter[0] != words.negative)
            return {std::nullopt, QStringLiteral("%1“%2”只能标 %3 或 %4")
                                      .arg(words.name, text.trimmed(), words.positive, words.negative)};
        hemisphere = letter[0] == words.positive ? 1 : -1;
    }
    const bool negativeSign = match.captured(1) == u'-';
    if (hemisphere != 0 && !match.captured(1).isEmpty())
        return {std::nullopt,
                QStringLiteral("%1“%2”既有正负号又标了方向，请只用其一").arg(words.name, text.trimmed())};
    double degrees = match.captured(2).toDouble();
    if (negativeSign || hemisphere < 0)
        degrees = -degrees;
    if (!(std::fabs(degrees) <= words.limit))
        return {std::nullopt, QStringLiteral("%1应在 %2°%3 与 %2°%4 之间，“%5”超出范围")
                                  .arg(words.name)
                                  .arg(words.limit)
                                  .arg(words.negative, words.positive, text.trimmed())};
    return {degrees, QString()};
}

QString CoordinateText(CoordinateAxis axis, double degrees)
{
    const AxisWords words = wordsOf(axis);
    const double magnitude = std::fabs(degrees);
    int decimals = 2;
    while (decimals < 6) {
        const double scale = std::pow(10.0, decimals);
        if (std::fabs(std::round(magnitude * scale) / scale - magnitude) < 1e-9)
            break;
        ++decimals;
    }
    return QStringLiteral("%1°%2")
        .arg(magnitude, 0, 'f', decimals)
        .arg(degrees < 0 && magnitude >= 0.5 * std::pow(10.0, -decimals) ? words.negative : words.positive);
}
