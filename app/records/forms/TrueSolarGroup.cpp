#include "TrueSolarGroup.h"

#include "CoordinateText.h"
#include "TransformationsBox.h"
#include "TrueSolarTime.h"
#include "WorldPlacePicker.h"
#include "WorldPlaces.h"
#include "ZoneBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

QLineEdit *degreesBox(const char *name, const QString &tip, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    box->setMaximumWidth(130);
    return box;
}

QLabel *redLine(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color: #b00000"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

}  // namespace

TrueSolarGroup::TrueSolarGroup(QWidget *parent) : QGroupBox(QStringLiteral("真太阳时"), parent)
{
    setObjectName(QStringLiteral("grpTrueSolar"));
    chkCorrect = new QCheckBox(QStringLiteral("按真太阳时排盘"), this);
    chkCorrect->setObjectName(QStringLiteral("chkCorrect"));
    cbPlaceSource = new QComboBox(this);
    cbPlaceSource->setObjectName(QStringLiteral("cbPlaceSource"));
    cbPlaceSource->addItems({QStringLiteral("出生地按地址（省/城市）"), QStringLiteral("出生地按经纬度"),
                             QStringLiteral("出生地在国外（国家/城市）")});
    cbPlaceSource->setToolTip(QStringLiteral("出生在国外时，出生时间按当地钟表时间填写，并选择出生地"));
    worldPlace = new WorldPlacePicker(this);
    edtLongitude = degreesBox("edtLongitude", QStringLiteral("东经为正，西经为负，或写作 75.5W"), this);
    edtLatitude = degreesBox("edtLatitude", QStringLiteral("北纬为正，南纬为负，或写作 33.87S"), this);
    cbZone = new ZoneBox(this);
    cbZone->setObjectName(QStringLiteral("cbZone"));
    cbZone->setToolTip(QStringLiteral("出生时间所用钟表的时区"));
    cbZiHour = new QComboBox(this);
    cbZiHour->setObjectName(QStringLiteral("cbZiHour"));
    cbZiHour->addItems({QStringLiteral("23 点起为次日"), QStringLiteral("23 点后仍为当日")});
    cbLeapMonth = new QComboBox(this);
    cbLeapMonth->setObjectName(QStringLiteral("cbLeapMonth"));
    cbLeapMonth->addItems({QStringLiteral("闰月按下月"), QStringLiteral("闰月十五日前按本月，后按下月"),
                           QStringLiteral("闰月按本月")});
    transformations = new TransformationsBox(this);
    lblCastTime = new QLabel(this);
    lblCastTime->setObjectName(QStringLiteral("lblCastTime"));
    lblCastTime->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblClockTime = redLine("lblClockTime", this);
    lblClockTime->setText(PlaceUnknownClockTimeText());
    lblPlaceProblem = redLine("lblPlaceProblem", this);
    btnMakeDefault = new QPushButton(QStringLiteral("设为新成员默认"), this);
    btnMakeDefault->setObjectName(QStringLiteral("btnMakeDefault"));
    btnMakeDefault->setToolTip(QStringLiteral("新增成员时采用这里的真太阳时、出生地、子时、闰月和四化设置"));

    auto labelFor = [this](const QString &text, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    auto *grid = new QGridLayout(this);
    grid->addWidget(chkCorrect, 0, 0);
    grid->addWidget(cbPlaceSource, 0, 1, 1, 2);
    grid->addWidget(worldPlace, 1, 0, 1, 3);
    auto *coordinates = new QHBoxLayout;
    coordinates->addWidget(labelFor(QStringLiteral("经度:"), edtLongitude));
    coordinates->addWidget(edtLongitude);
    coordinates->addWidget(labelFor(QStringLiteral("纬度:"), edtLatitude));
    coordinates->addWidget(edtLatitude);
    coordinates->addWidget(labelFor(QStringLiteral("时区:"), cbZone));
    coordinates->addWidget(cbZone, 1);
    grid->addLayout(coordinates, 2, 0, 1, 3);
    auto *conventions = new QHBoxLayout;
    conventions->addWidget(labelFor(QStringLiteral("子时:"), cbZiHour));
    conventions->addWidget(cbZiHour);
    conventions->addWidget(labelFor(QStringLiteral("闰月:"), cbLeapMonth));
    conventions->addWidget(cbLeapMonth, 1);
    grid->addLayout(conventions, 3, 0, 1, 3);
    auto *school = new QHBoxLayout;
    school->addWidget(labelFor(QStringLiteral("四化:"), transformations->cbSchool));
    school->addWidget(transformations, 1);
    grid->addLayout(school, 4, 0, 1, 3);
    grid->addWidget(lblCastTime, 5, 0, 1, 2);
    grid->addWidget(btnMakeDefault, 5, 2);
    grid->addWidget(lblClockTime, 6, 0, 1, 3);
    grid->addWidget(lblPlaceProblem, 7, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(chkCorrect, &QCheckBox::clicked, this, &TrueSolarGroup::userChanged);
    connect(cbPlaceSource, &QComboBox::activated, this, &TrueSolarGroup::sourceChosen);
    connect(cbZiHour, &QComboBox::activated, this, &TrueSolarGroup::userChanged);
    connect(cbLeapMonth, &QComboBox::activated, this, &TrueSolarGroup::userChanged);
    connect(transformations, &TransformationsBox::choiceEdited, this, &TrueSolarGroup::userChanged);
    for (QLineEdit *box : {edtLongitude, edtLatitude}) {
        connect(box, &QLineEdit::textEdited, this, &TrueSolarGroup::coordinateTyped);
        // A coordinate read is shown as the boxes show every coordinate.
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            const auto axis = box == edtLongitude ? CoordinateAxis::Longitude : CoordinateAxis::Latitude;
            if (const auto degrees = ReadCoordinate(axis, box->text()).degrees; degrees && box->isEnabled()) {
                box->setText(CoordinateText(axis, *degrees));
                (box == edtLongitude ? m_typedLongitude : m_typedLatitude) = box->text();
            }
        });
    }
    connect(cbZone, &ZoneBox::zoneEdited, this, [this] {
        m_typedZoneChosen = cbZone->Zone();
        userChanged();
    });
    connect(worldPlace, &WorldPlacePicker::placeEdited, this, &TrueSolarGroup::userChanged);
    connect(worldPlace, &WorldPlacePicker::chinaChosen, this, [this] {
        cbPlaceSource->setCurrentIndex(ByAddress);
        userChanged();
    });
    connect(btnMakeDefault, &QPushButton::clicked, this, [this] { emit makeDefault(Facts()); });
    ShowFacts(BirthFacts{});
}

