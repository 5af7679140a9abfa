#pragma once
// The tables of the four transformations (四化) that schools and books teach,
// as a member's chart may follow one: the engine's presets (the system's own,
// 全书, 全集, 中州派, 北派, 紫云派) with their sources, or a table of one's
// own. A member keeps its choice as text: empty for the system's own, a
// preset's key ("zhongzhou"), or the whole table as the schools write it,
// a stem a row: "甲:廉破武阳,乙:机梁紫阴,…,癸:破巨阴贪" (禄 权 科 忌, each star by
// its one-character short name: 紫 机 阳 武 同 廉 府 阴 贪 巨 相 梁 杀 破 昌 曲
// 左 弼).

#include <QList>
#include <QString>

#include <cstdint>

namespace schools {

struct School {
    QString key;     // "zhongzhou"
    QString name;    // "中州派"
    QString source;  // the book or school it comes from
};
// The presets, the system's own first.
QList<School> Presets();

// The 10 × 4 item codes of a choice (the engine's transformationTable),
// [stem - 1][k] for 禄 权 科 忌; false when the text names no preset and is no
// table that can be cast.
struct Table {
    std::int32_t star[10][4] = {};
};
bool TableOf(const QString &choice, Table *table);
// A choice the program can cast: empty, a preset's key, or a whole table.
bool IsChoice(const QString &choice);
// A table as text, a stem a row.
QString TableText(const Table &table);
// The rows of the stems (甲 = 1 .. 癸 = 10) as "贪阴弼机".
QString RowText(const Table &table, int stem);
// What the user reads of a choice: "系统默认", "中州派", or "自定".
QString NameOf(const QString &choice);

}  // namespace schools
