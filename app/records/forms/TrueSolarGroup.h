#pragma once
// The "真太阳时" group of the details page: whether the member's chart is cast
// by true solar time, the birthplace it goes by (the address's province and
// city, or coordinates typed), the 子-hour and leap-month conventions, and the
// time the chart will be cast for. The page shows a record's facts in it and
// hears of the user's changes through factsEdited.

#include "BirthFacts.h"

#include <QGroupBox>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

class TrueSolarGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TrueSolarGroup(QWidget *parent = nullptr);

    QCheckBox *chkCorrect;     // "按真太阳时排盘"
    QComboBox *cbPlaceSource;  // the address, or coordinates typed
    QDoubleSpinBox *spnLongitude;
    QDoubleSpinBox *spnLatitude;
    QComboBox *cbZiHour;
    QComboBox *cbLeapMonth;
    QLabel *lblCastTime;          // "真太阳时 1990-01-27 11:38"
    QLabel *lblClockTime;         // in red: true solar time asked for, no longitude to go by
    QPushButton *btnMakeDefault;  // these choices for new members

    // The controls in tab order.
    QList<QWidget *> TabOrder() const;

    // Shows a record's facts (not a user change).
    void ShowFacts(const BirthFacts &facts);
    BirthFacts Facts() const;
    // Settles digits still being typed in the coordinate boxes: a value is
    // taken (factsEdited), text that is none yet gives way to the value.
    void CommitTyped();
    // The time the chart will be cast for: the birth as entered (nothing
    // when the birth controls hold no date) at the place the facts name;
    // when true solar time has no place to go by, the red notice that the
    // chart is cast by the clock.
    void ShowCastTime(std::optional<double> civil, const QString &province, const QString &city);

signals:
    void factsEdited(const BirthFacts &facts);
    void makeDefault(const BirthFacts &facts);

private:
    void userChanged();
    void updateEnabled();
    int m_filling = 0;
    // The coordinates a record brought, kept while the address is chosen so
    // that switching back shows them.
    double m_longitude = 120, m_latitude = 30;
};
