// The time the chart will be cast for, as the "真太阳时" group shows it while
// the birth and its place are typed, in the words of the chart line.

#include "TrueSolarGroup.h"

#include "BirthInstant.h"
#include "CoordinateText.h"
#include "TrueSolarTime.h"
#include "ZoneBox.h"

#include <QLabel>
#include <QLineEdit>

namespace {

QString minutesText(double minutes) { return QString::number(minutes, 'f', 1).replace(u'-', QChar(0x2212)); }

// The parts of a true solar time: China's summer time and the longitude
// from 120°E; abroad, the clock's zone and offset and the longitude from
// Greenwich.
QString solarParts(const TrueSolarTime &solar, const BirthPlace &place)
{
    QString clock;
    double longitude = solar.longitudeMinutes;
    if (place.abroad) {
        clock = QStringLiteral("%1 钟表 %2%3，")
                    .arg(QString::fromLatin1(place.zone), UtcOffsetText(solar.clock.offsetSeconds),
                         solar.clock.summer ? QStringLiteral("（夏令时）") : QString());
        longitude = solar.longitudeFromGreenwichMinutes();
    } else {
        clock = QStringLiteral("夏令时 %1 分，").arg(solar.summer.minutes, 0, 'f', 0);
    }
    return QStringLiteral("%1：%2经度 %3 分，均时差 %4 分")
        .arg(place.name, clock, minutesText(longitude), minutesText(solar.equationMinutes));
}

// A clock time the zone (shown beside it) never showed: the save will
// refuse it. Short, as the preview's line is, so the page keeps its width.
QString NeverShownText() { return QStringLiteral("钟表上没有这一时刻（夏令时开始时跳过）"); }

}  // namespace

void TrueSolarGroup::showPlaceOf(const BirthPlace &place)
{
    edtLongitude->setText(place.known ? CoordinateText(CoordinateAxis::Longitude, place.longitude)
                                      : QString());
    edtLatitude->setText(place.known ? CoordinateText(CoordinateAxis::Latitude, place.latitude) : QString());
    // A city abroad not yet chosen has no zone yet; an address read by
    // China's clock has China's.
    cbZone->ShowZone(place.known || source() == ByAddress ? place.zone : QByteArray());
}

void TrueSolarGroup::ShowCastTime(std::optional<double> civil, const QString &province, const QString &city,
                                  bool hourUnknown)
{
    lblCastTime->setToolTip(QString());
    lblClockTime->hide();
    const BirthFacts facts = Facts();
    const BirthPlace place = PlaceOf(facts, province, city);
    if (source() != ByCoordinates)
        showPlaceOf(place);
    const QString problem = Problem();
    lblPlaceProblem->setText(problem);
    lblPlaceProblem->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) {
        lblCastTime->setText(QStringLiteral("排盘时间待出生地确定"));
        return;
    }
    if (hourUnknown) {
        lblCastTime->setText(QStringLiteral("时辰不详：按十二个时辰各排一盘"));
        return;
    }
    if (!facts.TrueSolarTime) {
        // A birth abroad is read on its own zone's clock.
        if (!place.abroad) {
            lblCastTime->setText(QStringLiteral("按钟表时间排盘"));
            return;
        }
        QString clock = QString::fromLatin1(place.zone);
        if (civil) {
            const ClockReading reading = ReadClock(*civil, place.zone.constData());
            if (reading.skipped) {
                lblCastTime->setText(NeverShownText());
                return;
            }
            clock += u' ' + UtcOffsetText(reading.offsetSeconds)
                     + (reading.summer ? QStringLiteral("，夏令时") : QString());
        }
        lblCastTime->setText(QStringLiteral("按当地钟表时间排盘（%1）").arg(clock));
        lblCastTime->setToolTip(place.name);
        return;
    }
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
    if (place.abroad && solar.clock.skipped) {
        lblCastTime->setText(NeverShownText());
        return;
    }
    QString text = QStringLiteral("真太阳时 %1").arg(InstantMinuteText(solar.instant));
    if (solar.summer.zoneMissing)
        text += QStringLiteral("（系统缺少时区数据，未扣除夏令时）");
    lblCastTime->setText(text);
    lblCastTime->setToolTip(solarParts(solar, place));
}
