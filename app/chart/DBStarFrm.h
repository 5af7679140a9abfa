#pragma once
// TfrmDBStar: the explanation window ("解析"). Shows the name clicked as a
// heading and the text of its row of the star table, read-only; Esc, Enter
// or Shift close it, and no text stays selected. The window can be resized
// and its text enlarged (Ctrl + wheel, Ctrl +/−, Ctrl+0 back to 12 pixels).
// Created once and reused for every click on the chart.

#include "StarTable.h"

#include <QDialog>
#include <QLabel>
#include <QTextEdit>

// The read-only text view: closes its window on Esc, Enter or Shift and
// drops any selection at once.
class StarTextView : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int kTextPixels = 12, kMinTextPixels = 9, kMaxTextPixels = 40;

    explicit StarTextView(QWidget *parent = nullptr);

    // The text's character height in pixels, kept within the bounds.
    int TextPixels() const { return font().pixelSize(); }
    void SetTextPixels(int pixels);

signals:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private slots:
    void DBRichEdit1SelectionChange();

private:
    int m_wheelSteps = 0;  // Ctrl + wheel movement not yet a whole notch
};

class TfrmDBStar : public QDialog {
    Q_OBJECT
public:
    // Shown when the table has no row for a name and not even the reserved
    // "*" row, and when the database could not be opened.
    static const QString kNoExplanation;
    static const QString kNoDatabase;

    explicit TfrmDBStar(QWidget *parent = nullptr);

    // The table tblStar; OpenStarTable opens it from fileName when it is not
    // open yet.
    StarTable tblStar;
    bool OpenStarTable(const QString &fileName);

    QLabel *lblName;
    StarTextView *DBRichEdit1;

    // Positions the window on name: its explanation, the "*" entry's text
    // when there is none, or a built-in note. Returns whether name has a row.
    // The heading is shown (the text drawn on the board) when given, else
    // name as the board draws it.
    bool Locate(const QString &name, const QString &shown = QString());
    // The text now shown, and the name above it.
    QString shownText() const { return DBRichEdit1->toPlainText(); }
    QString shownName() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void DBRichEdit1KeyDown();
};
