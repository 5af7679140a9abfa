// The record commands of the main window: the member filter and the save
// question, new groups and members, delete, rename, moving and copying in the
// tree, the privacy switch, the save commands, the pages, and what the
// window hands to the chart page, the search box and the password dialog.

#include "FormMain.h"

#include "CaseSearchPanel.h"
#include "ChgPwdFrm.h"
#include "Dialogs.h"
#include "EventsPage.h"
#include "FileChangeWatch.h"
#include "GroupTreeModel.h"
#include "GroupTreeView.h"
#include "InfoPageFrm.h"
#include "MemberCast.h"
#include "MemberSearch.h"
#include "ShowSearchFrm.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTabWidget>

// ---------------------------------------------------------------------------
// Filters and the save question

void TfrmMain::ApplyGridFilter()
{
    // The list leaves a search's results for the tree's group.
    if (caseSearch)
        caseSearch->resultsLeft();
    m_records.ApplyGridFilter();
    if (currentTreeType() != TypeMember && PageControl1->currentWidget() != tsList)
        setPageBySystem(tsList);
}

void TfrmMain::ApplyTreeFilter()
{
    m_records.ApplyTreeFilter();
    selectTreeCursor();
}

bool TfrmMain::ConfirmPendingEdit()
{
    // An event being edited on the events page is asked about first.
    if (!tsEvents->ConfirmLeave())
        return false;
    if (!m_records.tblGrid.Editing())
        return true;
    switch (m_dialogs.question(QStringLiteral("确定"), QStringLiteral("保存您增加或修改的内容吗？"), true)) {
    case Dialogs::Answer::Yes:
        // A save refused by the record check keeps the member and its edit.
        return guarded([&] { SaveRecord(); });
    case Dialogs::Answer::No: miCancelClick(); return true;
    case Dialogs::Answer::Cancel: break;
    }
    return false;
}

int TfrmMain::currentTreeType() const
{
    const UsersCursor &tree = m_records.tblTree;
    if (!tree.Active() || tree.RecordCount() == 0)
        return -1;
    return tree.Current().Type;
}

// ---------------------------------------------------------------------------
// New, delete, rename

void TfrmMain::actNewGroupExecute()
{
    UsersCursor &tree = m_records.tblTree;
    if (!tree.Active() || tree.RecordCount() == 0)
        return;
    const UsersRecord &t = tree.Current();
    const RecordId parent = t.Type == TypeMember ? t.ParentID : t.ID;
    {
        ControlsDisabled suspended{&m_records.tblGrid};
        m_treeModel->addGroup(parent, QStringLiteral("新组"));
    }
    selectTreeCursor();
    const QModelIndex current = DBTreeView1->currentIndex();
    if (current.isValid()) {
        DBTreeView1->scrollTo(current);
        DBTreeView1->edit(current);
    }
}

void TfrmMain::actNewMemberExecute()
{
    UsersCursor &tree = m_records.tblTree;
    if (!tree.Active())
        return;
    RecordId parent = -1;
    if (tree.RecordCount() > 0) {
        const UsersRecord &t = tree.Current();
        if (t.Type == TypeMember)
            parent = t.ParentID;
        else if (t.Type == TypeGroup || t.Type == TypeRoot)
            parent = t.ID;
    }
    if (!ConfirmPendingEdit())
        return;
    UsersCursor &grid = m_records.tblGrid;
    grid.Append();
    grid.SetFieldValue(UsersField::ParentID, parent);
    grid.SetFieldValue(UsersField::Type, int(TypeMember));
    grid.SetFieldValue(UsersField::Sex, true);
    ShowBirthday(KeloDateTime(QDateTime::currentDateTime()));
    setPageBySystem(tsInfo);
    if (auto *name = tsInfo->findChild<QWidget *>(QStringLiteral("edtName")))
        name->setFocus();
}

