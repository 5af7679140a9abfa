// The tree's own changes through tblTree, each posted at once: a new group,
// a rename, a move, a copy and a delete of a subtree. The cursor's rows,
// moves and the list's edits are in UsersCursor.cpp.

#include "UsersCursor.h"

#include "BirthEntry.h"
#include "KeloError.h"
#include "RecordStore.h"

RecordId UsersCursor::AppendGroup(RecordId parentId, const QString &name)
{
    requireActive();
    leavePendingEdit();
    if (const auto *p = m_store.Key(parentId); p && p->type == TypeMember)
        throw KeloError(QStringLiteral("A member cannot hold records"));
    UsersRecord r = FreshUsersRecord();
    r.ParentID = parentId;
    r.Type = TypeGroup;
    r.Name = name;
    const RecordId id = m_store.InsertRecord(r, this);
    rebuild(id);
    return id;
}

void UsersCursor::Rename(RecordId id, const QString &name)
{
    requireActive();
    // A label renamed to nothing would leave a blank node: refused as the
    // details page refuses an empty name.
    if (name.isEmpty())
        throw KeloError(BirthMessages::EmptyName);
    leavePendingEdit();
    UsersRecord r = m_store.ReadRecord(id);
    r.Name = name;
    m_store.UpdateRecord(r, this);
    rebuild(IdAt(m_row));
}

namespace {

// True when `candidate` is `id` or lies beneath it.
bool inSubtree(const RecordStore &store, RecordId id, RecordId candidate)
{
    for (int guard = 0; candidate > 0 && guard < 1000000; ++guard) {
        if (candidate == id)
            return true;
        const auto *k = store.Key(candidate);
        if (!k)
            return false;
        candidate = k->parentId;
    }
    return false;
}

void checkTarget(const RecordStore &store, RecordId id, RecordId newParentId)
{
    if (!store.Key(id))
        throw KeloError(QStringLiteral("Record not found"));
    const auto *p = store.Key(newParentId);
    if (!p)
        throw KeloError(QStringLiteral("Record not found"));
    if (p->type == TypeMember)
        throw KeloError(QStringLiteral("A member cannot hold records"));
    if (inSubtree(store, id, newParentId))
        throw KeloError(QStringLiteral("A node cannot be moved beneath itself"));
}

}  // namespace

void UsersCursor::Move(RecordId id, RecordId newParentId)
{
    requireActive();
    leavePendingEdit();
    checkTarget(m_store, id, newParentId);
    UsersRecord r = m_store.ReadRecord(id);
    r.ParentID = newParentId;
    m_store.UpdateRecord(r, this);
    rebuild(id);
}

RecordId UsersCursor::CopySubtree(RecordId id, RecordId newParentId)
{
    requireActive();
    leavePendingEdit();
    checkTarget(m_store, id, newParentId);
    // The copy holds what this cursor shows beneath the record.
    const RecordId copy = m_store.CopySubtree(
        id, newParentId, [this](RecordId child) { return Passes(child); }, this);
    rebuild(copy);
    return copy;
}

int UsersCursor::DeleteSubtree(RecordId id)
{
    requireActive();
    leavePendingEdit();
    if (!m_store.Key(id))
        return 0;
    std::vector<RecordId> ids{id};
    for (size_t i = 0; i < ids.size(); ++i)
        for (RecordId child : m_store.Keys().ChildrenOf(ids[i]))
            if (Passes(child))
                ids.push_back(child);
    const RecordId parent = m_store.Key(id)->parentId;
    const int row = m_row;
    m_store.DeleteRecords(ids, this);
    rebuild(parent);
    if (RowOfId(parent) < 0 && !m_ids.empty())
        setCurrentRow(row);
    return int(ids.size());
}
