#pragma once
// TfrmMain, the main window: menus, the main tool bar with the search box,
// the group tree DBTreeView1 beside PageControl1 (list, details, chart) and
// the status bar with the open file. It holds the window's controls and hands
// the commands to the records (RecordSession: the database with its cursors
// tblTree and tblGrid) and to the chart presentation (the chart page tsMing
// with its printing and picture export, the explanation window TfrmDBStar).
//
// FormMain.cpp holds the window's life (creation, start-up, settings, the
// database file commands, closing) and the wiring of controls to commands;
// FormMainRecords.cpp the record commands; FormMainControls.cpp builds the
// controls.

#include "ChartPage.h"
#include "RecordSession.h"
#include "Settings.h"

#include <QMainWindow>
#include <optional>

class Dialogs;
class EventsPage;
class GroupTreeModel;
class GroupTreeView;
class MemberGrid;
class MemberListModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TInfoPage;
class TfrmDBStar;

class CaseSearchPanel;
class FileChangeWatch;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Where the program keeps its files and what it was started with.
    struct StartUp {
        QStringList arguments;  // command-line arguments after the program
        QString programDir;     // the program's folder ("Sample.kvr", "00.dll")
        QString programPath;    // the program itself (file association)
        bool registerFileType = true;
    };

    // FormCreate: takes the file argument, reads the settings, registers the
    // file type and sets the printer to landscape. Every window the main
    // window opens goes through dialogs; explanation is the explanation
    // window made beside it by the program entry.
    TfrmMain(Dialogs &dialogs, TfrmDBStar &explanation, const StartUp &startUp, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // True when the database could not be opened at start-up: the program
    // has shown "数据库打开失败。" and ends.
    bool startFailed() const { return m_startFailed; }

    RecordSession &records() { return m_records; }
    GroupTreeModel *treeModel() const { return m_treeModel; }
    TfrmDBStar &explanationWindow() const { return m_explanation; }
    QString StartDBFile() const { return m_startDBFile; }
    bool ShowSearch = true;
    // The hint after a chart is the chart page's flag (tsMing->ShowTutorial),
    // read from and saved to the settings here.

    // The star table "00.dll" (ProgramFiles::StarDatabase); false when it
    // cannot be opened.
    bool OpenStarTable();

    // --- records: the window's side of the records' operations
    // Makes a new records file (RecordStore::NewDatabase).
    bool NewDatabase(const QString &fileName);
    // Opens a file with the password prompt (captioned with the file's
    // name); a file another Kelo program writes may be opened read-only. The
    // root is opened one level and the file shown in the status bar. False
    // when it does not open; LastOpenError() says why.
    bool OpenDatabase(const QString &fileName);
    const StoreError &LastOpenError() const { return m_lastOpenError; }
    // Opens a file the user chose (or opened before). A file plainly no
    // records database is told before anything closes; another that does
    // not open is told, and the file that was open (else the one opened at
    // start) is opened again. False when none is open then.
    bool OpenChosenFile(const QString &file);
    // "数据库打开失败。", and on the next line what went wrong when the user
    // was not already told.
    static QString OpenFailedText(const StoreError &error);
    // How many files 最近打开的文件 keeps.
    static constexpr int kRecentFiles = 8;
    // How long the status bar names an exported picture's file.
    static constexpr int kExportNoticeMs = 15000;
    void CloseDatabase() { m_records.CloseDatabase(); }
    // Saves the member being edited (RecordSession::SaveRecord).
    void SaveRecord() { m_records.SaveRecord(); }
    // The member filter for the tree's record; a group or the root brings the
    // list page.
    void ApplyGridFilter();
    void ApplyTreeFilter();
    // The save question while tblGrid is editing; false when the user
    // cancels (or a save the question started is refused).
    bool ConfirmPendingEdit();

    // --- settings, view switches, web site
    void LoadSettings();
    void SaveSettings();
    void ApplyTreeVisible();
    void ApplyToolsVisible();
    void OpenWebPage(const QString &address);
    int treeWidth() const;

    // --- commands
    void FileNewDBAccept();
    void FileOpenDBAccept();
    void actNewGroupExecute();
    void actNewMemberExecute();
    void actDelExecute();
    void actRenameExecute();
    void N10Click();
    void miExpandClick();
    void miCollapseClick();
    void miFullExpandClick();
    void miFullCollapseClick();
    void miDisplayPrivacyClick();
    void miSaveClick();
    void miSaveAndAddClick();
    void miCancelClick();
    void actSaveAndPanExecute();
    void aclMainUpdate();
    void DBTreeView1Click();
    void DBTreeView1DblClick();
    bool DBTreeView1Changing();
    void DBTreeView1DeleteKey();
    void DBTreeView1EndDragTreeNode(RecordId targetId, RecordId draggedId, bool copy);
    bool PageControl1Changing();
    void PageControl1Change();
    // A page change asked for by the user (tab click): through the checks.
    bool requestPage(int index);
    // The chart of the current member on the chart page.
    void ShowChart();
    // The current member of tblGrid as the chart is made for it; nothing
    // when the list holds no record.
    std::optional<ChartSubject> CurrentSubject() const;
    static CastSettings CastSettingsOf(const UsersRecord &record);
    // The casting choices new members start with (kept in the settings); the
    // place is never part of them.
    void SetNewMemberFacts(const BirthFacts &facts);
    const BirthFacts &NewMemberFacts() const { return m_newMemberFacts; }
    // Printing and picture export, handed to the chart page.
    void actPrintExecute();
    void N31Click();
    void actGifExportExecute();
    // Fills the birth controls of the details page.
    void ShowBirthday(double instant);
    // The search box: the member list goes to the first match of the text,
    // after the save question when a member is being edited; a click shows
    // the search hint while ShowSearch is on.
    void edtSearchChange(const QString &text);
    void edtSearchClick();
    // The charts of every member the list shows (a group, a search result):
    // printed, into one PDF, as PNG files named by member, or as text into
    // one file, with a progress window and its cancel.
    enum class GroupChartsOut { Printer, Pdf, Png, Text };
    void ExportListedCharts(GroupChartsOut out);
    // What the list shows, to name its file: "搜索结果", the group's name,
    // or "全部成员" at the root.
    QString ListName() const;
    // "更改密码(&C)": the protection of the open database.
    void actEncryptExecute();
    // Another program changed the open file (FileChangeWatch): says so and
    // offers to open it again.
    void fileChangedOnDisk();
    // 最近打开的文件: the files opened last, newest first (kept in the
    // settings); one chosen is opened after the save question, one gone is
    // told and leaves the list.
    QStringList RecentFiles() const { return m_recentFiles; }
    void OpenRecentFile(const QString &file);
    // 导入…: the members (and events) of a CSV or JSON-lines file, as
    // kelo-cli import reads them, all or none; 导出…: every member with its
    // events into such a file, as kelo-cli export writes it.
    void actImportExecute();
    void actExportExecute();
    // 关于: the program's name, version and what it is.
    void actAboutExecute();
    static QString AboutText();

    // Runs a command on the error path (ErrorPath.h).
    template <typename Work>
    bool guarded(Work &&work);

    // --- controls, named as the tests find them
    QToolBar *tbMain = nullptr;
    QLineEdit *edtSearch = nullptr;
    QSplitter *Splitter1 = nullptr;
    GroupTreeView *DBTreeView1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsList = nullptr;
    QWidget *tsInfo = nullptr;
    TInfoPage *InfoPage = nullptr;   // the details page's controls, inside tsInfo
    ChartPage *tsMing = nullptr;     // the chart page with the picture imgDisk
    EventsPage *tsEvents = nullptr;  // the member's life events with the layers each falls in
    // 按命盘查找, 命盘统计 and a search's results in the list.
    CaseSearchPanel *caseSearch = nullptr;
    MemberGrid *DBGridEh1 = nullptr;
    QLabel *StatusPanel = nullptr;
    QMenu *pmTree = nullptr;
    QMenu *miRecent = nullptr;
    QMenu *pmSave = nullptr;
    QToolButton *tbSave = nullptr;

    QAction *FileNewDB, *FileOpenDB, *actGifExport, *N31, *actPrint, *actExit, *actAbout;
    QAction *actImport, *actExport;
    QAction *actCut, *actCopy, *actPaste, *actSelectAll;
    QAction *actViewTree, *actViewTools;
    QAction *actNewGroup, *actNewMember, *miExpand, *miCollapse, *miFullExpand, *miFullCollapse;
    QAction *actDel, *actRename, *N10;
    QAction *actEncrypt, *miDisplayPrivacy;
    QAction *miJiaocheng, *actJiaocheng, *W1;
    QAction *actSaveAndPan, *miSaveAndAdd, *miSave, *miCancel;
    QAction *actGroupPrint, *actGroupPdf, *actGroupPng, *actGroupText;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void applySetting(const SettingKey &key, const SettingsValues &values);

    // Building the controls (FormMainControls.cpp).
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildClient();
    // Wiring the controls to the commands and the views to the cursors.
    void connectCommands();
    void connectTree();
    void connectList();
    void connectPages();

    // The tree's selection and tblTree follow each other.
    void selectTreeCursor();
    void treeCursorFromView();
    // The tree on a member follows the member the list moves to.
    void treeFollowsList();
    void rememberExpandedNodes();
    void restoreExpandedNodes();
    void setPageBySystem(QWidget *page);
    // The open file in the status bar, marked when it is read-only.
    void ShowFileName();
    void editCommand(const char *method);
    void rememberRecentFile(const QString &file);
    void fillRecentMenu();
    int currentTreeType() const;

    Dialogs &m_dialogs;
    TfrmDBStar &m_explanation;
    StartUp m_startUp;
    RecordSession m_records;
    GroupTreeModel *m_treeModel = nullptr;
    MemberListModel *m_listModel = nullptr;
    FileChangeWatch *m_fileWatch = nullptr;
    QString m_startDBFile;
    StoreError m_lastOpenError;
    int m_treeWidth = 185;
    BirthFacts m_newMemberFacts;  // what a new member starts with
    bool m_shown = false;
    bool m_startFailed = false;
    int m_syncing = 0;    // the tree and the cursor follow each other
    int m_pageGuard = 0;  // a page change made by the program itself
    int m_lastPage = 0;
    QList<RecordId> m_expandedBeforeReset;
    QStringList m_recentFiles;
};

#include "ErrorPath.h"

template <typename Work>
bool TfrmMain::guarded(Work &&work)
{
    return RunGuarded(m_dialogs, std::forward<Work>(work));
}