void TfrmMain::actDelExecute()
{
    UsersCursor &tree = m_records.tblTree;
    if (!tree.Active() || tree.RecordCount() == 0)
        return;
    const UsersRecord t = tree.Current();
    if (t.Type == TypeRoot || !DBTreeView1->currentIndex().isValid())
        return;
    if (m_dialogs.question(QStringLiteral("确定"), QStringLiteral("确定要删除“%1”吗？").arg(t.Name), false)
        != Dialogs::Answer::Yes)
        return;
    m_treeModel->removeSubtree(t.ID);
    m_records.tblGrid.Refresh();
    selectTreeCursor();
}

void TfrmMain::DBTreeView1DeleteKey()
{
    const QModelIndex current = DBTreeView1->currentIndex();
    if (!current.isValid() || !m_records.tblTree.Active() || m_records.tdbMain.IsReadOnly())
        return;
    const RecordId id = GroupTreeModel::idOf(current);
    // The root holds the whole file: the key does not delete it either.
    if (id == m_treeModel->rootId())
        return;
    // The save question comes first, so a pending edit is saved or dropped
    // by the user's choice rather than lost when its record goes with the
    // subtree; after the delete the list is refreshed, so it shows no
    // deleted records, as after the delete command.
    if (!ConfirmPendingEdit())
        return;
    const QString label = current.data().toString();
    if (!m_dialogs.confirm(QStringLiteral("Confirm"),
                           QStringLiteral("Do you want to delete the item \"%1\"").arg(label)))
        return;
    m_treeModel->removeSubtree(id);
    m_records.tblGrid.Refresh();
    selectTreeCursor();
}

void TfrmMain::actRenameExecute()
{
    const QModelIndex current = DBTreeView1->currentIndex();
    if (current.isValid())
        DBTreeView1->edit(current);
}

void TfrmMain::N10Click() { m_dialogs.message(QStringLiteral("直接按住鼠标左键拖放，即可移动节点。")); }

// ---------------------------------------------------------------------------
// Expanding, moving and copying in the tree, the privacy switch

void TfrmMain::miExpandClick()
{
    const QModelIndex current = DBTreeView1->currentIndex();
    if (current.isValid())
        DBTreeView1->expand(current);
}

void TfrmMain::miCollapseClick()
{
    const QModelIndex current = DBTreeView1->currentIndex();
    if (current.isValid())
        DBTreeView1->collapse(current);
}

void TfrmMain::miFullExpandClick() { DBTreeView1->expandAll(); }

void TfrmMain::miFullCollapseClick()
{
    {
        ControlsDisabled suspended{&m_records.tblGrid, &m_records.tblTree};
        if (m_records.tblTree.Active())
            m_records.tblTree.First();
    }
    DBTreeView1->collapseAll();
    selectTreeCursor();
}

void TfrmMain::DBTreeView1EndDragTreeNode(RecordId targetId, RecordId draggedId, bool copy)
{
    const RecordStore &store = m_records.tdbMain;
    const KeyEntry *target = store.Key(targetId);
    const KeyEntry *dragged = store.Key(draggedId);
    if (!target || !dragged || store.IsReadOnly())
        return;
    // A node cannot be dropped onto itself or onto a node beneath it, for a
    // move and a copy alike: a member dropped onto itself would otherwise
    // name its own group as the new parent and, with Ctrl held, be copied.
    if (m_treeModel->isSelfOrAncestor(draggedId, targetId))
        return;
    if (target->type == TypeRoot && dragged->type == TypeMember) {
        m_dialogs.notice(QStringLiteral("确定"), QStringLiteral("请选择一个组。"));
        return;
    }
    // A group or the root takes the node as its last child; a member takes
    // it into its own group.
    const RecordId newParent = target->type == TypeMember ? m_treeModel->shownParentId(targetId) : targetId;
    if (newParent == 0 || m_treeModel->isSelfOrAncestor(draggedId, newParent))
        return;
    // A move into the group the node already is in changes nothing, so it
    // neither asks nor writes. Any other drop writes the tree's records, so
    // the save question comes first: a member being edited is saved or
    // dropped before the file changes under it, and Cancel abandons the drop.
    if (!copy && newParent == m_treeModel->shownParentId(draggedId) && dragged->parentId == newParent)
        return;
    if (!ConfirmPendingEdit())
        return;
    if (copy)
        m_treeModel->copy(draggedId, newParent);
    else
        m_treeModel->move(draggedId, newParent);
    selectTreeCursor();
}

