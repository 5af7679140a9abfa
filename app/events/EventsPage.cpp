#include "EventsPage.h"

#include "Dialogs.h"
#include "ErrorPath.h"
#include "RecordStore.h"
#include "UsersCursor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

enum Column { LayerColumn, StemBranchColumn, LifeColumn, FirstTransformColumn };
const QString TransformNames[4] = {QStringLiteral("禄"), QStringLiteral("权"), QStringLiteral("科"),
                                   QStringLiteral("忌")};

// The event's line: its date, what happened, and the note's first line.
QString EventText(const LifeEvent &e)
{
    QString text = e.date.text() + QStringLiteral("　") + e.title();
    if (!e.subKind.isEmpty())
        text += QStringLiteral("（%1）").arg(e.kind);
    const QString note = e.note.section(u'\n', 0, 0).trimmed();
    if (!note.isEmpty())
        text += QStringLiteral("　") + note + (e.note.contains(u'\n') ? QStringLiteral("…") : QString());
    return text;
}

}  // namespace

EventsPage::EventsPage(RecordStore &store, UsersCursor &grid, Dialogs &dialogs, CastOf castOf,
                       QWidget *parent)
    : QWidget(parent), m_store(store), m_grid(grid), m_dialogs(dialogs), m_castOf(std::move(castOf))
{
    setObjectName(QStringLiteral("tsEvents"));
    auto *rows = new QVBoxLayout(this);
    lblMember = new QLabel(this);
    lblMember->setObjectName(QStringLiteral("lblMember"));
    rows->addWidget(lblMember);

    // The pages of a long list.
    pnlPages = new QWidget(this);
    pnlPages->setObjectName(QStringLiteral("pnlPages"));
    auto *pages = new QHBoxLayout(pnlPages);
    pages->setContentsMargins(0, 0, 0, 0);
    btnPrevious = new QPushButton(QStringLiteral("上一页"), pnlPages);
    btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
    sePage = new QSpinBox(pnlPages);
    sePage->setObjectName(QStringLiteral("sePage"));
    sePage->setPrefix(QStringLiteral("第 "));
    sePage->setSuffix(QStringLiteral(" 页"));
    sePage->setKeyboardTracking(false);  // a page typed is read once it is whole
    lblPages = new QLabel(pnlPages);
    lblPages->setObjectName(QStringLiteral("lblPages"));
    btnNext = new QPushButton(QStringLiteral("下一页"), pnlPages);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    pages->addWidget(btnPrevious);
    pages->addWidget(sePage);
    pages->addWidget(lblPages);
    pages->addWidget(btnNext);
    pages->addStretch();
    pnlPages->hide();
    rows->addWidget(pnlPages);
    connect(btnPrevious, &QPushButton::clicked, this, [this] { ShowPage(m_first / PageEvents - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ShowPage(m_first / PageEvents + 1); });
    connect(sePage, &QSpinBox::valueChanged, this, [this](int page) {
        if (!m_filling && !ShowPage(page - 1))
            fillPages();  // stayed with the edit, on its page
    });

    twEvents = new QTreeWidget(this);
    twEvents->setObjectName(QStringLiteral("twEvents"));
    QStringList headers{QStringLiteral("事件 / 层"), QStringLiteral("干支"),
                        QStringLiteral("命宫（本命宫位）")};
    for (const QString &t : TransformNames)
        headers << QStringLiteral("化") + t;
    twEvents->setHeaderLabels(headers);
    twEvents->setRootIsDecorated(false);
    twEvents->setItemsExpandable(false);
    twEvents->setUniformRowHeights(true);
    twEvents->header()->setStretchLastSection(false);
    twEvents->setToolTip(QStringLiteral("双击一个事件，在命盘上看它的大限、流年、流月"));
    rows->addWidget(twEvents, 1);

    auto *box = new QGroupBox(QStringLiteral("事件"), this);
    auto *form = new QFormLayout;
    edtDate = new QLineEdit(box);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setPlaceholderText(QStringLiteral("2015、2015-06 或 2015-06-12"));
    edtDate->setToolTip(QStringLiteral("知道到哪一年、哪一月或哪一天，就写到哪里"));
    edtDate->setMaximumWidth(
        edtDate->fontMetrics().horizontalAdvance(QStringLiteral("2015、2015-06 或 2015-06-12")) + 24);
    cbKind = new QComboBox(box);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    for (const EventKind &k : EventKinds())
        cbKind->addItem(k.name);
    cbSubKind = new QComboBox(box);
    cbSubKind->setObjectName(QStringLiteral("cbSubKind"));
    cbSubKind->setEditable(true);
    cbSubKind->setInsertPolicy(QComboBox::NoInsert);
    cbSubKind->setToolTip(
        QStringLiteral("从列表中选，或自己填写（最多 %1 个字）").arg(LifeEvent::SubKindMax));
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(cbKind);
    kindRow->addWidget(new QLabel(QStringLiteral("细类"), box));
    kindRow->addWidget(cbSubKind, 1);
    memNote = new QPlainTextEdit(box);
    memNote->setObjectName(QStringLiteral("memNote"));
    // Tab goes on to the next control, as in the details page's notes.
    memNote->setTabChangesFocus(true);
    memNote->setFixedHeight(memNote->fontMetrics().lineSpacing() * 3 + 12);
    form->addRow(QStringLiteral("日期"), edtDate);
    form->addRow(QStringLiteral("类别"), kindRow);
    form->addRow(QStringLiteral("备注"), memNote);
    auto *buttons = new QHBoxLayout;
    const struct {
        QPushButton **button;
        const char *name;
        QString text;
        void (EventsPage::*run)();
    } commands[] = {
        {&btnNew, "btnNew", QStringLiteral("新增事件"), &EventsPage::NewEvent},
        {&btnSave, "btnSave", QStringLiteral("保存"), nullptr},
        {&btnCancel, "btnCancel", QStringLiteral("取消"), &EventsPage::Cancel},
        {&btnDelete, "btnDelete", QStringLiteral("删除事件"), &EventsPage::DeleteCurrent},
        {&btnChart, "btnChart", QStringLiteral("在命盘上看"), &EventsPage::ShowCurrentOnChart},
    };
    for (const auto &c : commands) {
        auto *b = new QPushButton(c.text, box);
        b->setObjectName(QLatin1String(c.name));
        const auto run = c.run;
        connect(b, &QPushButton::clicked, this, [this, run] { run ? (this->*run)() : void(Save()); });
        buttons->addWidget(b);
        *c.button = b;
    }
    buttons->addStretch();
    auto *boxRows = new QVBoxLayout(box);
    boxRows->addLayout(form);
    boxRows->addLayout(buttons);
    rows->addWidget(box);

    connect(edtDate, &QLineEdit::textEdited, this, &EventsPage::edited);
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] {
        fillSubKinds(cbSubKind->currentText());
        edited();
    });
    connect(cbSubKind, &QComboBox::currentTextChanged, this, &EventsPage::edited);
    connect(memNote, &QPlainTextEdit::textChanged, this, &EventsPage::edited);
    connect(twEvents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        const int index = eventIndexOf(item);
        if (m_filling || index < 0 || index == m_current)
            return;
        if (!SelectEvent(index)) {
            // Stayed with the edit: the list shows it again.
            const QSignalBlocker quiet(twEvents);
            twEvents->setCurrentItem(m_current >= 0 ? twEvents->topLevelItem(m_current) : nullptr);
        }
    });
    connect(twEvents, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (eventIndexOf(item) == m_current)
            ShowCurrentOnChart();
    });

    // The member shown follows the grid; the readings follow its stored
    // record and its events.
    auto stale = [this] {
        m_stale = true;
        if (isVisible())
            ShowMember();
    };
    connect(&m_grid, &UsersCursor::afterScroll, this, stale);
    connect(&m_grid, &UsersCursor::listReset, this, stale);
    connect(&m_grid, &UsersCursor::stateChanged, this, stale);
    connect(&m_store, &RecordStore::tableChanged, this, stale);
    connect(&m_store, &RecordStore::eventsChanged, this,
            [this, stale](RecordId member, const QObject *origin) {
                if (member == m_member && origin != this)
                    stale();
            });
    enableCommands();
}

void EventsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        ShowMember();
}

int EventsPage::eventIndexOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return -1;
    while (item->parent())
        item = item->parent();
    return twEvents->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
}

void EventsPage::ShowMember()
{
    m_stale = false;
    const bool member = m_store.IsOpen() && m_grid.Active() && m_grid.RecordCount() > 0
                        && m_grid.Current().Type == TypeMember && m_grid.CurrentID() > 0;
    const RecordId id = member ? m_grid.CurrentID() : 0;
    // An edit of another member's event is never dropped unasked.
    if (m_dirty && id != m_member) {
        if (m_dialogs.question(QStringLiteral("确定"), QStringLiteral("保存您增加或修改的事件吗？"), false)
                == Dialogs::Answer::Yes
            && !Save())
            return;
        m_dirty = false;
    }
    if (m_dirty)
        return;  // the same member: its edit stays on screen
    if (id != m_member)
        m_first = 0;  // another member's list starts at its first page
    m_member = id;
    reload(m_current >= 0 && m_current < int(m_events.size()) ? m_events[m_current].eventId : 0);
}

void EventsPage::reload(qint64 selectEventId)
{
    m_events.clear();
    m_readings.clear();
    m_total = 0;
    if (m_member > 0) {
        // Only the page shown is read and cast: the page of the event to
        // select, or the one shown before (the last, when the list has
        // become shorter).
        m_total = m_store.EventCountOf(m_member);
        const qint64 place = selectEventId > 0 ? m_store.EventPlaceOf(m_member, selectEventId) : -1;
        if (place >= 0)
            m_first = place;
        m_first = std::clamp<qint64>(m_first, 0, std::max<qint64>(m_total - 1, 0)) / PageEvents * PageEvents;
        m_events = m_store.EventsOf(m_member, m_first, PageEvents);
        const UsersRecord r = m_store.ReadRecord(m_member);
        m_memberName = r.Name;
        const MemberLayers chart(PlanCast(r.Birthday, m_castOf(r)), r.Sex);
        m_readings.reserve(m_events.size());
        for (const LifeEvent &e : m_events)
            m_readings.push_back(chart.Read(e.date));
        // One page tells the events it shows; several, the events stored.
        const qint64 told = m_total > PageEvents ? m_total : qint64(m_events.size());
        lblMember->setText(told == 0 ? QStringLiteral("%1 还没有事件：点“新增事件”记下一件。").arg(r.Name)
                                     : QStringLiteral("%1 的事件（%2 件）").arg(r.Name).arg(told));
    } else {
        m_first = 0;
        m_memberName.clear();
        lblMember->setText(m_grid.Active() && m_grid.state() == UsersCursor::State::Insert
                               ? QStringLiteral("请先保存新成员的资料，再记事件。")
                               : QStringLiteral("请在左边选择一位成员。"));
    }
    m_current = -1;
    for (int i = 0; i < int(m_events.size()); ++i)
        if (m_events[i].eventId == selectEventId)
            m_current = i;
    m_adding = false;
    fillPages();
    fillTree();
    fillFields(m_current >= 0 ? &m_events[m_current] : nullptr);
}

