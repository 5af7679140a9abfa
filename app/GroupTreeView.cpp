#include "GroupTreeView.h"

#include "GroupTreeModel.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

GroupTreeView::GroupTreeView(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void GroupTreeView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = false;
    m_menuRefused = false;
    const QPoint at = event->position().toPoint();
    const QModelIndex target = indexAt(at);
    if (!target.isValid() || target == currentIndex()) {
        m_pressed = event->button() == Qt::LeftButton;
        QTreeView::mousePressEvent(event);
        return;
    }
    // Another node: the owner is asked first (the save question).
    const RecordId id = GroupTreeModel::idOf(target);
    if (changing && !changing()) {
        // The user kept the selection: the pop-up menu this right click
        // brings next is not shown, and the save question is not asked again.
        m_menuRefused = event->button() == Qt::RightButton;
        return;
    }
    // The question's window took the button's release, so the node is
    // chosen on the press. A save may have rebuilt the tree: the node is
    // found again by its record.
    const auto *groups = qobject_cast<const GroupTreeModel *>(model());
    const QModelIndex node = groups ? groups->indexOfId(id) : target;
    if (!node.isValid())
        return;
    if (indexAt(at) == node)
        QTreeView::mousePressEvent(event);
    else
        setCurrentIndex(node);
    // A click on a node's branch sign opens or closes it, choosing nothing.
    if (currentIndex() == node)
        emit treeClicked();
}

bool GroupTreeView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && m_menuRefused
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse) {
        m_menuRefused = false;
        event->accept();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void GroupTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        emit treeClicked();
    }
}

void GroupTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit treeDoubleClicked();
}

void GroupTreeView::keyPressEvent(QKeyEvent *event)
{
    const bool editing = state() == QAbstractItemView::EditingState;
    switch (event->key()) {
    case Qt::Key_Delete:
        if (!editing) {
            emit deleteKeyPressed();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!editing && currentIndex().isValid()) {
            emit enterPressed();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (changing && !changing())
            return;
        break;
    default:
        // Typing a label's first letters moves the selection too.
        if (!editing && !event->text().isEmpty() && event->text().at(0).isPrint() && changing && !changing())
            return;
        break;
    }
    // A node reached by the keys is chosen as by a click: the list and the
    // details follow it.
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (!editing && currentIndex() != before && currentIndex().isValid())
        emit treeClicked();
}

void GroupTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeView::dragMoveEvent(event);
    if (event->isAccepted())
        event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
}

void GroupTreeView::dropEvent(QDropEvent *event)
{
    const QList<RecordId> dragged = GroupTreeModel::idsFromMime(event->mimeData());
    if (dragged.isEmpty()) {
        event->ignore();
        return;
    }
    const bool copy = event->modifiers() & Qt::ControlModifier;
    const QModelIndex target = indexAt(event->position().toPoint());
    // The records are changed by the owner; the drag itself must not remove
    // anything from the model afterwards.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    emit endDragTreeNode(target, dragged, copy);
}
