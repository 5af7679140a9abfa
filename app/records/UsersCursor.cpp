#include "UsersCursor.h"

#include "BirthEntry.h"

#include "ErrorPath.h"
#include "KeloError.h"
#include "RecordStore.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace {

const UsersRecord &emptyRecord()
{
    static const UsersRecord r;
    return r;
}

}  // namespace

UsersCursor::UsersCursor(RecordStore &store, Order order, QObject *parent)
    : QObject(parent), m_store(store), m_order(order)
{
    connect(&m_store, &RecordStore::tableChanged, this, &UsersCursor::tableChanged);
    connect(&m_store, &RecordStore::aboutToClose, this, &UsersCursor::Close);
}

UsersCursor::~UsersCursor() = default;

void UsersCursor::requireActive() const
{
    if (!Active())
        throw KeloError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---------------------------------------------------------------------------
// Rows

bool UsersCursor::Passes(RecordId id) const
{
    if (!m_filtered || m_filter.isEmpty())
        return true;
    const KeyEntry *k = m_store.Key(id);
    if (!k)
        return false;
    if (m_filter.usesOnlyKeyFields())
        return m_filter.matches(k->keys());
    return m_filter.matches(m_store.ReadRecord(id));
}

void UsersCursor::rebuild(RecordId keepId)
{
    const int oldRow = m_row;
    if (!Editing())
        m_buffer = UsersRecord();
    m_ids.clear();
    m_builtGeneration = m_store.Keys().Generation();
    const bool all = !m_filtered || m_filter.isEmpty();
    if (all || m_filter.usesOnlyKeyFields()) {
        if (m_order == Order::ById) {
            m_ids.reserve(m_store.Keys().ById().size());
            for (const KeyEntry &k : m_store.Keys().ById())
                if (all || m_filter.matches(k.keys()))
                    m_ids.push_back(k.id);
        } else {
            m_ids.reserve(m_store.Keys().InListOrder().size());
            for (const RecordKeys &k : m_store.Keys().InListOrder())
                if (all || m_filter.matches(k))
                    m_ids.push_back(k.id);
        }
    } else {
        m_ids = m_store.SelectIds(m_filter, m_order == Order::ByName);
    }
    int row = keepId ? RowOfId(keepId) : -1;
    if (row < 0)
        row = m_ids.empty() ? -1 : std::clamp(oldRow, 0, int(m_ids.size()) - 1);
    m_row = row;
    m_eof = m_bof = m_ids.empty();
    emitReset();
    if (!Editing())
        emitScroll();
}

int UsersCursor::RowOfId(RecordId id) const
{
    // The rows are in the cursor's order, so the row of a record is found by
    // a binary search on its key: no index to build after each change.
    const KeyEntry *k = m_store.Key(id);
    if (!k)
        return -1;
    std::vector<RecordId>::const_iterator it;
    if (m_order == Order::ById) {
        it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
    } else {
        const NameKey target = k->nameKey();
        it = std::lower_bound(m_ids.begin(), m_ids.end(), target, [this](RecordId probe, const NameKey &key) {
            return ListOrderLess(m_store.Key(probe)->nameKey(), key);
        });
    }
    return it != m_ids.end() && *it == id ? int(it - m_ids.begin()) : -1;
}

RecordId UsersCursor::IdAt(int row) const
{
    return row >= 0 && row < int(m_ids.size()) ? m_ids[size_t(row)] : -1;
}

UsersRecord UsersCursor::RecordAt(int row) const
{
    const RecordId id = IdAt(row);
    if (id < 0)
        return {};
    return m_store.ReadRecord(id);
}

QList<RecordId> UsersCursor::ChildIds(RecordId parentId) const
{
    QList<RecordId> out;
    if (!Active())
        return out;
    for (RecordId id : m_store.Keys().ChildrenOf(parentId))
        if (Passes(id))
            out.append(id);
    return out;
}

int UsersCursor::RecordCount() const { return Active() ? int(m_ids.size()) : 0; }

int UsersCursor::RecNo() const { return Active() ? m_row : -1; }

const UsersRecord &UsersCursor::Current() const
{
    if (Editing())
        return m_buffer;
    if (!Active() || m_row < 0)
        return emptyRecord();
    const RecordId id = m_ids[size_t(m_row)];
    if (m_buffer.ID != id) {
        auto *self = const_cast<UsersCursor *>(this);
        try {
            self->m_buffer = m_store.ReadRecord(id);
        } catch (const KeloError &) {
            return emptyRecord();
        }
    }
    return m_buffer;
}

// ---------------------------------------------------------------------------
// Opening, signals

void UsersCursor::Open()
{
    if (Active())
        return;
    if (!m_store.IsOpen())
        throw KeloError(QStringLiteral("Cannot perform this operation on a closed database"));
    m_state = State::Browse;
    m_buffer = UsersRecord();
    m_modified = false;
    m_row = -1;
    rebuild(0);
    if (!m_ids.empty())
        setCurrentRow(0);
    emit stateChanged();
}

void UsersCursor::Close()
{
    if (!Active())
        return;
    m_state = State::Inactive;
    m_ids.clear();
    m_row = -1;
    m_buffer = UsersRecord();
    m_modified = false;
    m_lastScrolledId = 0;
    emitReset();
    emit stateChanged();
}

void UsersCursor::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void UsersCursor::emitReset()
{
    if (m_disabled > 0) {
        m_pendingReset = true;
        return;
    }
    emit listReset();
}

void UsersCursor::emitScroll()
{
    const RecordId id = IdAt(m_row);
    if (m_disabled > 0) {
        m_pendingScroll = true;
        return;
    }
    if (id != m_lastScrolledId) {
        m_lastScrolledId = id;
        emit afterScroll();
    }
}

void UsersCursor::DisableControls() { ++m_disabled; }

void UsersCursor::EnableControls()
{
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_pendingReset) {
        m_pendingReset = false;
        emit listReset();
    }
    if (m_pendingScroll) {
        m_pendingScroll = false;
        // After a batch move the views show the record the cursor rests on,
        // even when it is the one it started from.
        m_lastScrolledId = IdAt(m_row);
        emit afterScroll();
    }
}

