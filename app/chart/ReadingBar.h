#pragma once
// The line under the chart board that reads a palace: a click on a palace
// (its name or an empty part of its cell) tints it and its 三方四正 and
// names their main stars and the 四化 met there; a second click or Esc
// clears it. A click on a palace's stem, or "飞化" with a palace chosen,
// draws the four flights of its stem. Beside the line, the choices of what
// the board marks: the red figure from the 命宫 of the layer shown, 自化
// beside the stars, 向心 under them. With none of it chosen the board is
// the board as ever.

#include "KvrDraw.h"

#include <QWidget>

class QCheckBox;
class QLabel;

class ReadingBar : public QWidget {
    Q_OBJECT
public:
    // draw: the chart page's board, whose choices this bar sets.
    explicit ReadingBar(TKeloDraw &draw, QWidget *parent = nullptr);

    QCheckBox *chkFigure;   // the red figure follows the finest layer's 命宫
    QCheckBox *chkFlights;  // the chosen palace's flights
    QCheckBox *chkSelf;     // 自化 marks
    QCheckBox *chkInward;   // 向心 marks
    QLabel *lblThreeWay;    // the line of the chosen palace's 三方四正

    // A new chart: no palace chosen, no flights drawn.
    void NewChart();
    // Before the board of the chart cast for birth, male and options is
    // drawn: its flights, the marks asked for, the red figure's palace.
    void Prepare(double birth, bool male, const StarOptions &options);
    // After it is drawn: the line of the chosen palace.
    void Drawn();
    // A click on the board; true when the board is to be drawn again.
    bool Click(const TKeloDraw::Spot &spot);
    // Esc: nothing chosen any more; true when something was.
    bool Clear();
    // The next palace (by 1) or the one before (by -1) chosen, round the
    // twelve; the first when none is chosen. True when the board is to be
    // drawn again.
    bool StepPalace(int by);

signals:
    // A choice changed what the board shows.
    void redrawWanted();

private:
    TKeloDraw &m_draw;
};
