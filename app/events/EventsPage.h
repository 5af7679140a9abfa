#pragma once
// The events page "事件" of the main window: the life events of the grid
// cursor's current member in date order, each with the layers of the chart
// over time it falls in (大限, 小限, 流年, 流月: the layer's 干支, its 命宫's
// branch and the natal palace there, and its four transformations with the
// natal palace each star stands in), and below them the fields of one event
// to add or edit.
//
// The page follows the details page's rules: an event being edited is kept
// until it is saved or dropped by the user's own choice; leaving it (another
// event, another member, another page, closing) asks "保存您增加或修改的事件
// 吗？" (ConfirmLeave); a bad date or kind is told in words and the edit stays
// on screen. A double click on an event (or 在命盘上看) asks the window for the
// chart page with the event's layers shown (chartRequested).
//
// A long list is shown a page of PageEvents events at a time ("上一页",
// the page's number, "下一页"): a file an older program wrote may hold any
// number of a member's events, and only the page shown is read and cast.
// "新增事件" tells a member with MemberEventsMax events that it takes no
// more.

#include "ChartCast.h"
#include "EventLayers.h"
#include "LifeEvents.h"
#include "UsersRecord.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class RecordStore;
class UsersCursor;

class EventsPage : public QWidget {
    Q_OBJECT
public:
    // castOf: how the window casts a member's chart (its conventions, place
    // and school), so that the layers are those of the chart page.
    using CastOf = std::function<CastSettings(const UsersRecord &)>;
    EventsPage(RecordStore &store, UsersCursor &grid, Dialogs &dialogs, CastOf castOf,
               QWidget *parent = nullptr);

    // The events of one page of the list.
    static constexpr int PageEvents = 200;

    // --- the controls, named as the tests find them
    QLabel *lblMember;
    QWidget *pnlPages;  // shown when the list has more than one page
    QPushButton *btnPrevious, *btnNext;
    QSpinBox *sePage;  // the page shown, from 1
    QLabel *lblPages;
    QTreeWidget *twEvents;  // an item an event, its children the layers
    QLineEdit *edtDate;
    QComboBox *cbKind;
    QComboBox *cbSubKind;  // the kind's sub-kinds, or the user's own words
    QPlainTextEdit *memNote;
    QPushButton *btnNew, *btnSave, *btnCancel, *btnDelete, *btnChart;

    // The member shown (0 for none) and the events of the page shown with
    // their layers, in the order of the list.
    RecordId Member() const { return m_member; }
    const std::vector<LifeEvent> &Events() const { return m_events; }
    const std::vector<EventReading> &Readings() const { return m_readings; }
    // The event whose fields are shown: its index in Events(), or -1 (none,
    // or a new one).
    int CurrentEvent() const { return m_current; }
    // How many events the member has, on every page.
    qint64 EventCount() const { return m_total; }

    // Reads the grid's current member and its events again.
    void ShowMember();
    // An event added or edited and not saved.
    bool Editing() const { return m_dirty; }
    // The save question when an edit is pending: Yes saves (false when the
    // save is refused), No drops the edit, Cancel stays; true when the page
    // may be left.
    bool ConfirmLeave();

    // The commands of the buttons.
    void NewEvent();
    bool Save();
    void Cancel();
    void DeleteCurrent();
    void ShowCurrentOnChart();
    // Goes to event index (its fields shown), after the save question.
    bool SelectEvent(int index);
    // Shows page `page` (from 0) of the list, after the save question.
    bool ShowPage(qint64 page);

signals:
    // The chart page with the layers at date down to finest.
    void chartRequested(double date, OverlayKind finest);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload(qint64 selectEventId);
    void fillPages();
    void fillTree();
    void fillFields(const LifeEvent *event);
    void fillSubKinds(const QString &keep);
    void edited();
    void enableCommands();
    LifeEvent fieldsEvent() const;
    int eventIndexOf(const QTreeWidgetItem *item) const;

    RecordStore &m_store;
    UsersCursor &m_grid;
    Dialogs &m_dialogs;
    CastOf m_castOf;
    RecordId m_member = 0;
    QString m_memberName;
    qint64 m_total = 0;  // the member's events, on every page
    qint64 m_first = 0;  // the place of the page's first event
    std::vector<LifeEvent> m_events;
    std::vector<EventReading> m_readings;
    int m_current = -1;
    bool m_adding = false;
    bool m_dirty = false;
    bool m_stale = true;
    int m_filling = 0;  // the program fills the controls: no edit
};