void UsersCursor::tableChanged(const QObject *origin)
{
    if (origin != this && Active())
        rebuild(Editing() ? (m_state == State::Edit ? m_buffer.ID : IdAt(m_row)) : IdAt(m_row));
}

// ---------------------------------------------------------------------------
// Moving

void UsersCursor::leavePendingEdit()
{
    if (!Editing())
        return;
    if (m_modified)
        Post();
    else
        Cancel();
}

void UsersCursor::setCurrentRow(int row)
{
    if (m_ids.empty()) {
        m_row = -1;
        m_eof = m_bof = true;
    } else {
        m_row = std::clamp(row, 0, int(m_ids.size()) - 1);
        m_eof = m_bof = false;
    }
    emitScroll();
}

void UsersCursor::First()
{
    requireActive();
    leavePendingEdit();
    setCurrentRow(0);
    m_bof = true;
}

void UsersCursor::Next()
{
    requireActive();
    leavePendingEdit();
    if (m_row + 1 >= int(m_ids.size())) {
        m_eof = true;
        return;
    }
    setCurrentRow(m_row + 1);
}

bool UsersCursor::Eof() const { return !Active() || m_ids.empty() || m_eof; }

bool UsersCursor::Bof() const { return !Active() || m_ids.empty() || m_bof; }

void UsersCursor::MoveToRow(int row)
{
    requireActive();
    leavePendingEdit();
    setCurrentRow(row);
}

