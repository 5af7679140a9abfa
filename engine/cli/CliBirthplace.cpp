#include "CliBirthplace.h"

#include <cstring>

#include "CliCast.h"
#include "CliText.h"
#include "JingWeiData.h"

namespace starchart {

namespace {

// "省/城市" as that place in the place table of China; nullptr when the text
// is of that form but the table lacks it.
const JingWei::PlaceRecord *FindChinesePlace(const std::string &text)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos)
        Fail("place '" + text + "' is not of the form PROVINCE/CITY, e.g. 北京/北京");
    return JingWei::FindPlace(text.substr(0, slash).c_str(), text.substr(slash + 1).c_str());
}

}  // namespace

Birthplace FindBirthplace(const std::string &text)
{
    const JingWei::PlaceRecord *place = FindChinesePlace(text);
    if (!place)
        Fail("place '" + text
             + "' is not in the place table (names as the table writes them, e.g. 广东/广州)");
    // 台湾 kept summer times of its own.
    const bool taiwan = std::strcmp(place->Province, "台湾") == 0;
    return Birthplace{text, place->Longitude, taiwan ? "Asia/Taipei" : kChinaZone};
}

}  // namespace starchart
