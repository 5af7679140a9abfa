#pragma once
// A distribution drawn as horizontal bars, one a line: the label, the bar
// (as long as the count against the largest) and the count with its share.

#include "CaseStats.h"

#include <QWidget>

class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget *parent = nullptr);
    void setDistribution(const chartsearch::Distribution &distribution);
    const chartsearch::Distribution &distribution() const { return m_distribution; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineHeight() const;
    chartsearch::Distribution m_distribution;
};