bool UsersCursor::Locate(UsersField field, const QVariant &value)
{
    requireActive();
    leavePendingEdit();
    int row = -1;
    if (field == UsersField::ID) {
        row = RowOfId(value.toLongLong());
    } else if (field == UsersField::ParentID || field == UsersField::Type || field == UsersField::Privacy) {
        const qint64 v = value.typeId() == QMetaType::Bool ? qint64(value.toBool()) : value.toLongLong();
        for (size_t i = 0; i < m_ids.size() && row < 0; ++i) {
            const KeyEntry *k = m_store.Key(m_ids[i]);
            const qint64 x = field == UsersField::ParentID ? k->parentId
                             : field == UsersField::Type   ? k->type
                                                           : qint64(k->privacy);
            if (x == v)
                row = int(i);
        }
    } else if (field == UsersField::Name) {
        const QString name = value.toString();
        for (size_t i = 0; i < m_ids.size() && row < 0; ++i)
            if (m_store.Key(m_ids[i])->name == name)
                row = int(i);
    } else {
        // Other fields: the matching IDs from SQLite, the first in our order.
        for (RecordId id : m_store.IdsWhere(field, value)) {
            const int r = RowOfId(id);
            if (r >= 0 && (row < 0 || r < row))
                row = r;
        }
    }
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

UsersCursor::Bookmark UsersCursor::GetBookmark() const { return {IdAt(m_row), m_row}; }

bool UsersCursor::GotoBookmark(const Bookmark &mark)
{
    requireActive();
    leavePendingEdit();
    const int row = RowOfId(mark.id);
    if (row >= 0) {
        setCurrentRow(row);
        return true;
    }
    setCurrentRow(mark.row);
    return false;
}

// ---------------------------------------------------------------------------
// Filter

void UsersCursor::SetFilter(const UsersFilter &filter)
{
    if (Active())
        leavePendingEdit();
    m_filter = filter;
    if (Active() && m_filtered)
        postFilterChange();
}

void UsersCursor::SetFiltered(bool on)
{
    if (Active())
        leavePendingEdit();
    const bool changed = m_filtered != on;
    m_filtered = on;
    if (Active() && (changed || on))
        postFilterChange();
}

void UsersCursor::postFilterChange()
{
    rebuild(0);
    setCurrentRow(0);
}

// ---------------------------------------------------------------------------
// Changing

void UsersCursor::SetFieldValue(UsersField field, const QVariant &value)
{
    if (!Editing())
        throw KeloError(QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer.setValue(field, value);
    m_modified = true;
    emit bufferChanged();
}

void UsersCursor::SetFacts(const BirthFacts &facts)
{
    if (!Editing())
        throw KeloError(QStringLiteral("Dataset not in edit or insert mode"));
    if (m_buffer.Facts == facts)
        return;
    m_buffer.Facts = facts;
    m_modified = true;
    emit bufferChanged();
}

void UsersCursor::Append()
{
    requireActive();
    leavePendingEdit();
    m_insertReturnRow = m_row;
    m_buffer = FreshUsersRecord();
    m_buffer.Facts = m_freshFacts;
    m_modified = false;
    setState(State::Insert);
    emit bufferChanged();
}

void UsersCursor::Edit()
{
    requireActive();
    if (Editing())
        return;
    if (m_row < 0)
        throw KeloError(QStringLiteral("Cannot modify an empty dataset"));
    m_buffer = m_store.ReadRecord(m_ids[size_t(m_row)]);
    m_modified = false;
    setState(State::Edit);
}

void UsersCursor::Post()
{
    requireActive();
    if (!Editing())
        return;
    UsersRecord r = m_buffer;
    if (m_beforePost) {
        m_beforePost(r);  // may throw: the record stays in its editing state
        m_buffer = r;
    }
    if (m_state == State::Insert) {
        r.ID = 0;
        m_store.InsertRecord(r, this);
    } else {
        m_store.UpdateRecord(r, this);
    }
    m_buffer = r;
    m_lastPostedId = r.ID;
    m_modified = false;
    m_state = State::Browse;
    rebuild(r.ID);
    emit stateChanged();
}

void UsersCursor::Cancel()
{
    if (!Editing())
        return;
    const bool wasInsert = m_state == State::Insert;
    m_modified = false;
    m_state = State::Browse;
    m_buffer = UsersRecord();
    if (wasInsert && !m_ids.empty())
        m_row = std::clamp(m_insertReturnRow, 0, int(m_ids.size()) - 1);
    emit stateChanged();
    // Views show the stored record again.
    m_lastScrolledId = 0;
    emitScroll();
}

void UsersCursor::Delete()
{
    requireActive();
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    if (m_row < 0)
        throw KeloError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const RecordId id = m_ids[size_t(m_row)];
    m_state = State::Browse;
    m_modified = false;
    m_store.DeleteRecords({id}, this);
    rebuild(0);
    emit stateChanged();
}

void UsersCursor::Refresh()
{
    requireActive();
    leavePendingEdit();
    // Every change of this process reaches the open cursors at once, so a
    // cursor built since the last change only has its views re-read.
    if (m_builtGeneration == m_store.Keys().Generation()) {
        emitReset();
        return;
    }
    m_buffer = UsersRecord();
    rebuild(IdAt(m_row));
}

// ---------------------------------------------------------------------------

ControlsDisabled::ControlsDisabled(std::initializer_list<UsersCursor *> cursors)
    : m_cursors(cursors), m_errorsUnderWay(std::uncaught_exceptions())
{
    for (UsersCursor *c : m_cursors)
        c->DisableControls();
}

ControlsDisabled::~ControlsDisabled() noexcept(false)
{
    const bool unwinding = std::uncaught_exceptions() > m_errorsUnderWay;
    std::exception_ptr failure;
    for (auto it = m_cursors.rbegin(); it != m_cursors.rend(); ++it) {
        try {
            (*it)->EnableControls();
        } catch (const std::exception &e) {
            if (unwinding)
                Fail(lcRecords, QStringLiteral("showing the records"), CauseOf(e), nullptr);
            else if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
