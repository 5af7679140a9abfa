#include "RecordSession.h"

#include "ErrorPath.h"

bool RecordSession::OpenDatabase(const QString &fileName, const RecordStore::PasswordPrompt &prompt,
                                 RecordStore::OpenMode mode, StoreError *error)
{
    return tdbMain.OpenDatabase(fileName, prompt, mode, error) && openCursors(error);
}

bool RecordSession::OpenDatabase(const QString &fileName, const QString &password, RecordStore::OpenMode mode,
                                 StoreError *error)
{
    return tdbMain.OpenDatabase(fileName, password, mode, error) && openCursors(error);
}

bool RecordSession::openCursors(StoreError *error)
{
    try {
        tblTree.Open();
        tblGrid.Open();
        tblTree.Locate(UsersField::ID, 1);
    } catch (const std::exception &e) {
        const QString file = tdbMain.FileName();
        CloseDatabase();
        if (error)
            *error = StoreError{StoreError::Kind::Other, file, CauseOf(e)};
        return Fail(lcRecords, QStringLiteral("opening %1").arg(file), CauseOf(e), nullptr);
    }
    return true;
}

void RecordSession::ApplyGridFilter()
{
    if (!tblGrid.Active())
        return;
    const UsersRecord &t = tblTree.Current();
    bool withParent = false;
    RecordId parent = 0;
    if (tblTree.Active() && tblTree.RecordCount() > 0) {
        if (t.Type == TypeMember) {
            withParent = true;
            parent = t.ParentID;
        } else if (t.Type == TypeGroup) {
            withParent = true;
            parent = t.ID;
        }
    }
    const RecordId treeId = tblTree.RecordCount() > 0 ? t.ID : 0;
    const UsersFilter filter = UsersFilter::Members(withParent, parent, !m_displayPrivacy);
    ControlsDisabled suspended{&tblGrid};
    tblGrid.SetFilter(filter);
    tblGrid.SetFiltered(true);
    tblGrid.First();
    if (treeId != 0)
        tblGrid.Locate(UsersField::ID, treeId);
}

void RecordSession::ApplyTreeFilter()
{
    if (!tblGrid.Active())
        return;
    if (m_displayPrivacy) {
        tblTree.SetFiltered(false);
    } else {
        tblTree.SetFilter(UsersFilter::TreeWithoutPrivate());
        tblTree.SetFiltered(true);
    }
    tblTree.First();
}

void RecordSession::SaveRecord()
{
    if (!tblGrid.Editing())
        return;
    const RecordId treeId = tblTree.Active() && tblTree.RecordCount() > 0 ? tblTree.CurrentID() : 0;
    tblGrid.Post();
    const RecordId id = tblGrid.LastPostedID();
    {
        ControlsDisabled suspended{&tblGrid, &tblTree};
        tblTree.Refresh();
        // A member the save hid from the tree (marked private while private
        // members are hidden) leaves the tree on its group, whose members the
        // list goes on showing, rather than on whichever record took its row.
        const KeyEntry *hidden = treeId > 0 && tblTree.RowOfId(treeId) < 0 ? tdbMain.Key(treeId) : nullptr;
        if (hidden && !tblTree.Locate(UsersField::ID, hidden->parentId))
            tblTree.First();
    }
    tblGrid.Locate(UsersField::ID, id);
}

void RecordSession::tblGridSexSetText(const QString &text)
{
    tblGrid.SetFieldValue(UsersField::Sex, SexFromText(text));
}
