#include "CaseSearchPanel.h"

#include "CaseStats.h"
#include "ChartSearchDialog.h"
#include "Dialogs.h"
#include "FormMain.h"
#include "GroupTreeView.h"
#include "Icons.h"
#include "ProgramFiles.h"
#include "SavedQueries.h"
#include "SearchProgress.h"
#include "SearchStatsDialog.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace chartsearch;

CaseSearchPanel::CaseSearchPanel(TfrmMain &window, Dialogs &dialogs)
    : QObject(&window), m_window(window), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("caseSearch"));
    actChartSearch = new QAction(QStringLiteral("按命盘查找(&F)…"), &window);
    actChartSearch->setObjectName(QStringLiteral("actChartSearch"));
    actChartSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    actChartSearch->setIcon(MakeIcon(KeloIcon::Search));
    actChartStats = new QAction(QStringLiteral("命盘统计(&T)…"), &window);
    actChartStats->setObjectName(QStringLiteral("actChartStats"));
    window.addAction(actChartSearch);
    window.addAction(actChartStats);
    connect(actChartSearch, &QAction::triggered, this, [this] { m_window.guarded([&] { find(); }); });
    connect(actChartStats, &QAction::triggered, this, [this] { m_window.guarded([&] { stats(); }); });

    // The menu 查找 before 帮助, with the saved queries to run again.
    miSearch = new QMenu(QStringLiteral("查找(&S)"), &window);
    miSearch->setObjectName(QStringLiteral("miSearch"));
    miSearch->addActions({actChartSearch, actChartStats});
    miSearch->addSeparator();
    miSavedQueries = miSearch->addMenu(QStringLiteral("已存的查询(&Q)"));
    miSavedQueries->setObjectName(QStringLiteral("miSavedQueries"));
    connect(miSavedQueries, &QMenu::aboutToShow, this, [this] { fillSavedMenu(); });
    QMenuBar *bar = window.menuBar();
    QAction *help = bar->actions().isEmpty() ? nullptr : bar->actions().last();
    bar->insertMenu(help, miSearch);

    // The tool button after 打印.
    auto *button = new QAction(actChartSearch->icon(), QStringLiteral("命盘查找"), &window);
    button->setObjectName(QStringLiteral("tbChartSearch"));
    button->setToolTip(QStringLiteral("按命盘查找（Ctrl+Shift+F）"));
    connect(button, &QAction::triggered, actChartSearch, &QAction::trigger);
    const QList<QAction *> tools = window.tbMain->actions();
    QAction *after = nullptr;
    for (qsizetype i = 0; i + 1 < tools.size(); ++i)
        if (tools[i]->objectName() == QLatin1String("tbPrint"))
            after = tools[i + 1];
    window.tbMain->insertAction(after, button);

    // The caption above the list while it shows a search's results.
    pnlResult = new QFrame(window.tsList);
    pnlResult->setObjectName(QStringLiteral("pnlSearchResult"));
    pnlResult->setFrameShape(QFrame::StyledPanel);
    pnlResult->setStyleSheet(QStringLiteral("#pnlSearchResult { background: #fff6d8; }"));
    auto *row = new QHBoxLayout(pnlResult);
    row->setContentsMargins(6, 3, 6, 3);
    lblResult = new QLabel(pnlResult);
    lblResult->setObjectName(QStringLiteral("lblSearchResult"));
    lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnUndetermined = new QToolButton(pnlResult);
    btnUndetermined->setObjectName(QStringLiteral("btnListUndetermined"));
    lblHours = new QLabel(pnlResult);
    lblHours->setObjectName(QStringLiteral("lblUndeterminedHours"));
    lblHours->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *statsButton = new QToolButton(pnlResult);
    statsButton->setObjectName(QStringLiteral("btnResultStats"));
    statsButton->setText(QStringLiteral("统计…"));
    auto *clearButton = new QToolButton(pnlResult);
    clearButton->setObjectName(QStringLiteral("btnResultClear"));
    clearButton->setText(QStringLiteral("清除"));
    clearButton->setToolTip(QStringLiteral("回到树中所选组的成员"));
    row->addWidget(lblResult, 1);
    row->addWidget(lblHours);
    row->addWidget(btnUndetermined);
    row->addWidget(statsButton);
    row->addWidget(clearButton);
    if (auto *layout = qobject_cast<QVBoxLayout *>(window.tsList->layout()))
        layout->insertWidget(0, pnlResult);
    pnlResult->hide();
    connect(statsButton, &QToolButton::clicked, this, [this] { m_window.guarded([&] { stats(); }); });
    connect(btnUndetermined, &QToolButton::clicked, this, [this] {
        m_window.guarded([&] {
            if (!m_window.ConfirmPendingEdit())
                return;
            if (m_listingUndetermined)
                showFound();
            else
                showUndetermined();
        });
    });
    connect(&window.records().tblGrid, &UsersCursor::afterScroll, this, [this] { showHours(); });
    connect(clearButton, &QToolButton::clicked, this, [this] {
        m_window.guarded([&] {
            if (m_window.ConfirmPendingEdit())
                m_window.ApplyGridFilter();
        });
    });
}

