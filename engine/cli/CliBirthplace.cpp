#include "CliBirthplace.h"

#include <cstring>

#include "CliCast.h"
#include "CliText.h"
#include "JingWeiData.h"
#include "WorldPlacesData.h"

namespace starchart {

namespace {

// "省/城市" as that place in the place table of China; nullptr when the text
// is of another form or the table lacks it.
const JingWei::PlaceRecord *FindChinesePlace(const std::string &text)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos)
        return nullptr;
    return JingWei::FindPlace(text.substr(0, slash).c_str(), text.substr(slash + 1).c_str());
}

std::string WorldName(const WorldPlaces::PlaceRecord &place)
{
    return std::string(WorldPlaces::CountryOf(place).NameZh) + "/" + place.CityZh;
}

}  // namespace

Birthplace FindBirthplace(const std::string &text)
{
    if (const JingWei::PlaceRecord *place = FindChinesePlace(text)) {
        // 台湾 kept summer times of its own.
        const bool taiwan = std::strcmp(place->Province, "台湾") == 0;
        return Birthplace{text, place->Longitude, taiwan ? "Asia/Taipei" : kChinaZone};
    }
    // A place abroad, by its Chinese or English name, alone or after its
    // country; a name of several places lists them.
    const std::vector<const WorldPlaces::PlaceRecord *> found = WorldPlaces::FindPlaces(text);
    if (found.size() == 1)
        return Birthplace{WorldName(*found.front()), found.front()->Longitude, found.front()->Zone};
    if (found.empty())
        Fail("地名“" + text
             + "”不在地名表中：中国的地名写作“省/城市”（如 广东/广州），国外的写城市名或“国家/城市”"
               "（如 纽约、New York、美国/纽约）");
    std::string candidates;
    for (const WorldPlaces::PlaceRecord *place : found) {
        candidates += "\n  " + WorldName(*place) + "（" + WorldPlaces::CountryOf(*place).NameEn + " / "
                      + place->CityEn;
        if (*place->StateZh)
            candidates += std::string("，") + place->StateZh;
        candidates += "，" + std::string(place->Zone) + "）";
    }
    Fail("地名“" + text + "”不止一处，请写作“国家/城市”：" + candidates);
}

}  // namespace starchart
