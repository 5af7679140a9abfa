#pragma once
// The "真太阳时" group of the details page: whether the member's chart is cast
// by true solar time, the birthplace (the address's province and city,
// coordinates typed with their time zone, or a city abroad from the world
// list), the 子-hour and leap-month conventions, the table of the four
// transformations (a school's or one's own), and the time the chart will
// be cast for. The birthplace counts with true solar time off too: a birth
// abroad is read on its own zone's clock. The page shows a record's facts in
// it and hears of the user's changes through factsEdited.

#include "BirthFacts.h"

#include <QGroupBox>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TransformationsBox;
class WorldPlacePicker;
class ZoneBox;

class TrueSolarGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TrueSolarGroup(QWidget *parent = nullptr);

    // The items of cbPlaceSource.
    enum PlaceSource { ByAddress = 0, ByCoordinates = 1, Abroad = 2 };

    QCheckBox *chkCorrect;         // "按真太阳时排盘"
    QComboBox *cbPlaceSource;      // the address, coordinates typed, or a city abroad
    WorldPlacePicker *worldPlace;  // country and city, for a birthplace abroad
    // Typed for coordinates; otherwise greyed, showing the place's own.
    QLineEdit *edtLongitude;
    QLineEdit *edtLatitude;
    ZoneBox *cbZone;  // chosen for coordinates; otherwise greyed, the place's
    QComboBox *cbZiHour;
    QComboBox *cbLeapMonth;
    TransformationsBox *transformations;  // "四化": a school's table or one's own
    QLabel *lblCastTime;          // "真太阳时 1990-01-27 11:38"
    QLabel *lblClockTime;         // in red: true solar time asked for, no longitude to go by
    QLabel *lblPlaceProblem;      // in red: what keeps the birthplace from being stored
    QPushButton *btnMakeDefault;  // these choices for new members

    // The controls in tab order.
    QList<QWidget *> TabOrder() const;

    // Shows a record's facts (not a user change).
    void ShowFacts(const BirthFacts &facts);
    // The facts the controls give (the last coordinates read where the text
    // typed is none), over `others`, whose facts the group does not show
    // (the unknown hour) are kept.
    BirthFacts Facts(const BirthFacts &others = {}) const;
    // Settles a city abroad still being typed, as leaving its box does: a
    // name only one place of the list bears is that place.
    void SettleTyped();
    // Why the birthplace shown cannot be stored (a coordinate that is no
    // number, coordinates abroad without a zone, a city not picked); empty
    // when it can.
    QString Problem() const;
    // Shows the place of the address in the greyed boxes, and the time the
    // chart will be cast for: the birth as entered (nothing when the birth
    // controls hold no date) at the place the facts name; when true solar
    // time has no place to go by, the red notice that the chart is cast by
    // the clock.
    void ShowCastTime(std::optional<double> civil, const QString &province, const QString &city,
                      bool hourUnknown = false);

signals:
    void factsEdited(const BirthFacts &facts);
    void makeDefault(const BirthFacts &facts);

private:
    PlaceSource source() const;
    void sourceChosen();
    void coordinateTyped();
    void userChanged();
    void updateEnabled();
    // The coordinate boxes and the zone box showing a place that is not
    // typed (greyed).
    void showPlaceOf(const BirthPlace &place);
    // The coordinates typed lie within China.
    bool typedInChina() const;
    // The zone chosen for coordinates typed, as stored: none for China's
    // clock at coordinates within China.
    QByteArray typedZone() const;
    // The zone box for coordinates typed: the zone chosen, else China's
    // clock within China and "请选择时区" abroad.
    void showTypedZone();

    // What the user typed for coordinates, kept while another source is
    // chosen so that coming back shows it; empty texts when nothing was.
    QString m_typedLongitude, m_typedLatitude;
    QByteArray m_typedZoneChosen;
    // The last coordinates read from the boxes.
    std::optional<double> m_longitude, m_latitude;
    // A place abroad stored with a name the world list does not have.
    BirthFacts m_unlistedPlace;
    // The zone stored with a place of the address (kept as it is).
    QByteArray m_addressZone;
};
