#pragma once
// The order of records by name, written once for the store, the cursors and
// the tree.
//
// List order, the order of the index ByName and of tblGrid: Name by its GBK
// bytes (GB2312's level-1 characters come in pinyin order, so 阿 sorts
// before 张; ASCII by its byte, so "B" before "a"), then Type, then ID.
// SQLite sorts names the same way through the collation GBK, which the store
// registers on every connection and which sits on the index ByName.
//
// Label order, the order of sibling nodes in the tree: the same GBK order,
// except that an ASCII letter counts the same in either case, as a user
// reads labels ("a组" before "B组"); then Type, then ID.

#include <QByteArray>
#include <QString>
#include <string_view>

// What a record is ordered by: the GBK sort key of its name (NameSortKey),
// its Type and its ID.
struct NameKey {
    std::string_view name;
    int type = 0;
    qint64 id = 0;
};

// The bytes a name is ordered by: its GBK bytes, a character GBK cannot
// write after every other, by code point.
QByteArray NameSortKey(const QString &name);

inline NameKey MakeNameKey(const QByteArray &sortKey, int type, qint64 id)
{
    return {std::string_view(sortKey.constData(), size_t(sortKey.size())), type, id};
}

bool ListOrderLess(const NameKey &a, const NameKey &b);
bool LabelOrderLess(const NameKey &a, const NameKey &b);

// Two labels' sort keys compared as the tree orders them: <0, 0 or >0.
int CompareLabels(std::string_view a, std::string_view b);

// The collation of names in SQL, its function for sqlite3_create_collation,
// and the list order as an ORDER BY clause.
inline constexpr char NameCollation[] = "GBK";
int CollateNames(void *, int aSize, const void *a, int bSize, const void *b);
inline const QByteArray ListOrderSql = QByteArray("Name COLLATE ") + NameCollation + ", Type, ID";