void EventsPage::fillPages()
{
    const qint64 pages = (m_total + PageEvents - 1) / PageEvents;
    const qint64 page = m_first / PageEvents;
    ++m_filling;
    sePage->setRange(1, int(std::clamp<qint64>(pages, 1, std::numeric_limits<int>::max())));
    sePage->setValue(int(page + 1));
    --m_filling;
    lblPages->setText(QStringLiteral("共 %1 页，这一页是第 %2–%3 件")
                          .arg(pages)
                          .arg(m_first + 1)
                          .arg(std::min(m_first + PageEvents, m_total)));
    btnPrevious->setEnabled(page > 0);
    btnNext->setEnabled(page + 1 < pages);
    pnlPages->setVisible(pages > 1);
}

bool EventsPage::ShowPage(qint64 page)
{
    if (m_member <= 0 || page < 0 || page * PageEvents >= m_total)
        return false;
    if (page == m_first / PageEvents)
        return true;
    if (!ConfirmLeave())
        return false;
    m_first = page * PageEvents;
    reload(0);
    return true;
}

void EventsPage::fillTree()
{
    ++m_filling;
    twEvents->setUpdatesEnabled(false);
    twEvents->clear();
    QList<QTreeWidgetItem *> items;
    for (size_t i = 0; i < m_events.size(); ++i) {
        auto *item = new QTreeWidgetItem;
        item->setText(LayerColumn, EventText(m_events[i]));
        item->setToolTip(LayerColumn, m_events[i].note);
        QFont bold = twEvents->font();
        bold.setBold(true);
        item->setFont(LayerColumn, bold);
        const EventReading &reading = m_readings[i];
        if (!reading.problem.isEmpty()) {
            auto *none = new QTreeWidgetItem(item);
            none->setText(LayerColumn, QStringLiteral("　") + reading.problem);
        }
        for (const LayerReading &l : reading.layers) {
            auto *row = new QTreeWidgetItem(item);
            row->setText(LayerColumn, QStringLiteral("　") + l.name);
            row->setForeground(LayerColumn, TKeloDraw::OverlayColor(l.kind));
            row->setText(StemBranchColumn, l.stemBranch);
            row->setText(LifeColumn, QStringLiteral("%1（%2）").arg(l.lifeBranch, l.lifePalace));
            for (int t = 0; t < 4; ++t) {
                if (l.stars[t].isEmpty())
                    continue;
                row->setText(FirstTransformColumn + t,
                             QStringLiteral("%1→%2").arg(l.stars[t], l.starPalaces[t]));
                row->setForeground(FirstTransformColumn + t, TKeloDraw::FlightColor(t));
            }
        }
        items << item;
    }
    twEvents->addTopLevelItems(items);
    // An event's line, and the line telling why it has no layers, run
    // across the columns.
    for (size_t i = 0; i < size_t(items.size()); ++i) {
        items[qsizetype(i)]->setFirstColumnSpanned(true);
        if (!m_readings[i].problem.isEmpty())
            items[qsizetype(i)]->child(0)->setFirstColumnSpanned(true);
    }
    twEvents->expandAll();
    // The columns as wide as what they hold, measured once a filling.
    for (int c = StemBranchColumn; c < twEvents->columnCount(); ++c) {
        twEvents->resizeColumnToContents(c);
        twEvents->setColumnWidth(c,
                                 std::max(twEvents->columnWidth(c), twEvents->header()->sectionSizeHint(c)));
    }
    // The layers' names under their event, indented as children are.
    twEvents->setColumnWidth(
        LayerColumn,
        twEvents->indentation() + twEvents->fontMetrics().horizontalAdvance(QStringLiteral("　流月　")) + 16);
    twEvents->setCurrentItem(m_current >= 0 ? twEvents->topLevelItem(m_current) : nullptr);
    twEvents->setUpdatesEnabled(true);
    --m_filling;
}

