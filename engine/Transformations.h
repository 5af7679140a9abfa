// The four transformations (四化): the star each heavenly stem turns into 禄,
// 权, 科 and 忌. Schools agree on 甲 乙 丙 丁 己 辛 and part over 戊 庚 壬 癸;
// the presets here are the tables of the books and schools a reader may
// follow, the system's own first: the table every chart is cast with unless
// its options carry another one.
#pragma once

#include <cstdint>

#include "ItemCodes.h"

namespace star {

// A table of the four transformations: star[stem - 1][k] is the item code
// of the star taking 禄 (k = 0), 权, 科 or 忌 (k = 3) from that stem.
struct TransformationTable {
    int32_t star[10][4] = {};
};

// A star that can take a transformation: the fourteen main stars and 文昌
// 文曲 左辅 右弼.
constexpr bool TakesTransformation(int code) { return code >= code::ZiWei && code <= code::YouBi; }

// 0 when every row names four stars that can take a transformation, none
// twice; else the stem 1..10 of the first row that does not.
constexpr int TransformationTableFault(const int32_t (&star)[10][4])
{
    for (int s = 0; s < 10; ++s)
        for (int k = 0; k < 4; ++k) {
            if (!TakesTransformation(star[s][k]))
                return s + 1;
            for (int j = 0; j < k; ++j)
                if (star[s][j] == star[s][k])
                    return s + 1;
        }
    return 0;
}

// The tables below are constants of each unit that reads them (not
// `inline`): one object shared by several units, as an inline variable is,
// is defined twice by MinGW's 32-bit link-time optimiser.
//
// The system's own table, the one every chart has been cast with. Rhymes:
// "甲廉破武阳，乙机梁紫阴，丙同机昌廉，丁阴同机巨，戊贪阴弼机，己武贪梁曲，
//  庚阳武同阴，辛巨阳曲昌，壬梁紫左武，癸破巨阴贪".
// clang-format off
constexpr TransformationTable kSystemTransformations = {{
    //  禄               权                科                忌
    {code::LianZhen,  code::PoJun,     code::WuQu,      code::TaiYang},   // 甲
    {code::TianJi,    code::TianLiang, code::ZiWei,     code::TaiYin},    // 乙
    {code::TianTong,  code::TianJi,    code::WenChang,  code::LianZhen},  // 丙
    {code::TaiYin,    code::TianTong,  code::TianJi,    code::JuMen},     // 丁
    {code::TanLang,   code::TaiYin,    code::YouBi,     code::TianJi},    // 戊
    {code::WuQu,      code::TanLang,   code::TianLiang, code::WenQu},     // 己
    {code::TaiYang,   code::WuQu,      code::TianTong,  code::TaiYin},    // 庚
    {code::JuMen,     code::TaiYang,   code::WenQu,     code::WenChang},  // 辛
    {code::TianLiang, code::ZiWei,     code::ZuoFu,     code::WuQu},      // 壬
    {code::PoJun,     code::JuMen,     code::TaiYin,    code::TanLang},   // 癸
}};
// clang-format on

// The rows of 戊 庚 壬 癸, where the schools part; the other six stems keep
// the system's rows.
struct DisputedRows {
    int32_t wu[4], geng[4], ren[4], gui[4];
};

constexpr TransformationTable WithDisputedRows(const DisputedRows &rows)
{
    TransformationTable table = kSystemTransformations;
    for (int k = 0; k < 4; ++k) {
        table.star[code::StemWu - 1][k] = rows.wu[k];
        table.star[code::StemGeng - 1][k] = rows.geng[k];
        table.star[code::StemRen - 1][k] = rows.ren[k];
        table.star[code::StemGui - 1][k] = rows.gui[k];
    }
    return table;
}

// A preset: its name on the command line (ASCII), its name and its source
// as GBK text (UTF-8 in the comment beside), and its table.
struct TransformationPreset {
    const char *key;
    const char *name;
    const char *source;
    TransformationTable table;
};

inline constexpr int kTransformationPresetCount = 6;

namespace transformation_rows {
using namespace code;
// clang-format off
//                                    戊                                 庚                                   壬                                癸
constexpr DisputedRows kQuanShu   {{TanLang, TaiYin, YouBi, TianJi},  {TaiYang, WuQu, TianTong, TaiYin},  {TianLiang, ZiWei, TianFu, WuQu}, {PoJun, JuMen, TaiYin, TanLang}};
constexpr DisputedRows kQuanJi    {{TanLang, TaiYin, YouBi, TianJi},  {TaiYang, WuQu, TaiYin, TianTong},  {TianLiang, ZiWei, ZuoFu, WuQu},  {PoJun, JuMen, TaiYin, TanLang}};
constexpr DisputedRows kZhongZhou {{TanLang, TaiYin, TaiYang, TianJi}, {TaiYang, WuQu, TianFu, TianTong},  {TianLiang, ZiWei, TianFu, WuQu}, {PoJun, JuMen, TaiYin, TanLang}};
constexpr DisputedRows kBeiPai    {{TanLang, TaiYin, YouBi, TianJi},  {TaiYang, WuQu, TianTong, TianXiang}, {TianLiang, ZiWei, ZuoFu, WuQu}, {PoJun, JuMen, TaiYin, TanLang}};
constexpr DisputedRows kZiYun     {{TanLang, TaiYin, YouBi, TianJi},  {TaiYang, WuQu, TaiYin, TianTong},  {TianLiang, ZiWei, ZuoFu, WuQu},  {PoJun, JuMen, TaiYang, TanLang}};
// clang-format on
}  // namespace transformation_rows

// clang-format off
constexpr TransformationPreset kTransformationPresets[kTransformationPresetCount] = {
    // 系统默认: 本程序历来所用的四化表
    {"system", "\xcf\xb5\xcd\xb3\xc4\xac\xc8\xcf",
     "\xb1\xbe\xb3\xcc\xd0\xf2\xc0\xfa\xc0\xb4\xcb\xf9\xd3\xc3\xb5\xc4\xcb\xc4\xbb\xaf\xb1\xed",
     kSystemTransformations},
    // 全书: 《紫微斗数全书》卷二 (壬 科 天府; the book reads 庚 two ways in two
    // chapters, this is the reading of 卷二)
    {"quanshu", "\xc8\xab\xca\xe9",
     "\xa1\xb6\xd7\xcf\xce\xa2\xb6\xb7\xca\xfd\xc8\xab\xca\xe9\xa1\xb7\xbe\xed\xb6\xfe",
     WithDisputedRows(transformation_rows::kQuanShu)},
    // 全集: 《紫微斗数全集》（陆斌兆中州、钦天门所用）(庚 科 太阴, 忌 天同)
    {"quanji", "\xc8\xab\xbc\xaf",
     "\xa1\xb6\xd7\xcf\xce\xa2\xb6\xb7\xca\xfd\xc8\xab\xbc\xaf\xa1\xb7\xa3\xa8\xc2\xbd\xb1\xf3\xd5\xd7"
     "\xd6\xd0\xd6\xdd\xa1\xa2\xc7\xd5\xcc\xec\xc3\xc5\xcb\xf9\xd3\xc3\xa3\xa9",
     WithDisputedRows(transformation_rows::kQuanJi)},
    // 中州派: 王亭之（中州派所传）(戊 科 太阳, 庚 科 天府 忌 天同, 壬 科 天府)
    {"zhongzhou", "\xd6\xd0\xd6\xdd\xc5\xc9",
     "\xcd\xf5\xcd\xa4\xd6\xae\xa3\xa8\xd6\xd0\xd6\xdd\xc5\xc9\xcb\xf9\xb4\xab\xa3\xa9",
     WithDisputedRows(transformation_rows::kZhongZhou)},
    // 北派: 《十八飞星策天紫微斗数全集》（北派）(庚 忌 天相)
    {"beipai", "\xb1\xb1\xc5\xc9",
     "\xa1\xb6\xca\xae\xb0\xcb\xb7\xc9\xd0\xc7\xb2\xdf\xcc\xec\xd7\xcf\xce\xa2\xb6\xb7\xca\xfd\xc8\xab"
     "\xbc\xaf\xa1\xb7\xa3\xa8\xb1\xb1\xc5\xc9\xa3\xa9",
     WithDisputedRows(transformation_rows::kBeiPai)},
    // 紫云派: 紫云派所传 (庚 科 太阴 忌 天同, 癸 科 太阳)
    {"ziyun", "\xd7\xcf\xd4\xc6\xc5\xc9", "\xd7\xcf\xd4\xc6\xc5\xc9\xcb\xf9\xb4\xab",
     WithDisputedRows(transformation_rows::kZiYun)},
};
// clang-format on

// Every preset can be cast.
static_assert([] {
    for (const TransformationPreset &p : kTransformationPresets)
        if (TransformationTableFault(p.table.star) != 0)
            return false;
    return true;
}());

}  // namespace star
