#include "MemberCheck.h"

#include "BirthInstant.h"
#include "Gbk.h"
#include "KeloError.h"
#include "UsersTable.h"
#include "star.h"

#include <QRegularExpression>

namespace {

// The first character of text no box of its kind takes: a control
// character, but for the line breaks and tabs of a text of several lines.
std::optional<QChar> firstControlCharacter(const QString &text, bool severalLines)
{
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            continue;
        if (severalLines && (c == u'\n' || c == u'\r' || c == u'\t'))
            continue;
        return c;
    }
    return std::nullopt;
}

QString controlCharacterMessage(const QString &subject, QChar c)
{
    if (c == u'\n' || c == u'\r')
        return QStringLiteral("%1不能换行").arg(subject);
    const QString code = QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1含有控制字符 U+%2，不能保存").arg(subject, code);
}

}  // namespace

std::optional<BirthEntry> BirthEntryFromText(const QString &text, BirthCalendar calendar, bool leap)
{
    // Five numbers between the separators; what they hold is for the check.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*([^\s:-]+)-([^\s:-]+)-([^\s:-]+)\s+([^\s:-]+):([^\s:-]+)\s*$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    BirthEntry entry;
    entry.calendar = calendar;
    entry.year = m.captured(1);
    entry.month = m.captured(2);
    entry.day = m.captured(3);
    entry.hour = m.captured(4);
    entry.minute = m.captured(5);
    entry.leap = leap;
    return entry;
}

void CheckMember(UsersRecord &record, const BirthEntry &birth)
{
    if (record.Name.isEmpty())
        throw KeloError(BirthMessages::EmptyName);
    record.Birthday = CombineBirthday(birth, &Dll_LunarToSolar);
}

BirthEntry ExportedBirthEntry(const BirthEntry &gregorian)
{
    const QDate date(gregorian.year.toInt(), gregorian.month.toInt(), gregorian.day.toInt());
    bool hourOk = false, minuteOk = false;
    const int hour = gregorian.hour.toInt(&hourOk);
    const int minute = gregorian.minute.toInt(&minuteOk);
    if (gregorian.calendar != BirthCalendar::Gregorian || !date.isValid() || !hourOk || !minuteOk || hour < 0
        || hour > 23 || minute < 0 || minute > 59)
        return gregorian;
    const BirthEntry shown =
        ShownBirthday(KeloDate(date) + (hour * 60 + minute) / 1440.0, &EngineSolarToLunar);
    return shown.calendar == BirthCalendar::Lunar ? shown : gregorian;
}

void CheckStorable(const UsersRecord &record)
{
    for (int i = 0; i < UsersFieldCount; ++i) {
        const auto field = UsersField(i);
        const UsersFieldInfo &info = FieldInfo(field);
        if (info.kind != UsersFieldKind::String && info.kind != UsersFieldKind::Memo)
            continue;
        const QString text = record.value(field).toString();
        const bool severalLines = field == UsersField::Addr || field == UsersField::Memo;
        if (const std::optional<QChar> c = firstControlCharacter(text, severalLines))
            throw KeloError(
                controlCharacterMessage(QStringLiteral("字段 %1 ").arg(QLatin1String(info.name)), *c));
        const qsizetype bytes = GbkLength(text);  // -1 for text GBK cannot write, refused below
        if (info.size > 0 && bytes > info.size)
            throw KeloError(QStringLiteral("%1 太长：占 %2 个字节（GBK），最多 %3 个")
                                .arg(QLatin1String(info.name))
                                .arg(bytes)
                                .arg(info.size));
    }
    // The store's own refusals (a character GBK cannot write).
    UsersRecord stored = record;
    UsersTable::Normalise(stored);
}

void CheckGroupName(const QString &name)
{
    if (const std::optional<QChar> c = firstControlCharacter(name, false))
        throw KeloError(controlCharacterMessage(QStringLiteral("分组名"), *c));
    const QString bad = FirstNonGbkCharacter(name);
    if (!bad.isEmpty())
        throw KeloError(QStringLiteral("分组名“%1”含有 GBK 无法表示的字符“%2”").arg(name, bad));
    const qsizetype bytes = GbkLength(name);
    const int size = FieldInfo(UsersField::Name).size;
    if (bytes > size)
        throw KeloError(
            QStringLiteral("分组名“%1”太长：占 %2 个字节（GBK），最多 %3 个").arg(name).arg(bytes).arg(size));
}

void CheckPlaceName(const QString &name)
{
    if (const std::optional<QChar> c = firstControlCharacter(name, false))
        throw KeloError(controlCharacterMessage(QStringLiteral("Place "), *c));
    if (name.size() > 64)
        throw KeloError(QStringLiteral("Place 太长：%1 个字符，最多 64 个").arg(name.size()));
}
