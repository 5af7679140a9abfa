#pragma once
// The member list DBGridEh1: a read-only table over MemberListModel that
// selects whole rows, always shows its vertical scroll bar and keeps its
// columns' widths in proportion to the list's width. Its row-number column
// is as wide as the largest number; Tab leaves the list for the next
// control instead of walking its cells.

#include <QTableView>

class MemberListModel;

class MemberGrid : public QTableView {
    Q_OBJECT
public:
    explicit MemberGrid(MemberListModel *model, QWidget *parent = nullptr);

    // Spreads the list's width over the columns in proportion to their
    // widths; the last column takes what is left, at least 20 pixels.
    void fitColumns();
    // The row-number column: 12 pixels, or wider as the rows grow past 9.
    void fitRowNumbers();

signals:
    // A double click on a row, or Enter: the member's chart is wanted.
    void memberOpened();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
