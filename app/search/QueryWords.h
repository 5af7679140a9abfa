#pragma once
// The words of a chart query: the stars as the engine names them (the main,
// auxiliary and minor stars of a palace, and the stars of the four
// twelve-star cycles with the 长生 stages), the twelve palaces by their natal
// names, the stems and branches, the five-element bureaus and the four
// transformations. Names are looked up as text; codes are the engine's item
// codes (star.h), stems 0 甲 .. 9 癸, branches and palaces 0 子 .. 11 亥.

#include <QString>
#include <QStringView>

#include <cstdint>

namespace chartsearch {

constexpr int kItemCodes = 194;  // the engine's item codes 0..193
constexpr int kFirstMainStar = 36, kLastMainStar = 49;
// The stars that can take a transformation (紫微 .. 破军, 文昌 文曲 左辅 右弼).
constexpr int kLastTransformable = 53;
// The four twelve-star cycles, one slot each in a palace record: 博士,
// 将前, 岁前 and the 长生 stages, twelve codes each from kFirstCycleStar.
constexpr int kFirstCycleStar = 105, kCycles = 4;

// The text of an item code (Dll_ItemName), read from the engine once.
const QString &ItemName(int code);

// The codes a star's name stands for: one, or two for a name that two cycles
// share (病符 大耗 小耗, and 天德 the minor star and the 岁前 star).
struct StarCodes {
    int16_t code[2] = {0, 0};
    int count = 0;
};
StarCodes StarsNamed(QStringView name);
bool IsMainStar(int code);

// 0..9, or -1 for no stem.
int StemNamed(QStringView name);
// 0..11, or -1 for no branch.
int BranchNamed(QStringView name);
// A natal palace name (命宫 兄弟 … 父母, with or without 宫, and the names
// schools also use: 命 交友 仆役 事业 …) as 0 命宫 .. 11 父母; -1 otherwise.
int PalaceNamed(QStringView name);
// 禄 权 科 忌 (with or without 化) as 0..3; -1 otherwise.
int TransformationNamed(QStringView name);
// A bureau (水二局, 水二 or 水) as its number 2..6; 0 otherwise.
int BureauNamed(QStringView name);

QString StemName(int stem);
QString BranchName(int branch);
QString PalaceName(int palace);     // 命宫 .. 父母
QString TransformationName(int k);  // 化禄 .. 化忌
QString BureauName(int bureau);     // 水二局 .. 火六局

}  // namespace chartsearch
