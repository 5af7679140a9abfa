// The chart over time, by date: the strips going to the decade, year, month
// and day of a date, stepping a year, a month or a day on, and the names of
// the layers shown, for the captions of pictures and printouts.

#include "HoroscopeBar.h"

#include "BirthInstant.h"

#include <QDate>

#include <algorithm>
#include <cmath>

std::vector<std::pair<OverlayKind, QString>> HoroscopeBar::LayerCaptions() const
{
    std::vector<std::pair<OverlayKind, QString>> captions;
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    if (m_layers.empty() || Dll_Horoscope(m_birth, m_male ? 1 : 0, &m_options, m_date, &h) != 1)
        return captions;
    for (OverlayKind kind : m_layers) {
        if (IsHidden(kind))
            continue;
        QString text;
        switch (kind) {
        case OverlayKind::Decade:
            if (m_decade < 0)
                continue;
            text = m_decades[m_decade].branch
                       ? QStringLiteral("大限 %1-%2 %3%4")
                             .arg(m_decades[m_decade].firstAge)
                             .arg(m_decades[m_decade].lastAge)
                             .arg(ItemNameText(h.decade.stem), ItemNameText(h.decade.branch))
                       : QStringLiteral("童限 %1-%2")
                             .arg(m_decades[m_decade].firstAge)
                             .arg(m_decades[m_decade].lastAge);
            break;
        case OverlayKind::Minor: text = QStringLiteral("小限 %1").arg(ItemNameText(h.minor.branch)); break;
        case OverlayKind::Year:
            text = QStringLiteral("流年 %1 %2").arg(h.lunarDate.year).arg(YearName(h.lunarDate.year));
            break;
        case OverlayKind::Month:
            text = QStringLiteral("流月 %1%2")
                       .arg(h.lunarDate.month < 0 ? QStringLiteral("闰") : QString(),
                            MonthName(std::abs(h.lunarDate.month)));
            break;
        case OverlayKind::Day:
            text = QStringLiteral("流日 %1（%2）")
                       .arg(h.lunarDate.day)
                       .arg(KeloToDate(m_date).toString(QStringLiteral("yyyy-MM-dd")));
            break;
        }
        captions.emplace_back(kind, text);
    }
    return captions;
}

void HoroscopeBar::ChooseDate(double date, OverlayKind finest)
{
    StarHoroscope h{};
    h.version = STAR_HOROSCOPE_VERSION;
    if (Dll_Horoscope(m_birth, m_male ? 1 : 0, &m_options, std::floor(date), &h) != 1)
        return;  // before the birth or beyond the calendar
    // The strips go to the decade, the year, the month and the day of it.
    for (int i = 0; i < int(m_decades.size()); ++i)
        if (h.nominalAge >= m_decades[i].firstAge && h.nominalAge <= m_decades[i].lastAge) {
            ChooseDecade(i);
            ChooseYear(h.nominalAge - m_decades[i].firstAge);
            break;
        }
    if (finest == OverlayKind::Year || finest == OverlayKind::Decade)
        return;
    for (int i = int(m_months.size()) - 1; i >= 0; --i)
        if (m_months[i].firstDay <= date) {
            ChooseMonth(i);
            if (finest == OverlayKind::Day)
                for (int d = int(m_days.size()) - 1; d >= 0; --d)
                    if (m_days[d] <= date) {
                        ChooseDay(d);
                        break;
                    }
            break;
        }
}

void HoroscopeBar::StepYear(int step)
{
    const int age = m_yearAge > 0 && Has(m_layers, OverlayKind::Year) ? m_yearAge : m_presentAge;
    ChooseDate(DateOfAge(age + step), OverlayKind::Year);
}

void HoroscopeBar::StepMonth(int step)
{
    if (m_month < 0 || !Has(m_layers, OverlayKind::Month)) {
        ChooseDate(m_layers.empty() ? m_today : m_date, OverlayKind::Month);
        return;
    }
    const int month = m_month + step;
    if (month >= 0 && month < int(m_months.size()))
        ChooseMonth(month);
    else if (step > 0)
        ChooseDate(DateOfAge(m_yearAge + 1), OverlayKind::Month);
    else
        ChooseDate(m_months.front().firstDay - 1, OverlayKind::Month);
}

void HoroscopeBar::StepDay(int step)
{
    if (!Has(m_layers, OverlayKind::Day))
        ChooseDate(m_layers.empty() ? m_today : m_date, OverlayKind::Day);
    else
        ChooseDate(m_date + step, OverlayKind::Day);
}

void HoroscopeBar::StepFinest(int step)
{
    if (Has(m_layers, OverlayKind::Day))
        StepDay(step);
    else if (Has(m_layers, OverlayKind::Month))
        StepMonth(step);
    else
        StepYear(step);
}
