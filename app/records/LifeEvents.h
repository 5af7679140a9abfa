#pragma once
// A member's life events: a date known to the year, the month or the day, a
// kind from the program's short list with, optionally, a sub-kind (one of
// the list's common ones, or the user's own words), and a note. The list of
// kinds and sub-kinds is kept here and nowhere else; the table Events
// (EventsTable.h) names the kinds in its check.
//
// Every check the program makes of an event is here: the page, kelo-cli and
// the store refuse with these messages, and a row another tool wrote past
// them reads as nothing.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One kind of the list with its common sub-kinds.
struct EventKind {
    QString name;
    QStringList subKinds;
};

// The kinds in the order they are offered: 婚恋 家庭 事业 学业 财务 健康
// 意外 迁移 官非 其他. No sub-kind is the name of a kind, nor of two.
const std::vector<EventKind> &EventKinds();
bool IsEventKind(const QString &name);
// The kind of a sub-kind of the list; empty for another text.
QString KindOfSubKind(const QString &subKind);

// The date of an event, to the precision it is known: a year ("2015"), a
// month ("2015-06") or a day ("2015-06-12").
struct EventDate {
    static constexpr int FirstYear = 1900;
    static constexpr int LastYear = 2100;
    enum class Precision { Year, Month, Day };

    int year = 0;
    int month = 0;  // 0 when only the year is known
    int day = 0;    // 0 when the day is not known

    Precision precision() const
    {
        return month == 0 ? Precision::Year : day == 0 ? Precision::Month : Precision::Day;
    }
    // As written and stored: "2015", "2015-06", "2015-06-12". Dates of one
    // year sort in that order as text: the year before its months, a month
    // before its days.
    QString text() const;
    // The first and the last day it covers.
    QDate firstDay() const;
    QDate lastDay() const;

    // A date as written, or nothing for any other text: four digits of a
    // year in range, then "-MM" (01-12), then "-DD" of a day the month has.
    static std::optional<EventDate> FromText(const QString &text);
    // The same, or KeloError saying in the user's words what is wrong.
    static EventDate Parse(const QString &text);

    friend bool operator==(const EventDate &, const EventDate &) = default;
};

struct LifeEvent {
    static constexpr int SubKindMax = 16;  // characters
    static constexpr int NoteMax = 1000;   // characters

    qint64 eventId = 0;  // 0 until stored
    qint64 member = 0;   // the member's ID
    EventDate date;
    QString kind;     // one of EventKinds()
    QString subKind;  // empty, a sub-kind of the list or the user's own words
    QString note;     // may hold line breaks

    // "离婚", or the kind when there is no sub-kind.
    QString title() const { return subKind.isEmpty() ? kind : subKind; }

    friend bool operator==(const LifeEvent &, const LifeEvent &) = default;
};

// The most events one member has. Event add, import and the events page
// refuse one more; a file an older program wrote may hold more, and the
// page still lists them, a page at a time.
constexpr int MemberEventsMax = 10000;
// The refusal of one more event for a member that has `count` of them.
QString TooManyEventsText(const QString &memberName, qint64 count);

// KeloError naming what is wrong: a kind not of the list, a sub-kind of the
// list under another kind, a sub-kind or note too long or holding a control
// character (the note may break lines), a date out of range.
void CheckLifeEvent(const LifeEvent &event);

// The kind and sub-kind a word of the list stands for: a kind alone, or a
// sub-kind with its kind. Nothing for another word.
std::optional<std::pair<QString, QString>> KindFromWord(const QString &word);