CaseSearchPanel::~CaseSearchPanel() = default;

bool CaseSearchPanel::showingResults() const { return m_shown; }

QString CaseSearchPanel::resultText() const { return lblResult->text(); }

QStringList CaseSearchPanel::scopeNames() const
{
    QStringList names{QStringLiteral("全部成员（%1 人）").arg(membersOf(AllMembers).size())};
    const UsersCursor &tree = m_window.records().tblTree;
    if (tree.Active() && tree.RecordCount() > 0 && tree.Current().Type == TypeGroup)
        names << QStringLiteral("当前组“%1”（含子组，%2 人）")
                     .arg(tree.Current().Name)
                     .arg(membersOf(TreeGroup).size());
    else
        names << QStringLiteral("当前组（树中未选组，即全部成员）");
    if (!m_results.empty())
        names << QStringLiteral("上次的搜索结果（%1 人）").arg(m_results.size());
    return names;
}

bool CaseSearchPanel::groupChosen() const
{
    const UsersCursor &tree = m_window.records().tblTree;
    return tree.Active() && tree.RecordCount() > 0 && tree.Current().Type == TypeGroup;
}

QString CaseSearchPanel::scopeName(int scope) const
{
    if (scope == TreeGroup && groupChosen())
        return tr("“%1”组").arg(m_window.records().tblTree.Current().Name);
    if (scope == LastResults)
        return tr("上次的搜索结果");
    return tr("全部成员");
}

std::vector<RecordId> CaseSearchPanel::membersOf(int scope) const
{
    const RecordSession &records = m_window.records();
    const bool withPrivate = records.DisplayPrivacy();
    const KeyIndex &keys = records.tdbMain.Keys();
    RecordId top = 0;
    for (const KeyEntry &e : keys.ById())
        if (e.type == TypeRoot)
            top = e.id;
    if (scope == LastResults)
        return m_results;
    const UsersCursor &tree = records.tblTree;
    if (scope == TreeGroup && tree.Active() && tree.RecordCount() > 0 && tree.Current().Type == TypeGroup)
        top = tree.Current().ID;
    return MembersBeneath(keys, top, withPrivate);
}

std::unique_ptr<CaseSearch> CaseSearchPanel::run(SearchRequest request, int scope)
{
    const RecordStore &store = m_window.records().tdbMain;
    request.members = membersOf(scope);
    const EventIndex events(store);
    auto search = std::make_unique<CaseSearch>(store, std::move(request), &events);
    if (!RunSearchWithProgress(*search, &m_window, QStringLiteral("正在按命盘查找…"))) {
        m_window.statusBar()->showMessage(QStringLiteral("查找已取消。"), 5000);
        return nullptr;
    }
    return search;
}

