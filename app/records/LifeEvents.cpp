#include "LifeEvents.h"

#include "KeloError.h"

#include <QRegularExpression>

#include <algorithm>

const std::vector<EventKind> &EventKinds()
{
    // The files' table Events names these kinds in its check: a kind added
    // here is a new form of that table.
    static const std::vector<EventKind> kinds = {
        {QStringLiteral("婚恋"),
         {QStringLiteral("恋爱"), QStringLiteral("订婚"), QStringLiteral("结婚"), QStringLiteral("分手"),
          QStringLiteral("离婚"), QStringLiteral("再婚")}},
        {QStringLiteral("家庭"), {QStringLiteral("生子"), QStringLiteral("丧亲"), QStringLiteral("分居")}},
        {QStringLiteral("事业"),
         {QStringLiteral("升职"), QStringLiteral("降职"), QStringLiteral("失业"), QStringLiteral("创业"),
          QStringLiteral("换工作"), QStringLiteral("退休")}},
        {QStringLiteral("学业"), {QStringLiteral("升学"), QStringLiteral("毕业"), QStringLiteral("落榜")}},
        {QStringLiteral("财务"), {QStringLiteral("得财"), QStringLiteral("破财"), QStringLiteral("负债")}},
        {QStringLiteral("健康"), {QStringLiteral("手术"), QStringLiteral("重病"), QStringLiteral("住院")}},
        {QStringLiteral("意外"), {QStringLiteral("车祸"), QStringLiteral("受伤"), QStringLiteral("失窃")}},
        {QStringLiteral("迁移"), {QStringLiteral("搬迁"), QStringLiteral("出国"), QStringLiteral("移民")}},
        {QStringLiteral("官非"), {QStringLiteral("诉讼"), QStringLiteral("牢狱")}},
        {QStringLiteral("其他"), {}},
    };
    return kinds;
}

bool IsEventKind(const QString &name)
{
    const auto &kinds = EventKinds();
    return std::any_of(kinds.begin(), kinds.end(), [&](const EventKind &k) { return k.name == name; });
}

QString KindOfSubKind(const QString &subKind)
{
    for (const EventKind &k : EventKinds())
        if (k.subKinds.contains(subKind))
            return k.name;
    return {};
}

std::optional<std::pair<QString, QString>> KindFromWord(const QString &word)
{
    if (IsEventKind(word))
        return std::pair{word, QString()};
    const QString kind = KindOfSubKind(word);
    if (kind.isEmpty())
        return std::nullopt;
    return std::pair{kind, word};
}

QString EventDate::text() const
{
    QString t = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    if (month > 0)
        t += QStringLiteral("-%1").arg(month, 2, 10, QLatin1Char('0'));
    if (day > 0)
        t += QStringLiteral("-%1").arg(day, 2, 10, QLatin1Char('0'));
    return t;
}

QDate EventDate::firstDay() const { return QDate(year, std::max(month, 1), std::max(day, 1)); }

QDate EventDate::lastDay() const
{
    if (month == 0)
        return QDate(year, 12, 31);
    if (day == 0)
        return QDate(year, month, 1).addMonths(1).addDays(-1);
    return QDate(year, month, day);
}

namespace {

const QRegularExpression &DateShape()
{
    static const QRegularExpression shape(QStringLiteral(R"(^(\d{4})(?:-(\d{2})(?:-(\d{2}))?)?$)"));
    return shape;
}

QString DateForms() { return QStringLiteral("YYYY、YYYY-MM 或 YYYY-MM-DD（如 2015、2015-06、2015-06-12）"); }

// The first character a text of one line (or of several) cannot hold.
std::optional<QChar> ControlCharacter(const QString &text, bool severalLines)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control
            && !(severalLines && (c == u'\n' || c == u'\r' || c == u'\t')))
            return c;
    return std::nullopt;
}

}  // namespace

