// The tables by heavenly stem that the natal chart and the overlays of a
// decade and a year read: 天魁, 天钺, 禄存 and the other stars placed by the
// year stem. The four transformations are in Transformations.h.
#pragma once

#include "ItemCodes.h"

namespace star::stem_tables {

using namespace branch;
using namespace code;

// ---- Tables by year stem -------------------------------------------------

enum StemRow { KuiRow, YueRow, LuCunRow, GuanRow, FuRow, JieZhengRow, JiePangRow, ChuRow };
// clang-format off
inline constexpr int kByStem[8][10] = {
    // 甲    乙    丙    丁   戊    己    庚    辛    壬   癸
    {Chou, Zi,   Hai,  Hai, Chou, Zi,   Chou, Wu,   Mao, Mao},  // 天魁
    {Wei,  Shen, You,  You, Wei,  Shen, Wei,  Yin,  Si,  Si},   // 天钺
    {Yin,  Mao,  Si,   Wu,  Si,   Wu,   Shen, You,  Hai, Zi},   // 禄存
    {Wei,  Chen, Si,   Yin, Mao,  You,  Hai,  You,  Xu,  Wu},   // 天官
    {You,  Shen, Zi,   Hai, Mao,  Yin,  Wu,   Si,   Wu,  Si},   // 天福
    {Shen, Wei,  Chen, Mao, Zi,   You,  Wu,   Si,   Yin, Chou}, // 截正
    {You,  Wu,   Si,   Yin, Chou, Shen, Wei,  Chen, Mao, Zi},   // 截傍
    {Si,   Wu,   Zi,   Si,  Wu,   Shen, Yin,  Wu,   You, Hai},  // 天厨
};
// clang-format on

}  // namespace star::stem_tables