void CaseSearchPanel::find()
{
    if (!m_window.records().tdbMain.IsOpen() || !m_window.ConfirmPendingEdit())
        return;
    QSettings settings = ProgramFiles::Settings();
    const QueryVocabulary vocabulary{EventIndex(m_window.records().tdbMain).kinds()};
    ChartSearchDialog dialog(m_dialogs, saved_queries::Load(settings), scopeNames(), vocabulary, &m_window);
    // The query asked last comes back to be refined, whether it found
    // anyone or not.
    if (!m_lastQuery.isEmpty())
        dialog.setQuery(m_lastQuery);
    // A group chosen in the tree is where the user means to look.
    if (!m_shown && groupChosen())
        dialog.cbScope->setCurrentIndex(TreeGroup);
    const int accepted = m_dialogs.execModal(dialog);
    saved_queries::Store(settings, dialog.saved());
    if (accepted != QDialog::Accepted)
        return;
    const SearchChoice choice = dialog.choice();
    m_lastQuery = choice.query;
    SearchRequest request;
    request.queries.push_back(ParseQuery(choice.query, vocabulary));
    request.conventions = choice.conventions;
    runAndShow(std::move(request), choice.scope, choice.query, choice.savedName);
}

void CaseSearchPanel::findQuery(const QString &query, int scope, const QString &name)
{
    if (!m_window.records().tdbMain.IsOpen() || !m_window.ConfirmPendingEdit())
        return;
    m_lastQuery = query;
    SearchRequest request;
    request.queries.push_back(ParseQuery(query, {EventIndex(m_window.records().tdbMain).kinds()}));
    runAndShow(std::move(request), scope, query, name);
}

void CaseSearchPanel::runAndShow(SearchRequest request, int scope, const QString &query, const QString &name)
{
    LastSearch last{query, name, scopeName(scope), request.queries, request.conventions, 0, {}, {}};
    const std::unique_ptr<CaseSearch> search = run(std::move(request), scope);
    if (!search)
        return;
    const std::vector<RecordId> found = search->found();
    last.searched = qsizetype(search->outcomes().size());
    for (const MemberOutcome &o : search->undetermined())
        last.undetermined.push_back(o.id);
    if (found.empty()) {
        // The list stays as it was: an empty list would pass for an answer
        // about the group it showed. Members the query could not decide
        // may be listed instead.
        QString text = tr("没有找到符合“%1”的成员（查找了 %2 人").arg(query).arg(last.searched);
        if (last.undetermined.empty()) {
            m_dialogs.message(text + tr("）。"));
            return;
        }
        text += tr("；时辰不详、无法判定的 %1 人未列入）。").arg(last.undetermined.size());
        if (!m_dialogs.confirm(tr("按命盘查找"), text + u'\n' + tr("列出无法判定的成员吗？")))
            return;
    }
    if (!found.empty())
        m_results = found;
    last.found = found;
    m_last = std::move(last);
    m_hours.clear();
    if (found.empty()) {
        showUndetermined();
        return;
    }
    showFound();
    m_window.statusBar()->showMessage(
        QStringLiteral("找到 %1").arg(CountAndShare(qsizetype(found.size()), m_last.searched)), 10000);
}

void CaseSearchPanel::showList(const std::vector<RecordId> &ids, const QString &text)
{
    RecordSession &records = m_window.records();
    UsersCursor &grid = records.tblGrid;
    {
        ControlsDisabled suspended{&grid};
        grid.SetFilter(UsersFilter::Members(false, 0, !records.DisplayPrivacy())
                       && UsersFilter::IdIn(std::make_shared<const std::vector<RecordId>>(ids)));
        grid.SetFiltered(true);
        grid.First();
    }
    lblResult->setText(text);
    pnlResult->show();
    m_shown = true;
    // The tree marks no group while the list shows no group's members.
    m_window.DBTreeView1->selectionModel()->clearSelection();
    m_window.requestPage(m_window.PageControl1->indexOf(m_window.tsList));
    showHours();
}

