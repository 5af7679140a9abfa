#include "BarChart.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kMargin = 8;
constexpr int kTitleGap = 6;
}  // namespace

BarChart::BarChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("barChart"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void BarChart::setDistribution(const chartsearch::Distribution &distribution)
{
    m_distribution = distribution;
    updateGeometry();
    update();
}

int BarChart::lineHeight() const { return fontMetrics().height() + 6; }

QSize BarChart::sizeHint() const
{
    const int lines = int(m_distribution.counts.size()) + (m_distribution.note.isEmpty() ? 1 : 2);
    return {420, 2 * kMargin + kTitleGap + lines * lineHeight()};
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = fontMetrics();
    const chartsearch::Distribution &d = m_distribution;
    if (d.title.isEmpty()) {
        painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("按“统计”开始。"));
        return;
    }
    QString title = QStringLiteral("%1（%2 人）").arg(d.title).arg(d.members);
    if (d.unknown > 0)
        title += QStringLiteral("，时辰不详、无法判定的 %1 人不计").arg(d.unknown);
    painter.drawText(QRect(kMargin, kMargin, width() - 2 * kMargin, lineHeight()),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    const int first = d.note.isEmpty() ? 1 : 2;
    if (!d.note.isEmpty())
        painter.drawText(QRect(kMargin, kMargin + lineHeight(), width() - 2 * kMargin, lineHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter, d.note);
    int labelWidth = 0, numberWidth = metrics.horizontalAdvance(QStringLiteral("00000  100.0 %"));
    for (const QString &label : d.labels)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    const qsizetype largest = d.counts.empty() ? 0 : *std::max_element(d.counts.begin(), d.counts.end());
    const int barLeft = kMargin + labelWidth + 8;
    const int barSpace = std::max(20, width() - barLeft - numberWidth - 2 * kMargin);
    const QColor bar = palette().color(QPalette::Highlight);
    for (size_t i = 0; i < d.counts.size(); ++i) {
        const int top = kMargin + kTitleGap + int(i + size_t(first)) * lineHeight();
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(kMargin, top, labelWidth, lineHeight()), Qt::AlignRight | Qt::AlignVCenter,
                         d.labels.value(qsizetype(i)));
        const int length = largest > 0 ? int(double(barSpace) * double(d.counts[i]) / double(largest)) : 0;
        if (length > 0)
            painter.fillRect(QRect(barLeft, top + 3, length, lineHeight() - 6), bar);
        painter.drawText(
            QRect(barLeft + length + 6, top, numberWidth, lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1  %2").arg(d.counts[i]).arg(chartsearch::Share(d.counts[i], d.members)));
    }
}
