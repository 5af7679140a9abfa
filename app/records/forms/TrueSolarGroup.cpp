#include "TrueSolarGroup.h"

#include "BirthInstant.h"
#include "TrueSolarTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QDoubleSpinBox *degreesBox(const char *name, double limit, const QString &suffix, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(-limit, limit);
    box->setDecimals(2);
    box->setSingleStep(0.01);
    box->setSuffix(suffix);
    // Digits typed are the member's at once, as the text of every box of the
    // page: a save made with the focus still here stores them.
    box->setKeyboardTracking(true);
    return box;
}

}  // namespace

TrueSolarGroup::TrueSolarGroup(QWidget *parent) : QGroupBox(QStringLiteral("真太阳时"), parent)
{
    setObjectName(QStringLiteral("grpTrueSolar"));
    chkCorrect = new QCheckBox(QStringLiteral("按真太阳时排盘"), this);
    chkCorrect->setObjectName(QStringLiteral("chkCorrect"));
    cbPlaceSource = new QComboBox(this);
    cbPlaceSource->setObjectName(QStringLiteral("cbPlaceSource"));
    cbPlaceSource->addItems({QStringLiteral("出生地按地址（省/城市）"), QStringLiteral("出生地按经纬度")});
    spnLongitude = degreesBox("spnLongitude", 180, QStringLiteral(" °E"), this);
    spnLongitude->setToolTip(
        QStringLiteral("出生地的东经度数（西经为负）。出生时间按中国钟表时间（北京时间）填写。"));
    spnLatitude = degreesBox("spnLatitude", 90, QStringLiteral(" °N"), this);
    cbZiHour = new QComboBox(this);
    cbZiHour->setObjectName(QStringLiteral("cbZiHour"));
    cbZiHour->addItems({QStringLiteral("23 点起为次日"), QStringLiteral("23 点后仍为当日")});
    cbLeapMonth = new QComboBox(this);
    cbLeapMonth->setObjectName(QStringLiteral("cbLeapMonth"));
    cbLeapMonth->addItems({QStringLiteral("闰月按下月"), QStringLiteral("闰月十五日前按本月，后按下月"),
                           QStringLiteral("闰月按本月")});
    lblCastTime = new QLabel(this);
    lblCastTime->setObjectName(QStringLiteral("lblCastTime"));
    lblCastTime->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblClockTime = new QLabel(PlaceUnknownClockTimeText(), this);
    lblClockTime->setObjectName(QStringLiteral("lblClockTime"));
    lblClockTime->setStyleSheet(QStringLiteral("color: #b00000"));
    lblClockTime->hide();
    btnMakeDefault = new QPushButton(QStringLiteral("设为新成员默认"), this);
    btnMakeDefault->setObjectName(QStringLiteral("btnMakeDefault"));
    btnMakeDefault->setToolTip(QStringLiteral("新增成员时采用这里的真太阳时、子时和闰月设置"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(chkCorrect, 0, 0);
    grid->addWidget(cbPlaceSource, 0, 1, 1, 2);
    auto *coordinates = new QHBoxLayout;
    auto *lonLabel = new QLabel(QStringLiteral("经度:"), this);
    lonLabel->setBuddy(spnLongitude);
    auto *latLabel = new QLabel(QStringLiteral("纬度:"), this);
    latLabel->setBuddy(spnLatitude);
    coordinates->addWidget(lonLabel);
    coordinates->addWidget(spnLongitude);
    coordinates->addWidget(latLabel);
    coordinates->addWidget(spnLatitude);
    coordinates->addStretch();
    grid->addLayout(coordinates, 1, 0, 1, 3);
    auto *ziLabel = new QLabel(QStringLiteral("子时:"), this);
    ziLabel->setBuddy(cbZiHour);
    auto *leapLabel = new QLabel(QStringLiteral("闰月:"), this);
    leapLabel->setBuddy(cbLeapMonth);
    auto *conventions = new QHBoxLayout;
    conventions->addWidget(ziLabel);
    conventions->addWidget(cbZiHour);
    conventions->addWidget(leapLabel);
    conventions->addWidget(cbLeapMonth, 1);
    grid->addLayout(conventions, 2, 0, 1, 3);
    grid->addWidget(lblCastTime, 3, 0, 1, 2);
    grid->addWidget(btnMakeDefault, 3, 2);
    grid->addWidget(lblClockTime, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(chkCorrect, &QCheckBox::clicked, this, &TrueSolarGroup::userChanged);
    connect(cbPlaceSource, &QComboBox::activated, this, &TrueSolarGroup::userChanged);
    connect(cbZiHour, &QComboBox::activated, this, &TrueSolarGroup::userChanged);
    connect(cbLeapMonth, &QComboBox::activated, this, &TrueSolarGroup::userChanged);
    for (QDoubleSpinBox *box : {spnLongitude, spnLatitude})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!m_filling)
                userChanged();
        });
    connect(btnMakeDefault, &QPushButton::clicked, this, [this] { emit makeDefault(Facts()); });
    ShowFacts(BirthFacts{});
}