void EventsPage::fillSubKinds(const QString &keep)
{
    const QSignalBlocker quiet(cbSubKind);
    cbSubKind->clear();
    cbSubKind->addItem(QString());
    for (const EventKind &k : EventKinds())
        if (k.name == cbKind->currentText())
            cbSubKind->addItems(k.subKinds);
    // A sub-kind of another kind goes; the user's own words stay.
    const QString other = KindOfSubKind(keep);
    cbSubKind->setCurrentText(other.isEmpty() || other == cbKind->currentText() ? keep : QString());
}

void EventsPage::fillFields(const LifeEvent *e)
{
    ++m_filling;
    edtDate->setText(e ? e->date.text() : QString());
    cbKind->setCurrentIndex(e ? std::max(0, cbKind->findText(e->kind)) : 0);
    fillSubKinds(e ? e->subKind : QString());
    memNote->setPlainText(e ? e->note : QString());
    --m_filling;
    m_dirty = false;
    enableCommands();
}

void EventsPage::edited()
{
    if (m_filling)
        return;
    if (m_current < 0 && !m_adding)
        m_adding = true;  // typed with no event chosen: a new one
    m_dirty = true;
    enableCommands();
}

void EventsPage::enableCommands()
{
    const bool writable = m_member > 0 && m_store.IsOpen() && !m_store.IsReadOnly();
    for (QWidget *w : std::initializer_list<QWidget *>{edtDate, cbKind, cbSubKind, memNote})
        w->setEnabled(writable);
    btnNew->setEnabled(writable);
    btnSave->setEnabled(writable && m_dirty);
    btnCancel->setEnabled(m_dirty || m_adding);
    btnDelete->setEnabled(writable && m_current >= 0 && !m_adding);
    btnChart->setEnabled(m_current >= 0 && !m_adding);
}

