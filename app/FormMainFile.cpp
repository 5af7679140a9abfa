// The window's database file: making and opening one (the password prompt,
// the offer to read a file another Kelo program writes), the file in the
// status bar, the two file commands, and the notice of a file another
// program changed under the window.

#include "FormMain.h"

#include "Dialogs.h"
#include "FileChangeWatch.h"
#include "GroupTreeModel.h"
#include "GroupTreeView.h"
#include "MemberTransfer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QStatusBar>

namespace {

const QString DatabaseFilter = QStringLiteral("数据库(*.kvr)");
const QString OpenFailed = QStringLiteral("数据库打开失败。");

}  // namespace

bool TfrmMain::NewDatabase(const QString &fileName)
{
    return RecordStore::NewDatabase(fileName, &m_lastOpenError);
}

QString TfrmMain::OpenFailedText(const StoreError &error)
{
    // The user chose to stop, or was told at each attempt that the password
    // was wrong: the message alone. Otherwise what went wrong, in words.
    if (error.kind == StoreError::Kind::None || error.kind == StoreError::Kind::Cancelled
        || error.kind == StoreError::Kind::WrongPassword)
        return OpenFailed;
    return OpenFailed + u'\n' + error.message();
}

bool TfrmMain::OpenDatabase(const QString &fileName)
{
    RecordStore::PasswordPrompt prompt;
    // The prompt names the file it asks for.
    const QString caption = QStringLiteral("%1 - %2").arg(windowTitle(), QFileInfo(fileName).fileName());
    prompt.ask = [this, caption](QString &password) {
        return m_dialogs.inputText(caption, QStringLiteral("输入密码："), password, true);
    };
    prompt.wrong = [this] { m_dialogs.warning(QStringLiteral("密码错误，请重新输入。")); };
    m_lastOpenError = StoreError();
    bool ok = m_records.OpenDatabase(fileName, prompt, RecordStore::OpenMode::ReadWrite, &m_lastOpenError);
    if (!ok && m_lastOpenError.kind == StoreError::Kind::InUse) {
        // Another Kelo program writes the file: it may still be read.
        const QString question = m_lastOpenError.message() + QStringLiteral("\n要以只读方式打开吗？");
        if (m_dialogs.question(QStringLiteral("Kelo"), question, false) == Dialogs::Answer::Yes) {
            m_lastOpenError = StoreError();
            ok = m_records.OpenDatabase(fileName, prompt, RecordStore::OpenMode::ReadOnly, &m_lastOpenError);
        } else {
            m_lastOpenError.kind = StoreError::Kind::Cancelled;
        }
    }
    // The cursors were reopened (or closed); the tree rebuilt itself.
    if (ok) {
        rememberRecentFile(m_records.tdbMain.FileName());
        // The root is current and opened one level.
        const QModelIndex root = m_treeModel->indexOfId(m_records.tblTree.CurrentID());
        if (root.isValid())
            DBTreeView1->expand(root);
        selectTreeCursor();
    }
    ShowFileName();
    aclMainUpdate();
    m_fileWatch->watchOpenFile();
    return ok;
}

void TfrmMain::ShowFileName()
{
    const RecordStore &store = m_records.tdbMain;
    m_dialogs.setDocumentFolder(store.IsOpen() ? QFileInfo(store.FileName()).absolutePath() : QString());
    if (!store.IsOpen())
        StatusPanel->clear();
    else
        StatusPanel->setText(store.IsReadOnly() ? store.FileName() + QStringLiteral("（只读）")
                                                : store.FileName());
}

void TfrmMain::FileNewDBAccept()
{
    const QString file = m_dialogs.saveFileName(DatabaseFilter, QStringLiteral("kvr"));
    // A member being edited is saved or dropped by the user's choice before
    // its file closes; Cancel keeps the file and the edit.
    if (file.isEmpty() || !ConfirmPendingEdit())
        return;
    const QString previous = m_records.tdbMain.FileName();
    CloseDatabase();
    if (NewDatabase(file) && OpenDatabase(file)) {
        ApplyGridFilter();
        ApplyTreeFilter();
        return;
    }
    // The new file could not be made: say so and go back to the file that
    // was open, rather than leaving the window without a database.
    m_dialogs.message(OpenFailedText(m_lastOpenError));
    if (!previous.isEmpty() && OpenDatabase(previous)) {
        ApplyGridFilter();
        ApplyTreeFilter();
    }
}

void TfrmMain::FileOpenDBAccept()
{
    const QString file = m_dialogs.openFileName(DatabaseFilter, QStringLiteral("kvr"));
    if (file.isEmpty() || !ConfirmPendingEdit())
        return;
    OpenChosenFile(file);
}

bool TfrmMain::OpenChosenFile(const QString &file)
{
    // A file plainly no records database (missing, a folder, a text file
    // given a kvr name) is told before anything is closed: the file that
    // was open stays open.
    if (const StoreError kind = RecordStore::CheckFile(file)) {
        m_dialogs.message(OpenFailedText(kind));
        return m_records.tdbMain.IsOpen();
    }
    const QString previous = m_records.tdbMain.FileName();
    if (!OpenDatabase(file)) {
        // The user chose this file: say that it did not open before going
        // back to the file that was open (else the one opened at start), so
        // the user learns it, and the records then shown are not taken for
        // the chosen file's.
        m_dialogs.message(OpenFailedText(m_lastOpenError));
        if (!OpenDatabase(previous.isEmpty() ? m_startDBFile : previous))
            return false;
    }
    ApplyGridFilter();
    ApplyTreeFilter();
    return true;
}