QList<QWidget *> TrueSolarGroup::TabOrder() const
{
    return {chkCorrect, cbPlaceSource, spnLongitude, spnLatitude, cbZiHour, cbLeapMonth, btnMakeDefault};
}

void TrueSolarGroup::ShowFacts(const BirthFacts &facts)
{
    ++m_filling;
    chkCorrect->setChecked(facts.TrueSolarTime);
    cbPlaceSource->setCurrentIndex(facts.HasPlace ? 1 : 0);
    // Coordinates come with the record shown, never from the one before.
    m_longitude = facts.HasPlace ? facts.Longitude : 120;
    m_latitude = facts.HasPlace ? facts.Latitude : 30;
    spnLongitude->setValue(m_longitude);
    spnLatitude->setValue(m_latitude);
    cbZiHour->setCurrentIndex(int(facts.ZiHour));
    cbLeapMonth->setCurrentIndex(int(facts.LeapMonth));
    --m_filling;
    updateEnabled();
}

BirthFacts TrueSolarGroup::Facts() const
{
    BirthFacts facts;
    facts.TrueSolarTime = chkCorrect->isChecked();
    facts.HasPlace = cbPlaceSource->currentIndex() == 1;
    if (facts.HasPlace) {
        facts.Longitude = spnLongitude->value();
        facts.Latitude = spnLatitude->value();
    }
    facts.ZiHour = ZiHourRule(cbZiHour->currentIndex());
    facts.LeapMonth = LeapMonthRule(cbLeapMonth->currentIndex());
    return facts;
}

void TrueSolarGroup::CommitTyped()
{
    spnLongitude->interpretText();
    spnLatitude->interpretText();
}

void TrueSolarGroup::userChanged()
{
    if (m_filling)
        return;
    if (cbPlaceSource->currentIndex() == 1) {
        m_longitude = spnLongitude->value();
        m_latitude = spnLatitude->value();
    }
    updateEnabled();
    emit factsEdited(Facts());
}

void TrueSolarGroup::updateEnabled()
{
    const bool typed = cbPlaceSource->currentIndex() == 1;
    cbPlaceSource->setEnabled(chkCorrect->isChecked());
    spnLongitude->setEnabled(chkCorrect->isChecked() && typed);
    spnLatitude->setEnabled(chkCorrect->isChecked() && typed);
}

void TrueSolarGroup::ShowCastTime(std::optional<double> civil, const QString &province, const QString &city)
{
    lblCastTime->setToolTip(QString());
    const BirthFacts facts = Facts();
    if (!facts.TrueSolarTime) {
        lblClockTime->hide();
        lblCastTime->setText(QStringLiteral("按钟表时间排盘"));
        return;
    }
    const BirthPlace place = PlaceOf(facts, province, city);
    lblClockTime->setVisible(!place.known);
    if (!place.known) {
        lblCastTime->setText(province.trimmed().isEmpty() && city.trimmed().isEmpty()
                                 ? QStringLiteral("请填写省/城市，或输入经纬度")
                                 : QStringLiteral("地名表中没有该省/城市，请输入经纬度"));
        return;
    }
    if (!civil) {
        lblCastTime->setText(QStringLiteral("出生时间不完整"));
        return;
    }
    const TrueSolarTime solar = ToTrueSolarTime(*civil, place.longitude, place.zone.constData());
    if (!solar.ok) {
        lblCastTime->setText(QStringLiteral("无法校正这一出生时间"));
        return;
    }
    // The chart engine casts births of 1902 to 2051 only.
    if (!IsCastable(solar.instant)) {
        lblCastTime->setText(QStringLiteral("真太阳时 %1 超出 1902-2051 年，将按钟表时间排盘")
                                 .arg(InstantMinuteText(solar.instant)));
        return;
    }
    QString text = QStringLiteral("真太阳时 %1").arg(InstantMinuteText(solar.instant));
    if (solar.summer.zoneMissing)
        text += QStringLiteral("（系统缺少时区数据，未扣除夏令时）");
    lblCastTime->setText(text);
    lblCastTime->setToolTip(QStringLiteral("%1：夏令时 %2 分，经度 %3 分，均时差 %4 分")
                                .arg(place.name)
                                .arg(solar.summer.minutes, 0, 'f', 0)
                                .arg(solar.longitudeMinutes, 0, 'f', 1)
                                .arg(solar.equationMinutes, 0, 'f', 1));
}
