// The controls of the main window TfrmMain: its actions with their captions
// and shortcuts, the menus, the main tool bar with the search box, and the
// client area (the tree, the pages, the member list and the status bar).
// What the controls do is wired in FormMain.cpp.

#include "FormMain.h"

#include "EventsPage.h"
#include "GroupTreeModel.h"
#include "GroupTreeView.h"
#include "HoroscopeBar.h"
#include "Icons.h"
#include "InfoPageFrm.h"
#include "MemberGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Makes every command of the window as a QAction owned by the window. buildToolBar copies the
// icons set here, so this runs before it.
void TfrmMain::buildActions()
{
    // The object name is how the commands are found later. Adding each action to the window itself
    // keeps its shortcut live even when the action is in no visible menu, as with actJiaocheng,
    // which only the chart page's hint button carries.
    auto make = [this](QAction *&a, const char *name, const QString &text, const QKeySequence &key = {}) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        // An empty key sequence, the default, leaves the action with no shortcut.
        if (!key.isEmpty())
            a->setShortcut(key);
        addAction(a);
    };
    make(FileNewDB, "FileNewDB", QStringLiteral("新建数据库(&N)..."), QKeySequence(Qt::CTRL | Qt::Key_N));
    make(FileOpenDB, "FileOpenDB", QStringLiteral("打开数据库(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    make(actGifExport, "actGifExport", QStringLiteral("导出图片(&E)"), QKeySequence(Qt::CTRL | Qt::Key_E));
    make(N31, "N31", QStringLiteral("打印设置(&U)..."));
    make(actPrint, "actPrint", QStringLiteral("打印(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    make(actExit, "actExit", QStringLiteral("退出(&X)"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    make(actImport, "actImport", QStringLiteral("导入(&I)..."));
    make(actExport, "actExport", QStringLiteral("导出(&X)..."));
    make(actAbout, "actAbout", QStringLiteral("关于 Kelo(&A)..."));
    make(actGroupPrint, "actGroupPrint", QStringLiteral("打印列表中的命盘..."));
    make(actGroupPdf, "actGroupPdf", QStringLiteral("列表中的命盘导出为 PDF..."));
    make(actGroupPng, "actGroupPng", QStringLiteral("列表中的命盘导出为 PNG 图片..."));
    make(actGroupText, "actGroupText", QStringLiteral("列表中的命盘导出为文字..."));
    make(actCut, "actCut", QStringLiteral("剪切(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X));
    make(actCopy, "actCopy", QStringLiteral("复制(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C));
    make(actPaste, "actPaste", QStringLiteral("粘贴(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V));
    make(actSelectAll, "actSelectAll", QStringLiteral("全选(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A));
    make(actViewTree, "actViewTree", QStringLiteral("树形目录(&L)"), QKeySequence(Qt::CTRL | Qt::Key_D));
    make(actViewTools, "actViewTools", QStringLiteral("工具栏(&T)"));
    make(actNewGroup, "actNewGroup", QStringLiteral("新建组(&G)"), QKeySequence(Qt::Key_F6));
    make(actNewMember, "actNewMember", QStringLiteral("新建组员(&C)"), QKeySequence(Qt::Key_F7));
    make(miExpand, "miExpand", QStringLiteral("展开(&E)"));
    make(miCollapse, "miCollapse", QStringLiteral("收拢(&C)"));
    make(miFullExpand, "miFullExpand", QStringLiteral("全部展开(&Z)"));
    make(miFullCollapse, "miFullCollapse", QStringLiteral("全部收拢(&S)"));
    make(actDel, "actDel", QStringLiteral("删除(&D)"));
    make(actRename, "actRename", QStringLiteral("重命名(&R)"), QKeySequence(Qt::Key_F2));
    make(N10, "N10", QStringLiteral("移动(&M)..."));
    make(actEncrypt, "actEncrypt", QStringLiteral("更改密码(&C)"));
    make(miDisplayPrivacy, "miDisplayPrivacy", QStringLiteral("显示保密成员(&D)"));
    make(miJiaocheng, "miJiaocheng", QStringLiteral("Kelo教程"));
    make(actJiaocheng, "actJiaocheng", QStringLiteral("斗数教程"));
    make(W1, "W1", QStringLiteral("访问网站(&W)"));
    make(actSaveAndPan, "actSaveAndPan", QStringLiteral("保存并排盘(&S)"),
         QKeySequence(Qt::CTRL | Qt::Key_S));
    make(miSaveAndAdd, "miSaveAndAdd", QStringLiteral("保存并增加(&A)"));
    make(miSave, "miSave", QStringLiteral("保存(&V)"));
    make(miCancel, "miCancel", QStringLiteral("取消(&C)"));

    // The two view switches start on and the privacy switch starts off; only these three are
    // checkable.
    actViewTree->setCheckable(true);
    actViewTools->setCheckable(true);
    miDisplayPrivacy->setCheckable(true);
    actViewTree->setChecked(true);
    actViewTools->setChecked(true);

    // Only these six carry icons; a tool button made from any other command would get an empty
    // one.
    actNewMember->setIcon(MakeIcon(KeloIcon::NewMember));
    actDel->setIcon(MakeIcon(KeloIcon::Delete));
    actGifExport->setIcon(MakeIcon(KeloIcon::Picture));
    actPrint->setIcon(MakeIcon(KeloIcon::Print));
    W1->setIcon(MakeIcon(KeloIcon::Web));
    actSaveAndPan->setIcon(MakeIcon(KeloIcon::Save));
}

// Fills the menu bar and makes the two pop-up menus. pmSave must exist before buildToolBar hands
// it to tbSave.
void TfrmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // Each top menu gets an object name beside its caption, as the actions do.
    auto menu = [bar](const char *name, const QString &title) {
        QMenu *m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu *file = menu("miFile", QStringLiteral("文件(&F)"));
    file->addActions({FileNewDB, FileOpenDB});
    file->addSeparator();
    file->addActions({actImport, actExport});
    file->addSeparator();
    file->addAction(actGifExport);
    file->addSeparator();
    file->addActions({N31, actPrint});
    // The charts of every member the list shows (a group, a search result).
    QMenu *group = file->addMenu(QStringLiteral("列表中的命盘(&G)"));
    group->setObjectName(QStringLiteral("miGroupCharts"));
    group->addActions({actGroupPrint, actGroupPdf, actGroupPng, actGroupText});
    file->addSeparator();
    // Left empty here; the recent-files list is put into it elsewhere (fillRecentMenu).
    miRecent = file->addMenu(QStringLiteral("最近打开的文件(&R)"));
    miRecent->setObjectName(QStringLiteral("miRecent"));
    file->addSeparator();
    file->addAction(actExit);
    QMenu *edit = menu("miEdit", QStringLiteral("编辑(&E)"));
    edit->addActions({actCut, actCopy, actPaste});
    QMenu *view = menu("miView", QStringLiteral("查看(&V)"));
    view->addActions({actViewTree, actViewTools});
    QMenu *node = menu("miNode", QStringLiteral("节点(&D)"));
    node->addActions({actNewGroup, actNewMember});
    node->addSeparator();
    node->addActions({miExpand, miCollapse, miFullExpand, miFullCollapse});
    node->addSeparator();
    node->addActions({actDel, actRename, N10});
    QMenu *rights = menu("miRights", QStringLiteral("权限(&Q)"));
    rights->addAction(actEncrypt);
    rights->addSeparator();
    rights->addAction(miDisplayPrivacy);
    QMenu *help = menu("miHelp", QStringLiteral("帮助(&H)"));
    // actJiaocheng is left out of the help menu; it is reached through the chart page's hint.
    help->addActions({miJiaocheng, W1});
    help->addSeparator();
    help->addAction(actAbout);

    // The tree's context menu holds a subset of the 节点 menu's commands: the same QAction objects,
    // so enabling or disabling one shows in both places.
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addActions({actNewGroup, actNewMember});
    pmTree->addSeparator();
    pmTree->addActions({actDel, actRename});

    // The menu behind the tool bar's save button, with the save variants and cancel.
    pmSave = new QMenu(this);
    pmSave->setObjectName(QStringLiteral("pmSave"));
    pmSave->addActions({actSaveAndPan, miSaveAndAdd});
    pmSave->addSeparator();
    pmSave->addActions({miSave, miCancel});
}

// Builds the main tool bar: short-captioned buttons that run the window's commands, the save
// button with its menu, and the search box at the end.
void TfrmMain::buildToolBar()
{
    tbMain = addToolBar(QStringLiteral("工具栏"));
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbMain->setIconSize(QSize(24, 24));
    // Tool buttons carry their own short captions and follow the enabled
    // state of the command they run.
    auto button = [this](QAction *command, const QString &caption, const char *name) {
        auto *a = new QAction(command->icon(), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(command->isEnabled());
        connect(a, &QAction::triggered, command, &QAction::trigger);
        connect(command, &QAction::changed, a, [a, command] { a->setEnabled(command->isEnabled()); });
        tbMain->addAction(a);
    };
    button(actNewMember, QStringLiteral("新增"), "tbNew");
    // tbSave is a plain QToolButton tied to no command, so nothing here enables or disables it.
    tbSave = new QToolButton(this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbSave->setText(QStringLiteral("保存"));
    tbSave->setIcon(MakeIcon(KeloIcon::Save));
    tbSave->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbSave->setMenu(pmSave);
    // With InstantPopup a click opens pmSave at once; the button has no default action of its own,
    // and the user picks a save variant from the menu.
    tbSave->setPopupMode(QToolButton::InstantPopup);
    // Like the bar's other buttons, it takes no focus: Tab goes from the
    // list or the tree straight to the search box.
    tbSave->setFocusPolicy(Qt::NoFocus);
    tbMain->addWidget(tbSave);
    button(actDel, QStringLiteral("删除"), "tbDelete");
    button(actGifExport, QStringLiteral("图片"), "tbPicture");
    button(actPrint, QStringLiteral("打印"), "tbPrint");
    tbMain->addSeparator();
    button(W1, QStringLiteral("网站"), "tbWeb");
    tbMain->addSeparator();

    // The search label and box share one fixed-size panel so the tool bar does not stretch them.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSearch"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 0, 6, 0);
    auto *label = new QLabel(QStringLiteral("查找"), panel);
    label->setObjectName(QStringLiteral("lblSearch"));
    edtSearch = new QLineEdit(panel);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setToolTip(QStringLiteral("可输入拼音缩写"));
    edtSearch->setFixedWidth(140);
    // The label is tied to the box as its buddy.
    label->setBuddy(edtSearch);
    layout->addWidget(label);
    layout->addWidget(edtSearch);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    tbMain->addWidget(panel);
}

// Builds the client area: the splitter with the tree and the page control, the pages with their
// contents, and the status bar. m_treeModel, m_listModel and m_treeWidth are read here, so they
// must be set before this runs.
void TfrmMain::buildClient()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Neither side can be dragged down to nothing; the tree can still be narrowed down to its
    // minimum width of 20.
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(3);

    DBTreeView1 = new GroupTreeView(Splitter1);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setModel(m_treeModel);
    // With a custom context-menu policy the tree shows no menu of its own; it only reports the
    // request.
    DBTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBTreeView1->setMinimumWidth(20);

    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages are made without a parent; addTab gives them the tab widget as parent.
    tsList = new QWidget;
    tsList->setObjectName(QStringLiteral("tsList"));
    tsInfo = new QWidget;
    tsInfo->setObjectName(QStringLiteral("tsInfo"));
    // The chart page: the picture imgDisk, its clicks and the hint after a
    // chart, whose button runs the window's tutorial command.
    tsMing = new ChartPage(m_dialogs, m_explanation);
    tsMing->setTutorialAction(actJiaocheng);
    // The order of addTab fixes the page indexes: list 0, details 1, chart 2, events 3.
    PageControl1->addTab(tsList, QStringLiteral("列表"));
    PageControl1->addTab(tsInfo, QStringLiteral("资料"));
    PageControl1->addTab(tsMing, QStringLiteral("命盘"));
    // The events page: the member's life events with the layers of the chart
    // over time each falls in, cast as the chart page casts the member; an
    // event asked for on the chart shows its layers there.
    tsEvents = new EventsPage(m_records.tdbMain, m_records.tblGrid, m_dialogs, [this](const UsersRecord &r) {
        CastSettings cast = CastSettingsOf(r);
        cast.candidateHour = tsMing->CandidateHourFor(r.Birthday, r.Name);
        return cast;
    });
    PageControl1->addTab(tsEvents, QStringLiteral("事件"));
    // The page switch goes through setPageBySystem, not requestPage, because the program makes the
    // change. ShowChart then draws the current member before the minor overlay is switched on and
    // the date chosen. Choosing the date first would act on a chart that is not yet shown.
    connect(tsEvents, &EventsPage::chartRequested, this, [this](double date, OverlayKind finest) {
        setPageBySystem(tsMing);
        ShowChart();
        tsMing->barHoroscope->chkMinor->setChecked(true);
        tsMing->barHoroscope->ChooseDate(date, finest);
    });
    InfoPage = new TInfoPage(m_records.tblGrid, m_dialogs, tsInfo);
    // The choices become the defaults for members made later, and the user is told that they took
    // effect.
    connect(InfoPage, &TInfoPage::newMemberDefaultsChosen, this, [this](const BirthFacts &facts) {
        SetNewMemberFacts(facts);
        m_dialogs.message(QStringLiteral("新增成员将采用这些真太阳时、子时和闰月设置。"));
    });
    // Zero margins let each page's content fill its tab.
    auto *infoLayout = new QVBoxLayout(tsInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(InfoPage);

    DBGridEh1 = new MemberGrid(m_listModel, tsList);
    auto *listLayout = new QVBoxLayout(tsList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(DBGridEh1);

    // Both widgets are already children of the splitter. These calls keep the tree first and the
    // pages second, the order that setSizes and the stretch factors refer to.
    Splitter1->addWidget(DBTreeView1);
    Splitter1->addWidget(PageControl1);
    // On resize only the pages grow or shrink; the tree keeps its width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // QSplitter shares out the real width in proportion to these numbers. With the default
    // m_treeWidth of 185 the list is {185, 1015}, so on a wider or narrower splitter the tree gets
    // about 185/1200 of it.
    Splitter1->setSizes({m_treeWidth, 1200 - m_treeWidth});
    setCentralWidget(Splitter1);

    auto *status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar1"));
    // Stretch 1 lets the file-name label take the whole free width of the status bar.
    StatusPanel = new QLabel(status);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    status->addWidget(StatusPanel, 1);
}
