#include "TransformationSchools.h"

#include "Gbk.h"

#include <star.h>

#include <cstring>

namespace schools {

namespace {

QString BlockText(const char *text, int size) { return FromGbk(text, qsizetype(strnlen(text, size))); }

const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");

// The one-character short names the schools write a stem's four stars by,
// for the stars that can take a transformation.
struct ShortName {
    const char16_t *name;
    char16_t letter;
};
constexpr ShortName kShortNames[] = {
    {u"紫微", u'紫'}, {u"天机", u'机'}, {u"太阳", u'阳'}, {u"武曲", u'武'}, {u"天同", u'同'},
    {u"廉贞", u'廉'}, {u"天府", u'府'}, {u"太阴", u'阴'}, {u"贪狼", u'贪'}, {u"巨门", u'巨'},
    {u"天相", u'相'}, {u"天梁", u'梁'}, {u"七杀", u'杀'}, {u"破军", u'破'}, {u"文昌", u'昌'},
    {u"文曲", u'曲'}, {u"左辅", u'左'}, {u"右弼", u'弼'},
};

QString ItemName(std::int32_t code)
{
    char text[8] = {};
    return Dll_ItemName(code, text) == 1 ? BlockText(text, sizeof text) : QString();
}

QChar LetterOf(std::int32_t code)
{
    const QString name = ItemName(code);
    for (const ShortName &s : kShortNames)
        if (name == QString::fromUtf16(s.name))
            return QChar(s.letter);
    return QChar(u'?');
}

std::int32_t CodeOf(QChar letter)
{
    if (letter == u'右')
        letter = u'弼';  // 右弼 is written either way
    for (const ShortName &s : kShortNames) {
        if (QChar(s.letter) != letter)
            continue;
        for (std::int32_t code = 36; code <= 53; ++code)
            if (ItemName(code) == QString::fromUtf16(s.name))
                return code;
    }
    return 0;
}

bool PresetOf(const QString &key, Table *table)
{
    for (std::int32_t p = 0; p < STAR_PRESET_COUNT; ++p) {
        StarTransformationPreset preset{};
        if (Dll_TransformationPreset(p, &preset) != 1 || key != QLatin1String(preset.key))
            continue;
        std::memcpy(table->star, preset.table, sizeof table->star);
        return true;
    }
    return false;
}

}  // namespace

QList<School> Presets()
{
    QList<School> presets;
    for (std::int32_t p = 0; p < STAR_PRESET_COUNT; ++p) {
        StarTransformationPreset preset{};
        if (Dll_TransformationPreset(p, &preset) == 1)
            presets << School{QString::fromLatin1(preset.key), BlockText(preset.name, sizeof preset.name),
                              BlockText(preset.source, sizeof preset.source)};
    }
    return presets;
}

bool TableOf(const QString &choice, Table *table)
{
    if (choice.isEmpty())
        return PresetOf(QStringLiteral("system"), table);
    if (!choice.contains(u':'))
        return PresetOf(choice, table);
    const QStringList rows = choice.split(u',');
    if (rows.size() != 10)
        return false;
    for (int stem = 0; stem < 10; ++stem) {
        const QString &row = rows[stem];
        if (row.size() != 6 || row[0] != kStems[stem] || row[1] != u':')
            return false;
        for (int k = 0; k < 4; ++k)
            if ((table->star[stem][k] = CodeOf(row[2 + k])) == 0)
                return false;
    }
    return Dll_TransformationTableFault(table->star) == 0;
}

bool IsChoice(const QString &choice)
{
    Table table;
    return TableOf(choice, &table);
}

QString RowText(const Table &table, int stem)
{
    QString row;
    for (int k = 0; k < 4; ++k)
        row += LetterOf(table.star[stem - 1][k]);
    return row;
}

QString TableText(const Table &table)
{
    QStringList rows;
    for (int stem = 1; stem <= 10; ++stem)
        rows << kStems[stem - 1] + u':' + RowText(table, stem);
    return rows.join(u',');
}

QString NameOf(const QString &choice)
{
    const QString key = choice.isEmpty() ? QStringLiteral("system") : choice;
    for (const School &school : Presets())
        if (school.key == key)
            return school.name;
    return QStringLiteral("自定");
}

}  // namespace schools
