// The birthplace --place names: its longitude and the zone its clocks kept.
// Places of China come from the program's place table ("省/城市"); places
// abroad from its world place list, by their Chinese or English name, alone
// or after their country ("纽约", "New York", "美国/纽约").
#pragma once

#include <string>

namespace starchart {

struct Birthplace {
    std::string name;  // as the tables write it, "上海/上海", "美国/纽约"
    double longitude;  // degrees east
    std::string zone;  // IANA zone, "Asia/Shanghai"
};

// The place `text` names; refuses a name no table holds, and a name of
// several places abroad, listing them.
Birthplace FindBirthplace(const std::string &text);

}  // namespace starchart
