#pragma once
// The fee of a member as text: the currency field keeps a number of at most
// four decimals, and a typed amount is stored only when the stored number
// gives back every digit typed.

#include <QString>

// A decimal as exchange files write it: a sign, digits with an optional
// point and decimals (12.5, -0.0001, .5, 3.); no exponent, no blanks.
bool IsDecimalText(const QString &text);

// The fee in decimal with at most its four places: 12.5, 100, -0.0001.
QString FeeText(double fee);

// The amount a decimal text (12.5, -0.0001, .5) stands for, as the store
// keeps it; KeloError, its message beginning with column, when the text is
// no decimal, lies outside the currency's range (-922337203685477.5808 to
// 922337203685477.5807), has more than four decimals, or has more digits
// than the stored number keeps (99999999999999.99 would come back as
// 99999999999999.98).
double FeeAmountOf(const QString &column, const QString &text);
