// The charts of every member the list shows, a group or a search result, at
// once: printed, into one PDF, as PNG files, or as text.

#include "FormMain.h"

#include "CaseSearchPanel.h"
#include "ChartPage.h"
#include "Dialogs.h"
#include "GroupCharts.h"
#include "GroupTreeModel.h"

#include <QDir>
#include <QStatusBar>

// Search results come first; otherwise the list's name follows the tree: a member names its own
// group, the root or an empty tree gives all members, and a group whose shown name is empty gives
// the fallback chart name.
QString TfrmMain::ListName() const
{
    if (caseSearch->showingResults())
        return QStringLiteral("搜索结果");
    const UsersCursor &tree = m_records.tblTree;
    if (!tree.Active() || tree.RecordCount() == 0)
        return QStringLiteral("全部成员");
    // A member chosen in the tree lists its group; the root, every member.
    const UsersRecord &t = tree.Current();
    // A member's ParentID is its group; for a group or the root, the record's own ID is used.
    const RecordId group = t.Type == TypeMember ? t.ParentID : t.ID;
    if (group == m_treeModel->rootId())
        return QStringLiteral("全部成员");
    const QString name = m_treeModel->indexOfId(group).data(Qt::DisplayRole).toString();
    return name.isEmpty() ? QStringLiteral("命盘") : name;
}

// Every row the list holds is collected, the target is asked for according to the output, and
// GroupCharts then writes the charts under a progress dialog. The outcome is told in the status
// bar.
void TfrmMain::ExportListedCharts(GroupChartsOut out)
{
    const UsersCursor &grid = m_records.tblGrid;
    if (!grid.Active() || grid.RecordCount() < 1) {
        m_dialogs.message(ChartPrint::kNothingToPrint);
        return;
    }
    // A member being edited is saved or dropped first, so its chart is the one kept.
    if (!ConfirmPendingEdit())
        return;
    // The members are taken in list order before any dialog is shown, so the charts match the rows
    // as they were listed.
    std::vector<GroupMember> members;
    for (int row = 0; row < grid.RecordCount(); ++row) {
        const UsersRecord r = grid.RecordAt(row);
        members.push_back({r.ID, ChartSubject{r.Birthday, r.Sex, r.Name, CastSettingsOf(r)}});
    }
    QString target;
    // The list's name is proposed as the file name for the PDF and text outputs; the PNG output
    // asks for a folder instead.
    const QString proposed = FileNameOf(ListName());
    QPrinter &printer = tsMing->Printing.printer;
    switch (out) {
    case GroupChartsOut::Printer:
        printer.setDocName(QStringLiteral("Kelo"));
        if (!m_dialogs.printDialog(printer))
            return;
        break;
    case GroupChartsOut::Pdf:
        target = m_dialogs.saveFileName(QStringLiteral("PDF 文件(*.pdf)"), QStringLiteral("pdf"), proposed);
        break;
    case GroupChartsOut::Png:
        target = m_dialogs.folderName(QStringLiteral("选择保存命盘图片的文件夹"));
        break;
    case GroupChartsOut::Text:
        target = m_dialogs.saveFileName(QStringLiteral("文本文件(*.txt)"), QStringLiteral("txt"), proposed);
        break;
    }
    // Printing needs no target; for the other outputs, an empty name means the user closed the
    // dialog.
    if (out != GroupChartsOut::Printer && target.isEmpty())
        return;

    const int count = int(members.size());
    const auto progress = m_dialogs.startProgress(
        QStringLiteral("列表中的命盘"), QStringLiteral("正在排出 %1 位成员的命盘……").arg(count), count);
    GroupCharts charts(m_dialogs, m_explanation);
    QStringList pictures;
    bool done = false;
    switch (out) {
    case GroupChartsOut::Printer: done = charts.ToPrinter(members, printer, progress.get()); break;
    case GroupChartsOut::Pdf: done = charts.ToPdf(members, target, progress.get()); break;
    case GroupChartsOut::Png: done = charts.ToPngFiles(members, target, progress.get(), &pictures); break;
    case GroupChartsOut::Text: done = charts.ToText(members, target, progress.get()); break;
    }
    // The progress is stepped to its full count whether or not the output finished.
    progress->step(count);
    QString told;
    // A cancelled PNG run keeps the pictures already written, so their number is told; for
    // example, 3 written of 10 members gives 3.
    if (!done)
        told = out == GroupChartsOut::Png ? QStringLiteral("已取消：写好了 %1 张图片").arg(pictures.size())
                                          : QStringLiteral("已取消，没有留下文件");
    else if (out == GroupChartsOut::Printer)
        told = QStringLiteral("已打印 %1 张命盘").arg(count);
    else
        told = QStringLiteral("已导出 %1 张命盘：%2").arg(count).arg(QDir::toNativeSeparators(target));
    statusBar()->showMessage(told, kExportNoticeMs);
}
