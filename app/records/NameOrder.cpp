#include "NameOrder.h"

#include "Gbk.h"

QByteArray NameSortKey(const QString &name) { return GbkSortKey(name); }

bool ListOrderLess(const NameKey &a, const NameKey &b)
{
    const int c = a.name.compare(b.name);
    if (c != 0)
        return c < 0;
    if (a.type != b.type)
        return a.type < b.type;
    return a.id < b.id;
}

// The keys are walked character by character: a byte below 0x80 is ASCII,
// 0xFF starts the four bytes of a character GBK cannot write, any other byte
// starts a two-byte GBK character whose second byte may look like a letter
// and keeps its case. A label that is the start of another sorts first.
int CompareLabels(std::string_view a, std::string_view b)
{
    const auto *pa = reinterpret_cast<const unsigned char *>(a.data());
    const auto *pb = reinterpret_cast<const unsigned char *>(b.data());
    const size_t na = a.size(), nb = b.size();
    size_t i = 0;
    while (i < na && i < nb) {
        const unsigned char x = pa[i], y = pb[i];
        if (x < 0x80 && y < 0x80) {
            const int fx = x >= 'A' && x <= 'Z' ? x + ('a' - 'A') : x;
            const int fy = y >= 'A' && y <= 'Z' ? y + ('a' - 'A') : y;
            if (fx != fy)
                return fx < fy ? -1 : 1;
            ++i;
            continue;
        }
        if (x != y)
            return x < y ? -1 : 1;
        // The same lead byte: the rest of the character compares as bytes.
        const size_t end = i + (x == 0xFF ? 4 : 2);
        for (++i; i < end; ++i) {
            if (i >= na || i >= nb)
                return na == nb ? 0 : (na < nb ? -1 : 1);
            if (pa[i] != pb[i])
                return pa[i] < pb[i] ? -1 : 1;
        }
    }
    if (na != nb)
        return na < nb ? -1 : 1;
    return 0;
}

bool LabelOrderLess(const NameKey &a, const NameKey &b)
{
    const int c = CompareLabels(a.name, b.name);
    if (c != 0)
        return c < 0;
    if (a.type != b.type)
        return a.type < b.type;
    return a.id < b.id;
}

int CollateNames(void *, int aSize, const void *a, int bSize, const void *b)
{
    return CompareUtf8ByGbk(static_cast<const char *>(a), aSize, static_cast<const char *>(b), bSize);
}
