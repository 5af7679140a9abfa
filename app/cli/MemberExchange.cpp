#include "MemberExchange.h"

#include "BirthInstant.h"
#include "FeeAmount.h"
#include "KeloError.h"
#include "MemberCheck.h"
#include "MemberText.h"
#include "TransformationSchools.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace {

// The fields of a member that are exchanged, in their stored order.
std::vector<UsersField> exchangedFields()
{
    std::vector<UsersField> fields;
    for (int i = int(UsersField::Name); i < UsersFieldCount; ++i)
        fields.push_back(UsersField(i));
    return fields;
}

QString columnOf(UsersField field) { return QLatin1String(FieldInfo(field).name); }

// The birth facts' columns, after Group.
const QString TrueSolarTimeColumn = QStringLiteral("TrueSolarTime");
const QString LongitudeColumn = QStringLiteral("Longitude");
const QString LatitudeColumn = QStringLiteral("Latitude");
const QString ZiHourColumn = QStringLiteral("ZiHour");
const QString LeapMonthColumn = QStringLiteral("LeapMonth");
const QString ZoneColumn = QStringLiteral("Zone");
const QString PlaceColumn = QStringLiteral("Place");
const QString HourUnknownColumn = QStringLiteral("HourUnknown");
const QString TransformationsColumn = QStringLiteral("Transformations");

QString degreesText(double degrees) { return QString::number(degrees, 'f', 4); }

// The facts as texts in the order of their columns.
QStringList factTexts(const BirthFacts &f)
{
    return {f.TrueSolarTime ? QStringLiteral("1") : QStringLiteral("0"),
            f.HasPlace ? degreesText(f.Longitude) : QString(),
            f.HasPlace ? degreesText(f.Latitude) : QString(),
            ZiHourText(f.ZiHour),
            LeapMonthText(f.LeapMonth),
            QString::fromLatin1(f.Zone),
            f.PlaceName,
            f.HourUnknown ? QStringLiteral("1") : QStringLiteral("0"),
            f.Transformations};
}

bool readFlag(const QString &column, const QString &text, const QString &meaning)
{
    if (text == u'1')
        return true;
    if (text == u'0')
        return false;
    throw KeloError(QStringLiteral("%1 应为 %2，而不是“%3”").arg(column, meaning, text));
}

double readDate(const QString &column, const QString &text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw KeloError(QStringLiteral("%1 应为日期 YYYY-MM-DD，而不是“%2”").arg(column, text));
    return KeloDate(date);
}

double readDecimal(const QString &column, const QString &text)
{
    if (!IsDecimalText(text))
        throw KeloError(QStringLiteral("%1 应为十进制数，而不是“%2”").arg(column, text));
    return text.toDouble();
}

}  // namespace

QStringList ExchangeColumns()
{
    QStringList columns;
    for (UsersField f : exchangedFields())
        columns << columnOf(f);
    return columns << GroupColumn << TrueSolarTimeColumn << LongitudeColumn << LatitudeColumn << ZiHourColumn
                   << LeapMonthColumn << ZoneColumn << PlaceColumn << HourUnknownColumn
                   << TransformationsColumn;
}