void CaseSearchPanel::showFound()
{
    m_listingUndetermined = false;
    const QString query =
        m_last.name.isEmpty() ? m_last.query : tr("已存的查询“%1”（%2）").arg(m_last.name, m_last.query);
    const qsizetype undetermined = qsizetype(m_last.undetermined.size());
    const QString undeterminedText =
        undetermined > 0 ? tr("；时辰不详、无法判定的 %1 人未列入").arg(undetermined) : QString();
    btnUndetermined->setText(tr("列出无法判定的成员"));
    btnUndetermined->setVisible(undetermined > 0);
    showList(m_last.found,
             tr("搜索结果：%1　　范围：%2　　%3%4")
                 .arg(query, m_last.range, CountAndShare(qsizetype(m_last.found.size()), m_last.searched),
                      undeterminedText));
}

void CaseSearchPanel::showUndetermined()
{
    // The first search left an undecided member's other 时辰 uncast: they
    // are cast now, for those members only.
    if (m_hours.isEmpty()) {
        SearchRequest request;
        request.queries = m_last.queries;
        request.conventions = m_last.conventions;
        request.members = m_last.undetermined;
        request.allHours = true;
        const RecordStore &store = m_window.records().tdbMain;
        const EventIndex events(store);
        CaseSearch search(store, std::move(request), &events);
        if (!RunSearchWithProgress(search, &m_window, tr("正在按命盘查找…"))) {
            m_window.statusBar()->showMessage(tr("查找已取消。"), 5000);
            return;
        }
        for (const MemberOutcome &o : search.outcomes())
            m_hours.insert(o.id, o.hours[0]);
    }
    m_listingUndetermined = true;
    const QString query =
        m_last.name.isEmpty() ? m_last.query : tr("已存的查询“%1”（%2）").arg(m_last.name, m_last.query);
    btnUndetermined->setText(tr("列出找到的成员"));
    btnUndetermined->setVisible(!m_last.found.empty());
    showList(m_last.undetermined, tr("无法判定的成员：%1　　范围：%2　　%3 人时辰不详，查询只在部分时辰成立")
                                      .arg(query, m_last.range)
                                      .arg(m_last.undetermined.size()));
}

void CaseSearchPanel::showHours()
{
    const UsersCursor &grid = m_window.records().tblGrid;
    if (!m_shown || !m_listingUndetermined || !grid.Active() || grid.RecNo() < 0) {
        lblHours->hide();
        return;
    }
    const UsersRecord &member = grid.Current();
    lblHours->setText(
        tr("%1：在 %2 时成立").arg(member.Name, HourNames(m_hours.value(member.ID)).join(u' ')));
    lblHours->show();
}

void CaseSearchPanel::resultsLeft()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_listingUndetermined = false;
    pnlResult->hide();
    QTreeView *tree = m_window.DBTreeView1;
    if (tree->currentIndex().isValid())
        tree->selectionModel()->select(tree->currentIndex(),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CaseSearchPanel::stats()
{
    if (!m_window.records().tdbMain.IsOpen() || !m_window.ConfirmPendingEdit())
        return;
    const QStringList scopes = scopeNames();
    const int scope = m_shown ? int(LastResults) : groupChosen() ? int(TreeGroup) : int(AllMembers);
    const QueryVocabulary vocabulary{EventIndex(m_window.records().tdbMain).kinds()};
    SearchStatsDialog dialog(
        m_dialogs, scopes, scope, QString(), vocabulary,
        [this](SearchRequest request, int chosen) { return run(std::move(request), chosen); }, &m_window);
    m_dialogs.execModal(dialog);
}

void CaseSearchPanel::fillSavedMenu()
{
    miSavedQueries->clear();
    QSettings settings = ProgramFiles::Settings();
    const QList<SavedQuery> saved = saved_queries::Load(settings);
    if (saved.isEmpty()) {
        miSavedQueries->addAction(QStringLiteral("（还没有存过查询）"))->setEnabled(false);
        return;
    }
    for (const SavedQuery &q : saved) {
        QAction *a = miSavedQueries->addAction(QStringLiteral("%1：%2").arg(q.name, q.text));
        connect(a, &QAction::triggered, this,
                [this, q] { m_window.guarded([&] { findQuery(q.text, AllMembers, q.name); }); });
    }
}