void TfrmMain::miDisplayPrivacyClick()
{
    const bool show = miDisplayPrivacy->isChecked();
    // The switch shows what the filters do. The member filter would leave a
    // pending edit (stored when changed, dropped when not); that is done
    // first, so that a member the record check refuses stops the switch with
    // its error, the switch, the tree and the list staying as they were and
    // the member still being edited.
    miDisplayPrivacy->setChecked(m_records.DisplayPrivacy());
    UsersCursor &grid = m_records.tblGrid;
    if (grid.Editing()) {
        if (grid.Modified())
            SaveRecord();
        else
            miCancelClick();
    }
    m_records.SetDisplayPrivacy(show);
    miDisplayPrivacy->setChecked(show);
    {
        ControlsDisabled suspended{&m_records.tblGrid, &m_records.tblTree};
        ApplyGridFilter();
        m_records.ApplyTreeFilter();
    }
    selectTreeCursor();
}

// ---------------------------------------------------------------------------
// Save commands

void TfrmMain::miSaveClick() { SaveRecord(); }

void TfrmMain::miSaveAndAddClick()
{
    if (PageControl1->currentWidget() != tsInfo || !m_records.tblGrid.Editing())
        return;
    SaveRecord();
    actNewMemberExecute();
}

void TfrmMain::miCancelClick()
{
    if (m_records.tblGrid.Editing())
        m_records.tblGrid.Cancel();
}

void TfrmMain::actSaveAndPanExecute()
{
    if (PageControl1->currentWidget() != tsInfo)
        return;
    SaveRecord();
    setPageBySystem(tsMing);
    ShowChart();
}

void TfrmMain::aclMainUpdate()
{
    const bool editing = m_records.tblGrid.Editing();
    for (QAction *a : {miExpand, miCollapse, miFullExpand, miFullCollapse})
        a->setEnabled(!editing);
    // A file opened read-only takes no change.
    const bool writable = !m_records.tdbMain.IsReadOnly();
    for (QAction *a : {actNewGroup, actNewMember, actDel, actRename})
        a->setEnabled(!editing && writable);
    for (QAction *a : {actSaveAndPan, miSaveAndAdd, miSave, actEncrypt})
        a->setEnabled(writable);
    actImport->setEnabled(writable && !editing);
}

// ---------------------------------------------------------------------------
// Tree clicks and pages

void TfrmMain::DBTreeView1Click()
{
    ApplyGridFilter();
    if (PageControl1->currentWidget() == tsMing)
        ShowChart();
}

void TfrmMain::DBTreeView1DblClick()
{
    if (m_records.tblTree.Active() && currentTreeType() == TypeMember)
        setPageBySystem(tsInfo);
}

bool TfrmMain::DBTreeView1Changing()
{
    bool allowed = false;
    guarded([&] { allowed = ConfirmPendingEdit(); });
    return allowed;
}

bool TfrmMain::PageControl1Changing()
{
    const UsersCursor &grid = m_records.tblGrid;
    bool allowed = true;
    if (!grid.Active() || grid.RecordCount() < 1) {
        allowed = false;
        m_dialogs.message(QStringLiteral("当前分类下没有数据！请先输入生日数据。"));
    }
    if ((grid.Editing() || tsEvents->Editing()) && !ConfirmPendingEdit())
        allowed = false;
    return allowed;
}

void TfrmMain::PageControl1Change()
{
    if (PageControl1->currentWidget() == tsMing)
        ShowChart();
}