QList<QWidget *> TrueSolarGroup::TabOrder() const
{
    QList<QWidget *> order{chkCorrect,
                           cbPlaceSource,
                           worldPlace->cbCountry,
                           worldPlace->cbWorldCity,
                           edtLongitude,
                           edtLatitude,
                           cbZone,
                           cbZiHour,
                           cbLeapMonth};
    order << transformations->TabOrder() << btnMakeDefault;
    return order;
}

TrueSolarGroup::PlaceSource TrueSolarGroup::source() const
{
    return PlaceSource(cbPlaceSource->currentIndex());
}

void TrueSolarGroup::ShowFacts(const BirthFacts &facts)
{
    chkCorrect->setChecked(facts.TrueSolarTime);
    cbZiHour->setCurrentIndex(int(facts.ZiHour));
    cbLeapMonth->setCurrentIndex(int(facts.LeapMonth));
    transformations->ShowChoice(facts.Transformations);
    // Places and coordinates come with the record shown, never from the one
    // before.
    m_typedLongitude.clear();
    m_typedLatitude.clear();
    m_typedZoneChosen.clear();
    m_longitude.reset();
    m_latitude.reset();
    m_unlistedPlace = BirthFacts{};
    m_addressZone = facts.HasPlace ? QByteArray() : facts.Zone;
    worldPlace->ShowPlace(-1);
    if (facts.HasPlace && !facts.PlaceName.isEmpty()) {
        cbPlaceSource->setCurrentIndex(Abroad);
        const int place = WorldPlacePicker::FindStored(facts.PlaceName, facts.Longitude, facts.Latitude);
        if (place >= 0) {
            worldPlace->ShowPlace(place);
        } else {
            worldPlace->ShowUnlisted(facts.PlaceName);
            m_unlistedPlace = facts;
        }
    } else if (facts.HasPlace) {
        cbPlaceSource->setCurrentIndex(ByCoordinates);
        m_longitude = facts.Longitude;
        m_latitude = facts.Latitude;
        m_typedLongitude = CoordinateText(CoordinateAxis::Longitude, facts.Longitude);
        m_typedLatitude = CoordinateText(CoordinateAxis::Latitude, facts.Latitude);
        m_typedZoneChosen = facts.Zone;
        edtLongitude->setText(m_typedLongitude);
        edtLatitude->setText(m_typedLatitude);
        cbZone->ShowZone(QByteArray());
        showTypedZone();
    } else {
        cbPlaceSource->setCurrentIndex(ByAddress);
    }
    updateEnabled();
}