QStringList ExchangeValues(const UsersRecord &member, const QString &groupPath)
{
    QStringList values;
    for (UsersField f : exchangedFields()) {
        const QVariant v = member.value(f);
        switch (FieldInfo(f).kind) {
        case UsersFieldKind::DateTime: values << BirthdayText(v.toDouble(), member.Facts.HourUnknown); break;
        case UsersFieldKind::Date: values << ComeText(v.toDouble()); break;
        case UsersFieldKind::Boolean:
            values << (v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case UsersFieldKind::Currency: values << FeeText(v.toDouble()); break;
        default: values << v.toString(); break;
        }
    }
    return values << groupPath << factTexts(member.Facts);
}

QString ExchangeJson(const UsersRecord &member, const QString &groupPath)
{
    std::vector<std::pair<QString, QString>> members;
    for (UsersField f : exchangedFields()) {
        const QVariant v = member.value(f);
        QString json;
        switch (FieldInfo(f).kind) {
        case UsersFieldKind::DateTime:
            json = JsonString(BirthdayText(v.toDouble(), member.Facts.HourUnknown));
            break;
        case UsersFieldKind::Date: json = JsonString(ComeText(v.toDouble())); break;
        case UsersFieldKind::Boolean: json = JsonBool(v.toBool()); break;
        case UsersFieldKind::Currency: json = FeeText(v.toDouble()); break;
        default: json = JsonString(v.toString()); break;
        }
        members.emplace_back(columnOf(f), json);
    }
    members.emplace_back(GroupColumn, JsonString(groupPath));
    const BirthFacts &f = member.Facts;
    members.emplace_back(TrueSolarTimeColumn, JsonBool(f.TrueSolarTime));
    members.emplace_back(LongitudeColumn, f.HasPlace ? degreesText(f.Longitude) : QStringLiteral("null"));
    members.emplace_back(LatitudeColumn, f.HasPlace ? degreesText(f.Latitude) : QStringLiteral("null"));
    members.emplace_back(ZiHourColumn, JsonString(ZiHourText(f.ZiHour)));
    members.emplace_back(LeapMonthColumn, JsonString(LeapMonthText(f.LeapMonth)));
    members.emplace_back(ZoneColumn,
                         f.Zone.isEmpty() ? QStringLiteral("null") : JsonString(QString::fromLatin1(f.Zone)));
    members.emplace_back(PlaceColumn,
                         f.PlaceName.isEmpty() ? QStringLiteral("null") : JsonString(f.PlaceName));
    members.emplace_back(HourUnknownColumn, JsonBool(f.HourUnknown));
    members.emplace_back(TransformationsColumn, f.Transformations.isEmpty() ? QStringLiteral("null")
                                                                            : JsonString(f.Transformations));
    return JsonObject(members);
}

ExchangeHeader::ExchangeHeader(const QStringList &names) : m_header(names) {}

BirthFacts ExchangeHeader::readFacts(const CsvRow &row) const
{
    BirthFacts f;
    const QString solar = cell(row, TrueSolarTimeColumn).trimmed();
    if (!solar.isEmpty())
        f.TrueSolarTime = readFlag(TrueSolarTimeColumn, solar, QStringLiteral("1 或 0"));
    const QString longitude = cell(row, LongitudeColumn).trimmed();
    const QString latitude = cell(row, LatitudeColumn).trimmed();
    if (longitude.isEmpty() != latitude.isEmpty())
        throw KeloError(QStringLiteral("Longitude 和 Latitude 应同时填写或同时留空"));
    if (!longitude.isEmpty()) {
        f.HasPlace = true;
        f.Longitude = readDecimal(LongitudeColumn, longitude);
        f.Latitude = readDecimal(LatitudeColumn, latitude);
        if (!IsLongitude(f.Longitude))
            throw KeloError(QStringLiteral("Longitude 应在 -180 到 180 度之间，而不是“%1”").arg(longitude));
        if (!IsLatitude(f.Latitude))
            throw KeloError(QStringLiteral("Latitude 应在 -90 到 90 度之间，而不是“%1”").arg(latitude));
    }
    const QString zi = cell(row, ZiHourColumn).trimmed();
    if (!zi.isEmpty() && !ZiHourFromText(zi, &f.ZiHour))
        throw KeloError(QStringLiteral("ZiHour 应为 next-day 或 same-day，而不是“%1”").arg(zi));
    const QString leap = cell(row, LeapMonthColumn).trimmed();
    if (!leap.isEmpty() && !LeapMonthFromText(leap, &f.LeapMonth))
        throw KeloError(QStringLiteral("LeapMonth 应为 next、split 或 own，而不是“%1”").arg(leap));
    const QString zone = cell(row, ZoneColumn).trimmed();
    if (!zone.isEmpty()) {
        if (!IsTimeZoneName(zone.toUtf8()))
            throw KeloError(
                QStringLiteral("Zone 应为系统认识的时区名称（如 America/New_York），而不是“%1”").arg(zone));
        f.Zone = zone.toUtf8();
    }
    const QString place = cell(row, PlaceColumn).trimmed();
    if (!place.isEmpty()) {
        if (!f.HasPlace)
            throw KeloError(QStringLiteral("Place 需要同时填写 Longitude 和 Latitude"));
        CheckPlaceName(place);
        f.PlaceName = place;
    }
    const QString hourUnknown = cell(row, HourUnknownColumn).trimmed();
    if (!hourUnknown.isEmpty())
        f.HourUnknown = readFlag(HourUnknownColumn, hourUnknown, QStringLiteral("1（时辰不详）或 0"));
    const QString school = cell(row, TransformationsColumn).trimmed();
    if (!school.isEmpty() && school != QLatin1String("system")) {
        if (!schools::IsChoice(school))
            throw KeloError(
                QStringLiteral("Transformations 应为四化表的名称（system、quanshu、quanji、zhongzhou、"
                               "beipai、ziyun）或整张表（甲:廉破武阳,…,癸:破巨阴贪），而不是“%1”")
                    .arg(school));
        f.Transformations = school;
    }
    return f;
}

ImportedMember ExchangeHeader::read(const CsvRow &row) const
{
    m_header.checkFieldCount(row);

    ImportedMember m;
    m.line = row.line;
    UsersRecord &r = m.record;
    r = FreshUsersRecord();
    r.Type = TypeMember;

    // The details page's order: the name, then the birth.
    r.Name = cell(row, columnOf(UsersField::Name));
    if (r.Name.isEmpty())
        throw KeloError(BirthMessages::EmptyName);
    const QString birthText = cell(row, columnOf(UsersField::Birthday)).trimmed();
    if (birthText.isEmpty())
        throw KeloError(QStringLiteral("缺少出生时间（Birthday 为空）"));
    // The facts first: an unknown hour lets the Birthday be a day alone.
    r.Facts = readFacts(row);
    static const QRegularExpression dayAlone(QStringLiteral(R"(^\S+-\S+-\S+$)"));
    const bool day = dayAlone.match(birthText).hasMatch();
    if (day && !r.Facts.HourUnknown)
        throw KeloError(
            QStringLiteral("Birthday 缺少时刻“HH:MM”（时辰不详时 HourUnknown 填 1）：“%1”").arg(birthText));
    std::optional<BirthEntry> birth =
        BirthEntryFromText(day ? birthText + QStringLiteral(" 00:00") : birthText);
    if (!birth)
        throw KeloError(QStringLiteral("Birthday 应写作 YYYY-MM-DD HH:MM，而不是“%1”").arg(birthText));
    // The day is what is known: it is kept at 00:00, as the details page keeps it.
    if (r.Facts.HourUnknown)
        birth->hour = birth->minute = QStringLiteral("0");
    CheckMember(r, ExportedBirthEntry(*birth));
    if (const QString never = NeverShownBirthTime(r.Birthday, r.Facts); !never.isEmpty())
        throw KeloError(never);

    for (UsersField f : exchangedFields()) {
        const QString column = columnOf(f);
        if (f == UsersField::Name || f == UsersField::Birthday || !has(column))
            continue;
        const QString text = cell(row, column);
        const UsersFieldKind kind = FieldInfo(f).kind;
        if (kind == UsersFieldKind::String || kind == UsersFieldKind::Memo) {
            r.setValue(f, text);
            continue;
        }
        // An empty cell keeps the fresh record's value.
        const QString value = text.trimmed();
        if (value.isEmpty())
            continue;
        switch (kind) {
        case UsersFieldKind::Boolean:
            r.setValue(f, readFlag(column, value,
                                   f == UsersField::Sex ? QStringLiteral("1（男）或 0（女）")
                                                        : QStringLiteral("1 或 0")));
            break;
        case UsersFieldKind::Date: r.setValue(f, readDate(column, value)); break;
        case UsersFieldKind::Currency: r.setValue(f, FeeAmountOf(column, value)); break;
        default: break;
        }
    }
    CheckStorable(r);

    for (const QString &name : SplitGroupPath(cell(row, GroupColumn))) {
        CheckGroupName(name);
        m.groups << name;
    }
    return m;
}