std::optional<EventDate> EventDate::FromText(const QString &text)
{
    const QRegularExpressionMatch m = DateShape().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    EventDate d;
    d.year = m.captured(1).toInt();
    d.month = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    d.day = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (d.year < FirstYear || d.year > LastYear || d.month > 12 || (m.hasCaptured(2) && d.month < 1))
        return std::nullopt;
    if (m.hasCaptured(3) && !QDate::isValid(d.year, d.month, d.day))
        return std::nullopt;
    return d;
}

EventDate EventDate::Parse(const QString &given)
{
    const QString text = given.trimmed();
    if (text.isEmpty())
        throw KeloError(QStringLiteral("请填写事件的日期：%1").arg(DateForms()));
    if (const std::optional<EventDate> d = FromText(text))
        return *d;
    const QRegularExpressionMatch m = DateShape().match(text);
    if (!m.hasMatch())
        throw KeloError(QStringLiteral("事件日期应写作 %1，而不是“%2”").arg(DateForms(), text));
    const int year = m.captured(1).toInt();
    if (year < FirstYear || year > LastYear)
        throw KeloError(QStringLiteral("事件日期的年份应在 %1 到 %2 之间，而不是 %3")
                            .arg(FirstYear)
                            .arg(LastYear)
                            .arg(year));
    const int month = m.captured(2).toInt();
    if (month < 1 || month > 12)
        throw KeloError(QStringLiteral("事件日期的月份应在 1 到 12 之间，而不是 %1").arg(m.captured(2)));
    throw KeloError(QStringLiteral("%1 年 %2 月没有 %3 日").arg(year).arg(month).arg(m.captured(3).toInt()));
}

void CheckLifeEvent(const LifeEvent &e)
{
    if (EventDate::FromText(e.date.text()) != std::optional(e.date))
        throw KeloError(QStringLiteral("事件日期“%1”不是有效的日期").arg(e.date.text()));
    if (!IsEventKind(e.kind))
        throw KeloError(QStringLiteral("事件类别应为 %1 之一，而不是“%2”")
                            .arg(
                                [] {
                                    QStringList names;
                                    for (const EventKind &k : EventKinds())
                                        names << k.name;
                                    return names.join(u'、');
                                }(),
                                e.kind));
    if (!e.subKind.isEmpty()) {
        const QString listed = KindOfSubKind(e.subKind);
        if (!listed.isEmpty() && listed != e.kind)
            throw KeloError(QStringLiteral("“%1”属于%2，不属于%3").arg(e.subKind, listed, e.kind));
        if (IsEventKind(e.subKind))
            throw KeloError(QStringLiteral("细类“%1”是一个类别的名称").arg(e.subKind));
        if (e.subKind.size() > LifeEvent::SubKindMax)
            throw KeloError(QStringLiteral("事件细类太长：%1 个字符，最多 %2 个")
                                .arg(e.subKind.size())
                                .arg(LifeEvent::SubKindMax));
        if (e.subKind.trimmed() != e.subKind)
            throw KeloError(QStringLiteral("事件细类的首尾不能有空白"));
        if (const auto c = ControlCharacter(e.subKind, false))
            throw KeloError(QStringLiteral("事件细类含有控制字符 U+%1，不能保存")
                                .arg(c->unicode(), 4, 16, QLatin1Char('0'))
                                .toUpper());
    }
    if (e.note.size() > LifeEvent::NoteMax)
        throw KeloError(
            QStringLiteral("事件备注太长：%1 个字符，最多 %2 个").arg(e.note.size()).arg(LifeEvent::NoteMax));
    if (const auto c = ControlCharacter(e.note, true))
        throw KeloError(QStringLiteral("事件备注含有控制字符 U+%1，不能保存")
                            .arg(c->unicode(), 4, 16, QLatin1Char('0'))
                            .toUpper());
}

QString TooManyEventsText(const QString &memberName, qint64 count)
{
    return QStringLiteral("“%1”已有 %2 个事件，一位成员最多记 %3 个事件，不能再添加")
        .arg(memberName)
        .arg(count)
        .arg(MemberEventsMax);
}
