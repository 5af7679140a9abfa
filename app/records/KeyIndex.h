#pragma once
// The key fields of every record of the open file (ID, ParentID, Type,
// Privacy, Name) kept in memory, in ID order and in list order (NameOrder.h),
// so that filters, the tree's child lists and the search read no file. The
// store keeps it in step with every write; Generation() counts the changes.

#include "NameOrder.h"
#include "UsersRecord.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

// The fields a filter of the main window looks at.
struct RecordKeys {
    RecordId id = 0;
    RecordId parentId = 0;
    int type = 0;
    bool privacy = false;
};

struct KeyEntry {
    RecordId id = 0;
    RecordId parentId = 0;
    int type = 0;
    bool privacy = false;
    QString name;
    QByteArray sortKey;  // NameSortKey(name)

    NameKey nameKey() const { return MakeNameKey(sortKey, type, id); }
    RecordKeys keys() const { return {id, parentId, type, privacy}; }
};

class KeyIndex {
public:
    // Replaces the whole index; entries come in any order.
    void Load(std::vector<KeyEntry> entries);
    void Clear();
    // Inserts or replaces the entry of entry.id.
    void Put(KeyEntry entry);
    void Drop(RecordId id);

    const KeyEntry *Find(RecordId id) const;
    // Every entry in ID order.
    const std::vector<KeyEntry> &ById() const { return m_byId; }
    // The key fields of every record in list order.
    const std::vector<RecordKeys> &InListOrder() const { return m_inListOrder; }
    // The IDs of a record's children (whatever a filter says), in list order.
    const std::vector<RecordId> &ChildrenOf(RecordId parentId) const;
    // Counts the changes of the index, so a cursor tells whether its rows
    // are still those of the file.
    quint64 Generation() const { return m_generation; }

private:
    std::vector<KeyEntry>::iterator idPosition(RecordId id);
    std::vector<RecordKeys>::iterator listPosition(const KeyEntry &entry);
    void changed();

    std::vector<KeyEntry> m_byId;
    std::vector<RecordKeys> m_inListOrder;
    mutable QHash<RecordId, std::vector<RecordId>> m_children;
    mutable bool m_childrenValid = false;
    quint64 m_generation = 1;
};