LifeEvent EventsPage::fieldsEvent() const
{
    LifeEvent e;
    if (m_current >= 0 && !m_adding)
        e = m_events[m_current];
    e.member = m_member;
    e.date = EventDate::Parse(edtDate->text());
    e.kind = cbKind->currentText();
    e.subKind = cbSubKind->currentText().trimmed();
    if (e.subKind == e.kind)
        e.subKind.clear();
    e.note = memNote->toPlainText();
    CheckLifeEvent(e);
    return e;
}

bool EventsPage::Save()
{
    if (m_member <= 0 || (!m_dirty && !m_adding))
        return true;
    qint64 saved = 0;
    const bool stored = RunGuarded(m_dialogs, [&] {
        LifeEvent e = fieldsEvent();
        if (e.eventId > 0)
            m_store.UpdateEvent(e, this);
        else
            m_store.AddEvent(e, this);
        saved = e.eventId;
    });
    if (!stored)
        return false;  // the edit stays on screen
    m_dirty = false;
    reload(int(saved));
    twEvents->setFocus();
    return true;
}

void EventsPage::Cancel()
{
    m_adding = false;
    fillFields(m_current >= 0 ? &m_events[m_current] : nullptr);
}

bool EventsPage::ConfirmLeave()
{
    if (!m_dirty)
        return true;
    switch (m_dialogs.question(QStringLiteral("确定"), QStringLiteral("保存您增加或修改的事件吗？"), true)) {
    case Dialogs::Answer::Yes: return Save();
    case Dialogs::Answer::No: Cancel(); return true;
    case Dialogs::Answer::Cancel: break;
    }
    return false;
}

bool EventsPage::SelectEvent(int index)
{
    if (index < 0 || index >= int(m_events.size()))
        return false;
    if (index == m_current && !m_adding)
        return true;
    const qint64 wanted = m_events[index].eventId;
    if (!ConfirmLeave())
        return false;
    // A save reads the events again: the one chosen is found by its number.
    for (int i = 0; i < int(m_events.size()); ++i)
        if (m_events[i].eventId == wanted)
            m_current = i;
    m_adding = false;
    ++m_filling;
    twEvents->setCurrentItem(twEvents->topLevelItem(m_current));
    --m_filling;
    fillFields(&m_events[m_current]);
    return true;
}

void EventsPage::NewEvent()
{
    if (m_member <= 0 || !ConfirmLeave())
        return;
    if (const qint64 count = m_store.EventCountOf(m_member); count >= MemberEventsMax) {
        m_dialogs.error(ErrorBoxText(TooManyEventsText(m_memberName, count)));
        return;
    }
    m_current = -1;
    ++m_filling;
    twEvents->setCurrentItem(nullptr);
    --m_filling;
    fillFields(nullptr);
    m_adding = true;
    enableCommands();
    edtDate->setFocus();
}

void EventsPage::DeleteCurrent()
{
    if (m_current < 0 || m_adding)
        return;
    const LifeEvent e = m_events[m_current];
    if (!m_dialogs.confirm(QStringLiteral("删除事件"),
                           QStringLiteral("删除事件“%1 %2”吗？").arg(e.date.text(), e.title())))
        return;
    if (RunGuarded(m_dialogs, [&] { m_store.DeleteEvent(m_member, e.eventId, this); })) {
        m_dirty = false;
        reload(0);
    }
}

void EventsPage::ShowCurrentOnChart()
{
    if (m_current < 0 || m_adding || !ConfirmLeave() || m_current < 0)
        return;
    const EventReading &reading = m_readings[m_current];
    if (!reading.problem.isEmpty()) {
        m_dialogs.message(QStringLiteral("这个事件%1，命盘上没有它的大限、流年。").arg(reading.problem));
        return;
    }
    emit chartRequested(reading.date, reading.finest);
}
