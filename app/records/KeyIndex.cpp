#include "KeyIndex.h"

#include <algorithm>

void KeyIndex::changed()
{
    ++m_generation;
    m_childrenValid = false;
}

void KeyIndex::Clear()
{
    m_byId.clear();
    m_inListOrder.clear();
    m_children.clear();
    changed();
}

void KeyIndex::Load(std::vector<KeyEntry> entries)
{
    m_byId = std::move(entries);
    std::sort(m_byId.begin(), m_byId.end(), [](const KeyEntry &a, const KeyEntry &b) { return a.id < b.id; });
    std::vector<const KeyEntry *> order;
    order.reserve(m_byId.size());
    for (const KeyEntry &e : m_byId)
        order.push_back(&e);
    std::sort(order.begin(), order.end(),
              [](const KeyEntry *a, const KeyEntry *b) { return ListOrderLess(a->nameKey(), b->nameKey()); });
    m_inListOrder.clear();
    m_inListOrder.reserve(order.size());
    for (const KeyEntry *e : order)
        m_inListOrder.push_back(e->keys());
    changed();
}

std::vector<KeyEntry>::iterator KeyIndex::idPosition(RecordId id)
{
    return std::lower_bound(m_byId.begin(), m_byId.end(), id,
                            [](const KeyEntry &e, RecordId v) { return e.id < v; });
}

std::vector<RecordKeys>::iterator KeyIndex::listPosition(const KeyEntry &entry)
{
    const NameKey key = entry.nameKey();
    return std::lower_bound(m_inListOrder.begin(), m_inListOrder.end(), key,
                            [this](const RecordKeys &slot, const NameKey &k) {
                                return ListOrderLess(Find(slot.id)->nameKey(), k);
                            });
}

const KeyEntry *KeyIndex::Find(RecordId id) const
{
    auto it = std::lower_bound(m_byId.begin(), m_byId.end(), id,
                               [](const KeyEntry &e, RecordId v) { return e.id < v; });
    return it != m_byId.end() && it->id == id ? &*it : nullptr;
}

void KeyIndex::Drop(RecordId id)
{
    auto it = idPosition(id);
    if (it == m_byId.end() || it->id != id)
        return;
    auto slot = listPosition(*it);
    if (slot != m_inListOrder.end() && slot->id == id)
        m_inListOrder.erase(slot);
    m_byId.erase(it);
    changed();
}

void KeyIndex::Put(KeyEntry entry)
{
    auto it = idPosition(entry.id);
    if (it == m_byId.end() || it->id != entry.id) {
        it = m_byId.insert(it, std::move(entry));
        m_inListOrder.insert(listPosition(*it), it->keys());
        changed();
        return;
    }
    // A record saved again keeps its place by ID, and its place in the list
    // unless its name or type changed: no entry moves for the usual save.
    auto slot = listPosition(*it);
    const bool found = slot != m_inListOrder.end() && slot->id == entry.id;
    if (it->sortKey == entry.sortKey && it->type == entry.type && found) {
        *slot = entry.keys();
        *it = std::move(entry);
    } else {
        if (found)
            m_inListOrder.erase(slot);
        *it = std::move(entry);
        m_inListOrder.insert(listPosition(*it), it->keys());
    }
    changed();
}

const std::vector<RecordId> &KeyIndex::ChildrenOf(RecordId parentId) const
{
    if (!m_childrenValid) {
        m_children.clear();
        for (const RecordKeys &k : m_inListOrder)
            m_children[k.parentId].push_back(k.id);
        m_childrenValid = true;
    }
    static const std::vector<RecordId> none;
    auto it = m_children.constFind(parentId);
    return it == m_children.constEnd() ? none : *it;
}
