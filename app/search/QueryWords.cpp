#include "QueryWords.h"

#include "Gbk.h"

#include <star.h>

#include <array>

namespace chartsearch {

namespace {

const char16_t kStems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t kBranches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t kTransformations[] = u"禄权科忌";
const char16_t kElements[] = u"水木金土火";  // bureaus 2..6
const char16_t kNumbers[] = u"二三四五六";

// Names of the natal palaces besides their own that books and schools use.
struct PalaceAlias {
    const char16_t *name;
    int palace;
};
const PalaceAlias kAliases[] = {
    {u"命", 0}, {u"仆役", 7}, {u"交友", 7}, {u"事业", 8}, {u"相貌", 11},
};

const std::array<QString, kItemCodes> &Names()
{
    static const std::array<QString, kItemCodes> names = [] {
        std::array<QString, kItemCodes> n;
        char text[8];
        for (int code = 1; code < kItemCodes; ++code)
            if (Dll_ItemName(code, text))
                n[code] = FromGbk(text, qsizetype(strnlen(text, sizeof text)));
        return n;
    }();
    return names;
}

// A star of a palace's row or of a cycle (not a stem, branch, palace name,
// 身 or transformation mark).
bool IsStarCode(int code)
{
    return (code >= 36 && code <= 63) || (code >= 68 && code < kFirstCycleStar + 48);
}

int IndexIn(const char16_t *list, QStringView name)
{
    if (name.size() != 1)
        return -1;
    for (int i = 0; list[i]; ++i)
        if (name[0] == QChar(list[i]))
            return i;
    return -1;
}

}  // namespace

const QString &ItemName(int code)
{
    static const QString none;
    return code > 0 && code < kItemCodes ? Names()[code] : none;
}

StarCodes StarsNamed(QStringView name)
{
    StarCodes codes;
    if (name.isEmpty())
        return codes;
    for (int code = 1; code < kItemCodes && codes.count < 2; ++code)
        if (IsStarCode(code) && Names()[code] == name)
            codes.code[codes.count++] = int16_t(code);
    return codes;
}

bool IsMainStar(int code) { return code >= kFirstMainStar && code <= kLastMainStar; }

int StemNamed(QStringView name) { return IndexIn(kStems, name); }

int BranchNamed(QStringView name) { return IndexIn(kBranches, name); }

int PalaceNamed(QStringView name)
{
    for (int palace = 0; palace < 12; ++palace) {
        const QString &own = Names()[23 + palace];  // 命宫 兄弟 … 父母
        if (name == own)
            return palace;
        // 夫妻宫, 财帛宫: the name and 宫 (命宫 has it already).
        if (!own.endsWith(u'宫') && name.size() == own.size() + 1 && name.startsWith(own)
            && name.endsWith(u'宫'))
            return palace;
    }
    for (const PalaceAlias &alias : kAliases) {
        const QStringView a(alias.name);
        if (name == a
            || (a.size() > 1 && name.size() == a.size() + 1 && name.startsWith(a) && name.endsWith(u'宫')))
            return alias.palace;
    }
    return -1;
}

int TransformationNamed(QStringView name)
{
    if (name.size() == 2 && name[0] == u'化')
        name = name.mid(1);
    return IndexIn(kTransformations, name);
}

int BureauNamed(QStringView name)
{
    if (name.endsWith(u'局'))
        name.chop(1);
    if (name.isEmpty() || name.size() > 2)
        return 0;
    const int element = IndexIn(kElements, name.left(1));
    if (element < 0)
        return 0;
    if (name.size() == 2 && IndexIn(kNumbers, name.mid(1)) != element)
        return 0;
    return element + 2;
}

QString StemName(int stem) { return stem >= 0 && stem < 10 ? QString(QChar(kStems[stem])) : QString(); }

QString BranchName(int branch)
{
    return branch >= 0 && branch < 12 ? QString(QChar(kBranches[branch])) : QString();
}

QString PalaceName(int palace) { return palace >= 0 && palace < 12 ? Names()[23 + palace] : QString(); }

QString TransformationName(int k)
{
    return k >= 0 && k < 4 ? QStringLiteral("化") + QChar(kTransformations[k]) : QString();
}

QString BureauName(int bureau)
{
    if (bureau < 2 || bureau > 6)
        return {};
    return QString(QChar(kElements[bureau - 2])) + QChar(kNumbers[bureau - 2]) + u'局';
}

}  // namespace chartsearch
