// The life of the main window: its creation, the start-up that opens a
// database, the settings, the view switches, the database file commands,
// closing, and the wiring of the controls to the commands and of the views
// to the cursors. The record commands are in FormMainRecords.cpp.

#include "FormMain.h"

#include "CaseSearchPanel.h"
#include "DBStarFrm.h"
#include "Dialogs.h"
#include "FileAssociation.h"
#include "FileChangeWatch.h"
#include "GroupTreeModel.h"
#include "GroupTreeView.h"
#include "Icons.h"
#include "MemberGrid.h"
#include "MemberListModel.h"
#include "ProgramFiles.h"
#include "TransformationSchools.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>

// ---------------------------------------------------------------------------
// Creation (FormCreate), start-up (FormShow) and closing (FormClose)

namespace {

// 1200 × 800; on a smaller screen (a laptop's 1366 × 768) the window keeps
// within the room the desktop leaves it, its frame included. A screen too
// small to mean it (a virtual one of 800 × 600) leaves the size as it is.
QSize PreferredSize()
{
    QSize size(1200, 800);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size() - QSize(16, 40);
        if (room.width() >= 1000 && room.height() >= 560)
            size = size.boundedTo(room);
    }
    return size;
}

}  // namespace

TfrmMain::TfrmMain(Dialogs &dialogs, TfrmDBStar &explanation, const StartUp &startUp, QWidget *parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_explanation(explanation), m_startUp(startUp)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Kelo 5.3"));
    setWindowIcon(MakeIcon(KeloIcon::Program));
    resize(PreferredSize());
    // 宋体 at 12 pixels; the installed Ming serif takes its place.
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(12);
    QApplication::setFont(font);
    setFont(font);

    m_treeModel = new GroupTreeModel(m_records.tblTree, m_dialogs, this);
    m_treeModel->setTypeDecoration(TypeMember, MakeIcon(KeloIcon::Member));
    m_treeModel->setTypeDecoration(TypeGroup, MakeIcon(KeloIcon::Group));
    m_treeModel->setTypeDecoration(TypeRoot, MakeIcon(KeloIcon::Root));
    m_listModel = new MemberListModel(m_records.tblGrid, this);
    m_fileWatch = new FileChangeWatch(m_records.tdbMain, this);
    connect(m_fileWatch, &FileChangeWatch::changedOnDisk, this,
            [this] { guarded([&] { fileChangedOnDisk(); }); });

    buildActions();
    buildMenus();
    buildToolBar();
    buildClient();
    connectCommands();
    connectTree();
    connectList();
    connectPages();
    caseSearch = new CaseSearchPanel(*this, m_dialogs);

    // A double-clicked kvr file arrives as the first argument and wins over
    // the file of the settings.
    const QString argument = m_startUp.arguments.value(0);
    LoadSettings();
    if (!argument.isEmpty())
        m_startDBFile = argument;
    if (m_startUp.registerFileType)
        RegisterFileType(m_startUp.programPath);
    aclMainUpdate();
}

// A window may go with its database still open (a close the user cancelled,
// then the program ended): the file is closed while the views and the
// window's own members still exist to take the cursors' last notices.
TfrmMain::~TfrmMain() { CloseDatabase(); }

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmMain::FormShow()
{
    // An error here is shown, and the rest of the start-up skipped; the
    // window still opens.
    guarded([&] {
        // The file of the argument or the settings, else the sample
        // database, made when it is missing. A file named on the command
        // line that does not open is not passed over in silence: the user is
        // told why before the sample opens. A file of the settings that is
        // gone gives way to the sample.
        const QString sample = ProgramFiles::SamplePath(m_startUp.programDir);
        const bool named = !m_startUp.arguments.value(0).isEmpty();
        if (m_startDBFile.isEmpty() || (!named && !QFileInfo(m_startDBFile).isFile()))
            m_startDBFile = sample;
        if (m_startDBFile == sample && !QFileInfo::exists(sample))
            NewDatabase(sample);
        if (!OpenDatabase(m_startDBFile)) {
            m_dialogs.message(OpenFailedText(m_lastOpenError));
            // A file that does not open (a forgotten password, a damaged
            // file) is not left waiting at every later start: the sample
            // database takes its place, and is remembered at exit.
            bool opened = false;
            if (QFileInfo(m_startDBFile).absoluteFilePath() != QFileInfo(sample).absoluteFilePath()) {
                m_startDBFile = sample;
                if (!QFileInfo::exists(sample))
                    NewDatabase(sample);
                opened = OpenDatabase(sample);
                if (!opened)
                    m_dialogs.message(OpenFailedText(m_lastOpenError));
            }
            if (!opened) {
                m_startFailed = true;
                QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
                return;
            }
        }
        // Without the explanations the records are still usable: the error
        // is shown, and the list and the tree are still filtered, so that
        // private members stay hidden.
        const bool starsOpen = OpenStarTable();
        ApplyGridFilter();
        ApplyTreeFilter();
        if (!starsOpen)
            m_dialogs.error(ErrorBoxText(TfrmDBStar::kNoDatabase));
    });
}

