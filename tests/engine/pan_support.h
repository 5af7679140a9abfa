// Helpers of the Dll_Pan tests: the four output blocks of one call between
// guard bytes, read back as UTF-8 texts and int32 codes.
#pragma once

#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "CivilDate.h"
#include "star.h"

namespace star::pan_test {

inline std::string Utf8(const char *gbk, int width)
{
    std::string in(gbk, strnlen(gbk, width)), out(in.size() * 2 + 4, '\0');
    iconv_t cd = iconv_open("UTF-8", "GBK");
    char *src = in.data(), *dst = out.data();
    size_t left = in.size(), room = out.size();
    const size_t done = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        return "<bad>";
    out.resize(out.size() - room);
    return out;
}

inline std::string Gbk(const std::string &utf8)
{
    std::string in(utf8), out(in.size() + 4, '\0');
    iconv_t cd = iconv_open("GBK", "UTF-8");
    char *src = in.data(), *dst = out.data();
    size_t left = in.size(), room = out.size();
    iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    out.resize(out.size() - room);
    return out;
}

// The name of an item code; nothing for 0 (whose table entry is a
// full-width space).
inline std::string Name(int code)
{
    if (code == 0)
        return {};
    char gbk[8] = {};
    Dll_ItemName(code, gbk);
    return Utf8(gbk, sizeof gbk);
}

inline int32_t Code(const char *slot)
{
    const auto *b = reinterpret_cast<const unsigned char *>(slot + STAR_SLOT_CODE_OFFSET);
    return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// The four blocks of one call, with guard bytes before, between and after.
struct Blocks {
    static constexpr int kGuard = 32;
    static constexpr unsigned char kGuardByte = 0xA5;
    static constexpr int kPalaces = kGuard;
    static constexpr int kHeader = kPalaces + STAR_PALACE_BLOCK_SIZE + kGuard;
    static constexpr int kPillars = kHeader + STAR_HEADER_BLOCK_SIZE + kGuard;
    static constexpr int kLuck = kPillars + STAR_PILLAR_BLOCK_SIZE + kGuard;
    static constexpr int kSize = kLuck + STAR_LUCK_BLOCK_SIZE + kGuard;
    unsigned char bytes[kSize];

    Blocks() { Fill(0xCD); }
    // Guards get their pattern, the blocks `filler` (what a caller left there).
    void Fill(unsigned char filler)
    {
        std::memset(bytes, kGuardByte, sizeof bytes);
        std::memset(bytes + kPalaces, filler, STAR_PALACE_BLOCK_SIZE);
        std::memset(bytes + kHeader, filler, STAR_HEADER_BLOCK_SIZE);
        std::memset(bytes + kPillars, filler, STAR_PILLAR_BLOCK_SIZE);
        std::memset(bytes + kLuck, filler, STAR_LUCK_BLOCK_SIZE);
    }
    void SetName(const std::string &gbk)
    {
        std::memcpy(bytes + kHeader, gbk.data(), gbk.size());
        bytes[kHeader + gbk.size()] = 0;
    }
    void Pan(double birth, bool male, int32_t reserved = 1)
    {
        Dll_Pan(birth, male ? 1 : 0, reserved, bytes + kPalaces, bytes + kHeader, bytes + kPillars,
                bytes + kLuck);
    }
    bool GuardsIntact() const
    {
        const int starts[] = {0, kHeader - kGuard, kPillars - kGuard, kLuck - kGuard, kSize - kGuard};
        for (int s : starts)
            for (int i = 0; i < kGuard; ++i)
                if (bytes[s + i] != kGuardByte)
                    return false;
        return true;
    }
    const char *At(int offset) const { return reinterpret_cast<const char *>(bytes + offset); }
    const char *SlotAt(int r, int s) const
    {
        return At(kPalaces + STAR_PALACE_RECORD_SIZE * r + STAR_SLOT_SIZE * s);
    }
    std::string Slot(int r, int s) const { return Utf8(SlotAt(r, s), STAR_SLOT_TEXT_SIZE); }
    int32_t SlotCode(int r, int s) const { return Code(SlotAt(r, s)); }
    std::string Line(int l) const
    {
        return Utf8(At(kHeader + STAR_HEADER_LINE_SIZE * l), STAR_HEADER_LINE_SIZE);
    }
    std::string Pillar(int i, int j) const
    {
        return Utf8(At(kPillars + STAR_PILLAR_ROW_SIZE * i + STAR_PILLAR_CELL_SIZE * j),
                    STAR_PILLAR_CELL_SIZE);
    }
    std::string Luck(int c) const { return Utf8(At(kLuck + STAR_LUCK_CELL_SIZE * c), STAR_LUCK_CELL_SIZE); }
};

inline double Birth(int y, int m, int d, int hour, int minute)
{
    return star::DayCount(y, m, d) + (hour * 60 + minute) / 1440.0;
}

// The first `size` bytes of `options` copied to the very end of a readable
// page, an unreadable one after it: what an older caller passes, with
// nothing past its version's fields that the engine could read.
class OptionsAtPageEnd {
public:
    OptionsAtPageEnd(const void *options, size_t size) : page_(sysconf(_SC_PAGESIZE))
    {
        pages_ = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages_ == MAP_FAILED || mprotect(static_cast<char *>(pages_) + page_, page_, PROT_NONE) != 0)
            return;
        char *end = static_cast<char *>(pages_) + page_;
        std::memcpy(end - size, options, size);
        options_ = reinterpret_cast<const StarOptions *>(end - size);
    }
    ~OptionsAtPageEnd()
    {
        if (pages_ != MAP_FAILED)
            munmap(pages_, 2 * page_);
    }
    OptionsAtPageEnd(const OptionsAtPageEnd &) = delete;
    OptionsAtPageEnd &operator=(const OptionsAtPageEnd &) = delete;
    // nullptr when the pages could not be set up.
    const StarOptions *Get() const { return options_; }

private:
    long page_;
    void *pages_ = MAP_FAILED;
    const StarOptions *options_ = nullptr;
};

// Records by branch: 子 0, 丑 1, 寅 2, 卯 3, 辰 4, 巳 5, 午 6, 未 7, 申 8, 酉 9, 戌 10, 亥 11.
enum Record { Zi, Chou, Yin, Mao, Chen, Si, Wu, Wei, Shen, You, Xu, Hai };

}  // namespace star::pan_test
