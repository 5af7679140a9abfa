#include "MemberGrid.h"

#include "MemberListModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

MemberGrid::MemberGrid(MemberListModel *model, QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("DBGridEh1"));
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setHighlightSections(false);
    // The list is read-only and moves by rows: Tab goes on to the next
    // control, as in the rest of the window.
    setTabKeyNavigation(false);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &MemberGrid::fitRowNumbers);
    connect(model, &QAbstractItemModel::modelReset, this, &MemberGrid::fitRowNumbers);
    connect(model, &QAbstractItemModel::layoutChanged, this, &MemberGrid::fitRowNumbers);
    setWordWrap(false);
    for (int i = 0; i < MemberListModel::ColumnCount; ++i)
        setColumnWidth(i, MemberListModel::Columns[i].width);
}

void MemberGrid::fitRowNumbers()
{
    if (!model())
        return;
    // The header's own measure of its widest number, with its margins.
    const int width = model()->rowCount() < 10 ? 12 : std::max(12, verticalHeader()->sizeHint().width());
    if (width == verticalHeader()->width())
        return;
    verticalHeader()->setFixedWidth(width);
    updateGeometries();
    fitColumns();
}

void MemberGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void MemberGrid::fitColumns()
{
    const int available = viewport()->width();
    if (available <= 0 || !model())
        return;
    int total = 0;
    for (const auto &c : MemberListModel::Columns)
        total += c.width;
    int used = 0;
    constexpr int last = MemberListModel::ColumnCount - 1;
    for (int i = 0; i <= last; ++i) {
        const int w = i == last ? std::max(20, available - used)
                                : MemberListModel::Columns[i].width * available / total;
        horizontalHeader()->resizeSection(i, w);
        used += w;
    }
}

void MemberGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit memberOpened();
}

void MemberGrid::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit memberOpened();
        return;
    }
    QTableView::keyPressEvent(event);
}