bool TfrmMain::OpenStarTable()
{
    return m_explanation.OpenStarTable(ProgramFiles::StarDatabase(m_startUp.programDir));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // A member being edited is saved or dropped by the user's choice before
    // the window goes; Cancel, or a save the record check refuses (its error
    // shown), keeps the window open with the edit.
    bool leave = false;
    guarded([&] { leave = ConfirmPendingEdit(); });
    if (!leave) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormClose()
{
    // A start that could not open a database changed nothing worth keeping.
    if (!m_startFailed)
        SaveSettings();
    CloseDatabase();
}

// ---------------------------------------------------------------------------
// Settings and view switches

void TfrmMain::applySetting(const SettingKey &key, const SettingsValues &v)
{
    switch (key.id) {
    case Setting::DisplayPrivacy:
        miDisplayPrivacy->setChecked(v.DisplayPrivacy);
        m_records.SetDisplayPrivacy(v.DisplayPrivacy);
        break;
    case Setting::DBFileName: m_startDBFile = v.DBFileName; break;
    case Setting::DisplayTree:
        actViewTree->setChecked(v.DisplayTree);
        ApplyTreeVisible();
        break;
    case Setting::TreeWidth:
        // At least 20 pixels: a tiny stored width would leave the tree out
        // of sight while DisplayTree says it is shown.
        m_treeWidth = std::max(20, v.TreeWidth);
        Splitter1->setSizes({m_treeWidth, std::max(100, width() - m_treeWidth)});
        break;
    case Setting::DisplayTools:
        actViewTools->setChecked(v.DisplayTools);
        ApplyToolsVisible();
        break;
    case Setting::ShowSearch: ShowSearch = v.ShowSearch; break;
    case Setting::ShowTutorial: tsMing->ShowTutorial = v.ShowTutorial; break;
    case Setting::RecentFiles:
        m_recentFiles = v.RecentFiles.split(u'\n', Qt::SkipEmptyParts).mid(0, kRecentFiles);
        fillRecentMenu();
        break;
    case Setting::NewTrueSolarTime:
    case Setting::NewZiHour:
    case Setting::NewLeapMonth:
    case Setting::NewTransformations: {
        // Values out of range (edited by hand) keep the system's rule.
        BirthFacts facts;
        facts.TrueSolarTime = v.NewTrueSolarTime;
        if (v.NewZiHour == int(ZiHourRule::SameDay))
            facts.ZiHour = ZiHourRule::SameDay;
        if (v.NewLeapMonth == int(LeapMonthRule::Split) || v.NewLeapMonth == int(LeapMonthRule::Own))
            facts.LeapMonth = LeapMonthRule(v.NewLeapMonth);
        if (schools::IsChoice(v.NewTransformations) && v.NewTransformations != QLatin1String("system"))
            facts.Transformations = v.NewTransformations;
        SetNewMemberFacts(facts);
        break;
    }
    }
}

void TfrmMain::SetNewMemberFacts(const BirthFacts &facts)
{
    m_newMemberFacts = BirthFacts{};
    m_newMemberFacts.TrueSolarTime = facts.TrueSolarTime;
    m_newMemberFacts.ZiHour = facts.ZiHour;
    m_newMemberFacts.LeapMonth = facts.LeapMonth;
    m_newMemberFacts.Transformations = facts.Transformations;
    m_records.tblGrid.SetFreshFacts(m_newMemberFacts);
}

void TfrmMain::LoadSettings()
{
    const SettingsValues defaults = SettingsValues::Defaults();
    for (const SettingKey &key : SettingKeys())
        applySetting(key, defaults);
    QSettings settings = ProgramFiles::Settings();
    ::LoadSettings(settings,
                   [this](const SettingKey &key, const SettingsValues &v) { applySetting(key, v); });
}

void TfrmMain::SaveSettings()
{
    SettingsValues v;
    v.DisplayPrivacy = miDisplayPrivacy->isChecked();
    v.DisplayTree = actViewTree->isChecked();
    v.DisplayTools = actViewTools->isChecked();
    v.DBFileName = m_records.tdbMain.FileName();
    v.TreeWidth = treeWidth();
    v.ShowSearch = ShowSearch;
    v.ShowTutorial = tsMing->ShowTutorial;
    v.NewTrueSolarTime = m_newMemberFacts.TrueSolarTime;
    v.NewZiHour = int(m_newMemberFacts.ZiHour);
    v.NewLeapMonth = int(m_newMemberFacts.LeapMonth);
    v.NewTransformations = m_newMemberFacts.Transformations;
    v.RecentFiles = m_recentFiles.join(u'\n');
    QSettings settings = ProgramFiles::Settings();
    ::SaveSettings(settings, v);
}

int TfrmMain::treeWidth() const
{
    if (DBTreeView1->isVisible() && Splitter1->isVisible())
        return Splitter1->sizes().value(0, m_treeWidth);
    return m_treeWidth;
}

void TfrmMain::ApplyTreeVisible()
{
    const bool show = actViewTree->isChecked();
    if (!show && DBTreeView1->isVisible())
        m_treeWidth = Splitter1->sizes().value(0, m_treeWidth);
    DBTreeView1->setVisible(show);
    if (show)
        Splitter1->setSizes({m_treeWidth, std::max(100, Splitter1->width() - m_treeWidth)});
}

void TfrmMain::ApplyToolsVisible() { tbMain->setVisible(actViewTools->isChecked()); }

void TfrmMain::OpenWebPage(const QString &address)
{
    if (QDesktopServices::openUrl(QUrl::fromUserInput(address)))
        return;
#ifdef Q_OS_WIN
    QProcess::startDetached(QStringLiteral("explorer.exe"), {address});
#else
    QProcess::startDetached(QStringLiteral("xdg-open"), {address});
#endif
}

// The edit commands work on the focused text control.
void TfrmMain::editCommand(const char *method)
{
    QWidget *w = QApplication::focusWidget();
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        w = combo->lineEdit();
    if (w)
        QMetaObject::invokeMethod(w, method);
}

// ---------------------------------------------------------------------------
// Wiring

void TfrmMain::connectCommands()
{
    auto on = [this](QAction *a, void (TfrmMain::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    on(FileNewDB, &TfrmMain::FileNewDBAccept);
    on(FileOpenDB, &TfrmMain::FileOpenDBAccept);
    on(actViewTree, &TfrmMain::ApplyTreeVisible);
    on(actViewTools, &TfrmMain::ApplyToolsVisible);
    on(actNewGroup, &TfrmMain::actNewGroupExecute);
    on(actNewMember, &TfrmMain::actNewMemberExecute);
    on(miExpand, &TfrmMain::miExpandClick);
    on(miCollapse, &TfrmMain::miCollapseClick);
    on(miFullExpand, &TfrmMain::miFullExpandClick);
    on(miFullCollapse, &TfrmMain::miFullCollapseClick);
    on(actDel, &TfrmMain::actDelExecute);
    on(actRename, &TfrmMain::actRenameExecute);
    on(N10, &TfrmMain::N10Click);
    on(miDisplayPrivacy, &TfrmMain::miDisplayPrivacyClick);
    on(actEncrypt, &TfrmMain::actEncryptExecute);
    on(actSaveAndPan, &TfrmMain::actSaveAndPanExecute);
    on(miSaveAndAdd, &TfrmMain::miSaveAndAddClick);
    on(miSave, &TfrmMain::miSaveClick);
    on(miCancel, &TfrmMain::miCancelClick);
    on(actPrint, &TfrmMain::actPrintExecute);
    on(actAbout, &TfrmMain::actAboutExecute);
    on(actImport, &TfrmMain::actImportExecute);
    on(actExport, &TfrmMain::actExportExecute);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    for (const auto &[action, out] :
         {std::pair{actGroupPrint, GroupChartsOut::Printer}, std::pair{actGroupPdf, GroupChartsOut::Pdf},
          std::pair{actGroupPng, GroupChartsOut::Png}, std::pair{actGroupText, GroupChartsOut::Text}}) {
        const GroupChartsOut kind = out;
        connect(action, &QAction::triggered, this,
                [this, kind] { guarded([&] { ExportListedCharts(kind); }); });
    }
    on(N31, &TfrmMain::N31Click);
    on(actGifExport, &TfrmMain::actGifExportExecute);
    const QString site = QStringLiteral(KELO_WEBSITE);
    for (QAction *a : {miJiaocheng, actJiaocheng, W1})
        connect(a, &QAction::triggered, this, [this, site] { guarded([&] { OpenWebPage(site); }); });
    connect(actCut, &QAction::triggered, this, [this] { editCommand("cut"); });
    connect(actCopy, &QAction::triggered, this, [this] { editCommand("copy"); });
    connect(actPaste, &QAction::triggered, this, [this] { editCommand("paste"); });
    connect(actSelectAll, &QAction::triggered, this, [this] { editCommand("selectAll"); });

    connect(edtSearch, &QLineEdit::textChanged, this,
            [this](const QString &text) { guarded([&] { edtSearchChange(text); }); });
    // Clicks in the search box and on the page tabs (eventFilter).
    edtSearch->installEventFilter(this);
    PageControl1->tabBar()->installEventFilter(this);
    connect(&m_records.tblGrid, &UsersCursor::stateChanged, this, [this] { aclMainUpdate(); });
}

void TfrmMain::connectTree()
{
    DBTreeView1->changing = [this] { return DBTreeView1Changing(); };
    connect(DBTreeView1, &GroupTreeView::treeClicked, this, [this] { guarded([&] { DBTreeView1Click(); }); });
    connect(DBTreeView1, &GroupTreeView::treeDoubleClicked, this,
            [this] { guarded([&] { DBTreeView1DblClick(); }); });
    connect(DBTreeView1, &GroupTreeView::deleteKeyPressed, this,
            [this] { guarded([&] { DBTreeView1DeleteKey(); }); });
    // Enter on a member opens its chart, on a group its list.
    connect(DBTreeView1, &GroupTreeView::enterPressed, this, [this] {
        guarded([&] {
            // The list and the details on the node first, as a click puts them.
            ApplyGridFilter();
            requestPage(PageControl1->indexOf(currentTreeType() == TypeMember ? tsMing : tsList));
        });
    });
    connect(DBTreeView1, &GroupTreeView::endDragTreeNode, this,
            [this](const QModelIndex &target, const QList<RecordId> &dragged, bool copy) {
                guarded([&] {
                    if (target.isValid() && !dragged.isEmpty())
                        DBTreeView1EndDragTreeNode(GroupTreeModel::idOf(target), dragged.first(), copy);
                });
            });
    connect(DBTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click asked the save question on its press and, after a
        // Cancel, brings no menu here; this asks for a menu opened otherwise.
        const QModelIndex at = DBTreeView1->indexAt(pos);
        if (at.isValid() && at != DBTreeView1->currentIndex()) {
            if (!DBTreeView1Changing())
                return;
            DBTreeView1->setCurrentIndex(DBTreeView1->indexAt(pos));
            guarded([&] { DBTreeView1Click(); });
        }
        pmTree->popup(DBTreeView1->viewport()->mapToGlobal(pos));
    });
    // The tree's selection and tblTree follow each other.
    connect(DBTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { guarded([&] { treeCursorFromView(); }); });
    connect(&m_records.tblTree, &UsersCursor::afterScroll, this, [this] { selectTreeCursor(); });
    // The opened nodes and the selection are kept over a rebuild of the tree.
    connect(m_treeModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { rememberExpandedNodes(); });
    connect(m_treeModel, &QAbstractItemModel::modelReset, this, [this] { restoreExpandedNodes(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        if (DBTreeView1->isVisible())
            m_treeWidth = Splitter1->sizes().value(0, m_treeWidth);
    });
}

void TfrmMain::connectList()
{
    UsersCursor &grid = m_records.tblGrid;
    // The list's selection follows tblGrid...
    connect(&grid, &UsersCursor::afterScroll, this, [this, &grid] {
        if (m_syncing)
            return;
        ++m_syncing;
        const int row = grid.RecNo();
        if (row >= 0)
            DBGridEh1->selectRow(row);
        else
            DBGridEh1->clearSelection();
        --m_syncing;
        treeFollowsList();
    });
    connect(m_listModel, &QAbstractItemModel::modelReset, this, [this, &grid] {
        ++m_syncing;
        const int row = grid.Active() ? grid.RecNo() : -1;
        if (row >= 0)
            DBGridEh1->selectRow(row);
        --m_syncing;
    });
    // A double click or Enter on a member opens its chart.
    connect(DBGridEh1, &MemberGrid::memberOpened, this,
            [this] { guarded([&] { requestPage(PageControl1->indexOf(tsMing)); }); });
    // ...and a row picked in the list moves tblGrid.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, &grid](const QModelIndex &current) {
                if (m_syncing || !current.isValid() || !grid.Active() || current.row() == grid.RecNo())
                    return;
                ++m_syncing;
                const bool moved = guarded([&] { grid.MoveToRow(current.row()); });
                --m_syncing;
                if (!moved)
                    DBGridEh1->selectRow(grid.RecNo());
                else
                    treeFollowsList();
            });
}

void TfrmMain::connectPages()
{
    // Ctrl+Tab and Ctrl+Shift+Tab go through the pages from anywhere in the
    // window, the tree included, with the checks of a tab click.
    for (const auto &[keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1}}) {
        auto *shortcut = new QShortcut(keys, this);
        const int by = step;
        connect(shortcut, &QShortcut::activated, this, [this, by] {
            const int count = PageControl1->count();
            requestPage((PageControl1->currentIndex() + by + count) % count);
        });
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        const int before = m_lastPage;
        m_lastPage = index;
        if (m_pageGuard)
            return;
        // A change that did not come through a tab click (the keyboard).
        guarded([&] {
            if (!PageControl1Changing()) {
                ++m_pageGuard;
                PageControl1->setCurrentIndex(before);
                m_lastPage = before;
                --m_pageGuard;
                return;
            }
            PageControl1Change();
        });
    });
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QMainWindow::eventFilter(watched, event);
    if (watched == edtSearch) {
        edtSearchClick();
    } else if (watched == PageControl1->tabBar()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const int index = PageControl1->tabBar()->tabAt(mouse->position().toPoint());
            if (index >= 0 && index != PageControl1->currentIndex()) {
                requestPage(index);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The tree's selection and the cursor tblTree

void TfrmMain::selectTreeCursor()
{
    if (m_syncing || !m_records.tblTree.Active())
        return;
    const QModelIndex i = m_treeModel->indexOfId(m_records.tblTree.CurrentID());
    if (!i.isValid() || i == DBTreeView1->currentIndex())
        return;
    ++m_syncing;
    DBTreeView1->setCurrentIndex(i);
    DBTreeView1->scrollTo(i);
    --m_syncing;
}

void TfrmMain::treeCursorFromView()
{
    if (m_syncing || !m_records.tblTree.Active())
        return;
    const RecordId id = GroupTreeModel::idOf(DBTreeView1->currentIndex());
    if (id == 0 || id == m_records.tblTree.CurrentID())
        return;
    ++m_syncing;
    m_records.tblTree.Locate(UsersField::ID, id);
    --m_syncing;
}

void TfrmMain::treeFollowsList()
{
    // A tree showing a group keeps it; one showing a member shows the member
    // the list moved to (a row clicked, a search), so that the tree, the
    // list and the pages name the same member.
    UsersCursor &tree = m_records.tblTree;
    const UsersCursor &grid = m_records.tblGrid;
    if (m_syncing || !grid.Active() || grid.RecordCount() < 1 || grid.state() == UsersCursor::State::Insert
        || currentTreeType() != TypeMember)
        return;
    const RecordId id = grid.CurrentID();
    if (id == tree.CurrentID() || !m_treeModel->indexOfId(id).isValid())
        return;
    ++m_syncing;
    if (tree.Locate(UsersField::ID, id)) {
        const QModelIndex i = m_treeModel->indexOfId(id);
        DBTreeView1->setCurrentIndex(i);
        DBTreeView1->scrollTo(i);
    }
    --m_syncing;
}

void TfrmMain::rememberExpandedNodes()
{
    m_expandedBeforeReset.clear();
    std::vector<QModelIndex> todo{QModelIndex()};
    while (!todo.empty()) {
        const QModelIndex parent = todo.back();
        todo.pop_back();
        const int rows = m_treeModel->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m_treeModel->index(r, 0, parent);
            if (m_treeModel->hasChildren(i) && DBTreeView1->isExpanded(i)) {
                m_expandedBeforeReset.append(GroupTreeModel::idOf(i));
                todo.push_back(i);
            }
        }
    }
}

void TfrmMain::restoreExpandedNodes()
{
    ++m_syncing;
    for (RecordId id : std::as_const(m_expandedBeforeReset)) {
        const QModelIndex i = m_treeModel->indexOfId(id);
        if (i.isValid())
            DBTreeView1->expand(i);
    }
    --m_syncing;
    selectTreeCursor();
}