bool TfrmMain::requestPage(int index)
{
    if (index == PageControl1->currentIndex() || index < 0 || index >= PageControl1->count())
        return false;
    bool changed = false;
    guarded([&] {
        if (!PageControl1Changing())
            return;
        ++m_pageGuard;
        PageControl1->setCurrentIndex(index);
        --m_pageGuard;
        changed = true;
        PageControl1Change();
    });
    return changed;
}

void TfrmMain::setPageBySystem(QWidget *page)
{
    ++m_pageGuard;
    PageControl1->setCurrentWidget(page);
    --m_pageGuard;
}

// ---------------------------------------------------------------------------
// The chart page, the details page, the search box and the password

// The records keep the conventions by the engine's codes.
static_assert(int(ZiHourRule::NextDay) == STAR_ZI_HOUR_NEXT_DAY
              && int(ZiHourRule::SameDay) == STAR_ZI_HOUR_SAME_DAY);
static_assert(int(LeapMonthRule::Next) == STAR_LEAP_MONTH_NEXT
              && int(LeapMonthRule::Split) == STAR_LEAP_MONTH_SPLIT
              && int(LeapMonthRule::Own) == STAR_LEAP_MONTH_OWN);

// How the chart of a record is cast: its conventions and, for true solar
// time, its birthplace.
CastSettings TfrmMain::CastSettingsOf(const UsersRecord &r)
{
    return ::CastSettingsOf(r.Facts, r.Province, r.City);
}

std::optional<ChartSubject> TfrmMain::CurrentSubject() const
{
    const UsersCursor &grid = m_records.tblGrid;
    if (!grid.Active() || grid.RecordCount() < 1)
        return std::nullopt;
    const UsersRecord &r = grid.Current();
    ChartSubject subject{r.Birthday, r.Sex, r.Name, CastSettingsOf(r)};
    // The 时辰 whose chart the page shows, for printing it.
    subject.Cast.candidateHour = tsMing->CandidateHourFor(r.Birthday, r.Name);
    return subject;
}

void TfrmMain::ShowChart()
{
    // With no current record the picture keeps what it showed.
    if (const auto subject = CurrentSubject())
        tsMing->ShowChart(subject->Birthday, subject->Sex, subject->Name, subject->Cast);
}

void TfrmMain::actPrintExecute()
{
    // A chart printed into a PDF file: the status bar says where it went.
    const QString written = tsMing->Printing.actPrintExecute(CurrentSubject());
    if (!written.isEmpty())
        statusBar()->showMessage(
            QStringLiteral("已打印到 PDF 文件：%1").arg(QDir::toNativeSeparators(written)), kExportNoticeMs);
}

void TfrmMain::N31Click() { tsMing->Printing.N31Click(); }

void TfrmMain::actGifExportExecute()
{
    // The name always gains ".gif", so the status bar says where the
    // picture went.
    const QString written = tsMing->Printing.actGifExportExecute();
    if (!written.isEmpty())
        statusBar()->showMessage(QStringLiteral("图片已导出：%1").arg(QDir::toNativeSeparators(written)),
                                 kExportNoticeMs);
}

void TfrmMain::ShowBirthday(double instant) { InfoPage->ShowBirthday(instant); }

void TfrmMain::edtSearchChange(const QString &text)
{
    // The list moves only after a member being edited is saved or dropped by
    // the user's choice; Cancel (or a refused save) leaves the list and the
    // edit where they were, the typed text staying in the box.
    if (!ConfirmPendingEdit())
        return;
    SearchMembers(m_records.tblGrid, text);
}

void TfrmMain::edtSearchClick() { ::edtSearchClick(ShowSearch, m_dialogs, this); }

void TfrmMain::actEncryptExecute()
{
    ::actEncryptExecute(m_records.tdbMain, m_dialogs, this);
    // A file whose new protection did not open again is no longer shown.
    if (!m_records.tdbMain.IsOpen()) {
        ShowFileName();
        aclMainUpdate();
    }
    // The file at the name is the rewritten one.
    m_fileWatch->watchOpenFile();
}
