// The birthplace --place names: its longitude and the zone its clocks kept.
// Places of China come from the program's place table; a place list of other
// countries, with their zones, is looked up in FindBirthplace as well once
// starchart links it.
#pragma once

#include <string>

namespace starchart {

struct Birthplace {
    std::string name;  // as the table writes it, "上海/上海"
    double longitude;  // degrees east
    std::string zone;  // IANA zone, "Asia/Shanghai"
};

// The place `text` names ("省/城市"); refuses a name no table holds.
Birthplace FindBirthplace(const std::string &text);

}  // namespace starchart
