// The four output blocks of one chart as starchart reads them: slot texts
// and codes, header lines, pillar and luck cells, as UTF-8; beside them every
// star of each palace and the flights of the palaces' stems; and the names
// of item codes and moving stars.
#pragma once

#include <cstdint>
#include <string>

#include "CliText.h"
#include "star.h"

namespace starchart {

struct Chart {
    char palaces[STAR_PALACE_BLOCK_SIZE] = {};
    char header[STAR_HEADER_BLOCK_SIZE] = {};
    char pillars[STAR_PILLAR_BLOCK_SIZE] = {};
    char luck[STAR_LUCK_BLOCK_SIZE] = {};
    StarPalaceRow rows[STAR_PALACE_COUNT] = {};  // Dll_PalaceRows
    StarFlights flights{};                       // Dll_Flights

    const char *SlotText(int record, int slot) const
    {
        return palaces + STAR_PALACE_RECORD_SIZE * record + STAR_SLOT_SIZE * slot;
    }
    std::string Slot(int record, int slot) const { return Utf8(SlotText(record, slot), STAR_SLOT_TEXT_SIZE); }
    int32_t Code(int record, int slot) const
    {
        const unsigned char *b =
            reinterpret_cast<const unsigned char *>(SlotText(record, slot)) + STAR_SLOT_CODE_OFFSET;
        return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    std::string Header(int line) const
    {
        return Utf8(header + STAR_HEADER_LINE_SIZE * line, STAR_HEADER_LINE_SIZE);
    }
    std::string Pillar(int row, int column) const
    {
        return Utf8(pillars + STAR_PILLAR_ROW_SIZE * row + STAR_PILLAR_CELL_SIZE * column,
                    STAR_PILLAR_CELL_SIZE);
    }
    std::string Luck(int cell) const { return Utf8(luck + STAR_LUCK_CELL_SIZE * cell, STAR_LUCK_CELL_SIZE); }
};

// The name of an item code as UTF-8.
inline std::string ItemText(int code)
{
    char gbk[8] = {};
    return Dll_ItemName(code, gbk) ? Utf8(gbk, sizeof gbk) : std::string();
}

// The name of a moving star of the decade or the year as UTF-8.
inline std::string MovingStarText(bool year, int star)
{
    char gbk[8] = {};
    return Dll_MovingStarName(year ? 1 : 0, star, gbk) ? Utf8(gbk, sizeof gbk) : std::string();
}

}  // namespace starchart