// The records shown are no longer the file's, and nothing can be saved into
// it: the user is told, and may open the file again as it now is (an edit
// in progress cannot be saved into it, and is dropped then).
void TfrmMain::fileChangedOnDisk()
{
    const QString file = m_records.tdbMain.FileName();
    const QString name = QFileInfo(file).fileName();
    if (!QFileInfo::exists(file)) {
        m_dialogs.message(QStringLiteral("数据库文件“%1”已被移走或删除，这里的修改不能再保存。").arg(name));
        return;
    }
    const bool editing = m_records.tblGrid.Editing();
    QString text =
        QStringLiteral(
            "数据库文件“%1”已被其他程序修改或替换。这里显示的已不是文件里的内容，修改也不能再保存。")
            .arg(name);
    if (editing)
        text += QStringLiteral("\n正在编辑的内容没有保存，重新打开后将放弃。");
    text += QStringLiteral("\n要重新打开它吗？");
    if (m_dialogs.question(QStringLiteral("Kelo"), text, false) != Dialogs::Answer::Yes)
        return;
    if (editing)
        miCancelClick();
    OpenChosenFile(file);
}

// ---------------------------------------------------------------------------
// 最近打开的文件

void TfrmMain::rememberRecentFile(const QString &file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFiles)
        m_recentFiles.removeLast();
    fillRecentMenu();
}

void TfrmMain::fillRecentMenu()
{
    miRecent->clear();
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        const QString file = m_recentFiles[i];
        QAction *a =
            miRecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file)));
        connect(a, &QAction::triggered, this, [this, file] { guarded([&] { OpenRecentFile(file); }); });
    }
    miRecent->setEnabled(!m_recentFiles.isEmpty());
}

void TfrmMain::OpenRecentFile(const QString &file)
{
    if (!QFileInfo::exists(file)) {
        m_dialogs.message(QStringLiteral("文件“%1”已不存在。").arg(QDir::toNativeSeparators(file)));
        m_recentFiles.removeAll(file);
        fillRecentMenu();
        return;
    }
    if (!ConfirmPendingEdit())
        return;
    OpenChosenFile(file);
}

// ---------------------------------------------------------------------------
// 关于

QString TfrmMain::AboutText()
{
    return QStringLiteral("Kelo %1\n\n紫微斗数与四柱八字排盘，并管理命例资料库。")
        .arg(QStringLiteral(KELO_VERSION));
}

void TfrmMain::actAboutExecute() { m_dialogs.notice(QStringLiteral("关于 Kelo"), AboutText()); }

// ---------------------------------------------------------------------------
// 导入… and 导出…

void TfrmMain::actImportExecute()
{
    if (m_records.tdbMain.IsReadOnly())
        return;
    const QString file = m_dialogs.openFileName(QStringLiteral("成员资料(*.csv *.json *.jsonl);;所有文件(*)"),
                                                QStringLiteral("csv"));
    if (file.isEmpty() || !ConfirmPendingEdit())
        return;
    const ImportedMembers done = ImportMembers(m_records.tdbMain, ReadUtf8File(file), file);
    if (!done.refused.isEmpty()) {
        // The first lines refused say why; nothing was stored.
        constexpr int kShown = 10;
        QString text = QStringLiteral("有 %1 行被拒绝，没有导入任何成员。\n").arg(done.refused.size());
        text += done.refused.mid(0, kShown).join(u'\n');
        if (done.refused.size() > kShown)
            text += QStringLiteral("\n……");
        m_dialogs.message(text);
        return;
    }
    // The tree and the list read the file again, the new groups and
    // members with them.
    m_records.tblTree.Refresh();
    ApplyGridFilter();
    QString text = QStringLiteral("导入了 %1 位成员").arg(done.members);
    if (done.events > 0)
        text += QStringLiteral("、%1 件事件").arg(done.events);
    m_dialogs.message(text + QStringLiteral("。"));
}

void TfrmMain::actExportExecute()
{
    if (!m_records.tdbMain.IsOpen())
        return;
    const QString file =
        m_dialogs.saveFileName(QStringLiteral("CSV 文件(*.csv);;JSON 行(*.json)"), QStringLiteral("csv"),
                               QFileInfo(m_records.tdbMain.FileName()).completeBaseName());
    // The export holds what the file holds: an edit is saved or dropped first.
    if (file.isEmpty() || !ConfirmPendingEdit())
        return;
    const bool json = file.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)
                      || file.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive);
    const ExportedMembers out = ExportMembers(m_records.tdbMain, !json);
    QSaveFile saved(file);
    if (!saved.open(QIODevice::WriteOnly) || saved.write(out.text.toUtf8()) < 0 || !saved.commit())
        throw KeloError(QStringLiteral("无法写入文件“%1”").arg(QDir::toNativeSeparators(file)),
                        saved.errorString());
    if (!out.warnings.isEmpty())
        m_dialogs.warning(out.warnings.join(u'\n'));
    statusBar()->showMessage(
        QStringLiteral("已导出 %1 位成员：%2").arg(out.members).arg(QDir::toNativeSeparators(file)),
        kExportNoticeMs);
}
