// The four transformations written the way the books write them: a stem's
// four stars as one character each, 禄 权 科 忌 ("廉破武阳").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pan_support.h"
#include "star.h"

namespace star::transformations_test {

// The name of an item code as UTF-8 (empty for 0).
using pan_test::Name;

// The characters of a UTF-8 text of Chinese characters (three bytes each).
inline std::vector<std::string> Characters(const std::string &text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i + 3 <= text.size(); i += 3)
        out.push_back(text.substr(i, 3));
    return out;
}

// The full name of a star's one-character short name.
inline std::string FullName(const std::string &shortName)
{
    static const std::map<std::string, std::string> kNames = {
        {"阳", "太阳"}, {"阴", "太阴"}, {"同", "天同"}, {"机", "天机"}, {"梁", "天梁"}, {"紫", "紫微"},
        {"左", "左辅"}, {"右", "右弼"}, {"弼", "右弼"}, {"府", "天府"}, {"相", "天相"}, {"武", "武曲"},
        {"贪", "贪狼"}, {"巨", "巨门"}, {"破", "破军"}, {"廉", "廉贞"}, {"昌", "文昌"}, {"曲", "文曲"},
        {"杀", "七杀"}, {"魁", "天魁"}, {"钺", "天钺"}, {"存", "禄存"}, {"火", "火星"},
    };
    const auto found = kNames.find(shortName);
    return found == kNames.end() ? std::string() : found->second;
}

// The item code of a star's full name, 0 when no code has it.
inline int32_t CodeOf(const std::string &name)
{
    for (int32_t c = 1; c < 194; ++c)
        if (Name(c) == name)
            return c;
    return 0;
}

// A row "廉破武阳" as four item codes.
inline void ReadRow(const std::string &row, int32_t (&codes)[4])
{
    const std::vector<std::string> stars = Characters(row);
    for (int k = 0; k < 4; ++k)
        codes[k] = k < static_cast<int>(stars.size()) ? CodeOf(FullName(stars[k])) : 0;
}

// Options of version 3 carrying a whole table, its rows given stem by stem.
inline StarOptions WithTable(const char *const (&rows)[10])
{
    StarOptions options{STAR_OPTIONS_VERSION,
                        STAR_ZI_HOUR_NEXT_DAY,
                        STAR_LEAP_MONTH_NEXT,
                        STAR_TERMS_BY_CAST_TIME,
                        0,
                        STAR_TRANSFORMATIONS_TABLE,
                        {}};
    for (int s = 0; s < 10; ++s)
        ReadRow(rows[s], options.transformationTable[s]);
    return options;
}

}  // namespace star::transformations_test