BirthFacts TrueSolarGroup::Facts(const BirthFacts &others) const
{
    BirthFacts facts = others;
    facts.HasPlace = false;
    facts.Longitude = facts.Latitude = 0;
    facts.Zone.clear();
    facts.PlaceName.clear();
    facts.TrueSolarTime = chkCorrect->isChecked();
    facts.ZiHour = ZiHourRule(cbZiHour->currentIndex());
    facts.LeapMonth = LeapMonthRule(cbLeapMonth->currentIndex());
    facts.Transformations = transformations->Choice();
    switch (source()) {
    case ByAddress: facts.Zone = m_addressZone; break;
    case ByCoordinates:
        facts.HasPlace = true;
        facts.Longitude = m_longitude.value_or(0);
        facts.Latitude = m_latitude.value_or(0);
        facts.Zone = typedZone();
        break;
    case Abroad:
        if (const int index = worldPlace->Place(); index >= 0) {
            const WorldPlaces::Place place = WorldPlaces::PlaceAt(index);
            facts.HasPlace = true;
            facts.Longitude = place.Longitude;
            facts.Latitude = place.Latitude;
            facts.Zone = place.Zone.toLatin1();
            facts.PlaceName = WorldPlacePicker::StoredName(index);
        } else if (m_unlistedPlace.HasPlace) {
            facts.HasPlace = true;
            facts.Longitude = m_unlistedPlace.Longitude;
            facts.Latitude = m_unlistedPlace.Latitude;
            facts.Zone = m_unlistedPlace.Zone;
            facts.PlaceName = m_unlistedPlace.PlaceName;
        }
        break;
    }
    return facts;
}

bool TrueSolarGroup::typedInChina() const
{
    return m_longitude && m_latitude && IsInChina(*m_longitude, *m_latitude);
}

QByteArray TrueSolarGroup::typedZone() const
{
    // China's clock at coordinates within China is the default: no zone.
    return IsChinaZone(m_typedZoneChosen) && typedInChina() ? QByteArray() : m_typedZoneChosen;
}

void TrueSolarGroup::showTypedZone()
{
    if (!m_typedZoneChosen.isEmpty())
        cbZone->ShowZone(m_typedZoneChosen);
    else if (cbZone->UnknownText().isEmpty() && m_longitude && m_latitude)
        cbZone->ShowZone(typedInChina() ? QByteArray(kChinaZone) : QByteArray());
}

void TrueSolarGroup::SettleTyped()
{
    if (source() == Abroad)
        worldPlace->TakeTypedName();
}

QString TrueSolarGroup::Problem() const
{
    switch (source()) {
    case ByAddress: return {};
    case Abroad: return m_unlistedPlace.HasPlace ? QString() : worldPlace->Problem();
    case ByCoordinates: break;
    }
    for (const auto &[axis, box] : {std::pair{CoordinateAxis::Longitude, edtLongitude},
                                    std::pair{CoordinateAxis::Latitude, edtLatitude}})
        if (const CoordinateReading reading = ReadCoordinate(axis, box->text()); !reading.degrees)
            return reading.problem;
    if (const QString unknown = cbZone->UnknownText(); !unknown.isEmpty())
        return QStringLiteral("没有时区“%1”，请从列表中选择").arg(unknown);
    // Never Beijing time by accident for a birth abroad.
    if (m_typedZoneChosen.isEmpty() && !typedInChina())
        return QStringLiteral("出生地在国外，请选择时区");
    return {};
}

void TrueSolarGroup::sourceChosen()
{
    if (source() == ByCoordinates) {
        // Coordinates typed before come back; else those of the place shown
        // are the start, with its zone when that is not China's.
        if (m_typedLongitude.isEmpty() && m_typedLatitude.isEmpty()) {
            m_typedLongitude = edtLongitude->text();
            m_typedLatitude = edtLatitude->text();
            if (const QByteArray shown = cbZone->Zone(); !IsChinaZone(shown))
                m_typedZoneChosen = shown;
        }
        edtLongitude->setText(m_typedLongitude);
        edtLatitude->setText(m_typedLatitude);
        m_longitude = ReadCoordinate(CoordinateAxis::Longitude, m_typedLongitude).degrees;
        m_latitude = ReadCoordinate(CoordinateAxis::Latitude, m_typedLatitude).degrees;
        cbZone->ShowZone(QByteArray());
        showTypedZone();
    }
    userChanged();
}

void TrueSolarGroup::coordinateTyped()
{
    m_typedLongitude = edtLongitude->text();
    m_typedLatitude = edtLatitude->text();
    // The last coordinates read stay while the text is none.
    if (const auto degrees = ReadCoordinate(CoordinateAxis::Longitude, m_typedLongitude).degrees)
        m_longitude = degrees;
    if (const auto degrees = ReadCoordinate(CoordinateAxis::Latitude, m_typedLatitude).degrees)
        m_latitude = degrees;
    // China's clock was no choice for coordinates within China: moved
    // abroad, they ask for their zone.
    if (IsChinaZone(m_typedZoneChosen) && typedInChina())
        m_typedZoneChosen.clear();
    showTypedZone();
    userChanged();
}

void TrueSolarGroup::userChanged()
{
    updateEnabled();
    emit factsEdited(Facts());
}

void TrueSolarGroup::updateEnabled()
{
    const bool typed = source() == ByCoordinates;
    edtLongitude->setEnabled(typed);
    edtLatitude->setEnabled(typed);
    cbZone->setEnabled(typed);
    worldPlace->setVisible(source() == Abroad);
}
