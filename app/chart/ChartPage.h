#pragma once
// The chart page tsMing of the main window: the chart picture imgDisk, the
// chart state the window keeps (palace block, text block, birth instant, sex,
// name, ShowTutorial), the explanation of a clicked name, and the printing
// and picture-export commands.
//
// The main window embeds the page as its third tab, calls ShowChart with the
// current member's Birthday, Sex and Name whenever a chart is to be shown,
// and forwards actPrint, N31 and actGifExport to Printing. Errors of the
// drawing are thrown as KeloError for the window's error path. Every window
// the page opens (the hint, the explanation, the print and file dialogs)
// goes through the program's Dialogs.

#include "ChartPrint.h"
#include "DBStarFrm.h"
#include "KvrDraw.h"

#include "ChartCast.h"

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <star.h>

class Dialogs;
class HoroscopeBar;
class HourCandidates;
class ReadingBar;
class QAction;
class QPushButton;

// The picture control: a label holding the chart bitmap that reports every
// mouse button pressed on it.
class ChartPicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void pressed(Qt::MouseButton button, QPoint at);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class ChartPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 723, kPictureHeight = 515;
    using PanFunction = std::function<void(double, uint8_t, int32_t, void *, void *, void *, void *)>;

    // dialogs: the program's dialogs; explanation: the explanation window
    // made by the program entry, reused for every click.
    ChartPage(Dialogs &dialogs, TfrmDBStar &explanation, QWidget *parent = nullptr);

    Dialogs &dialogs() const { return m_dialogs; }
    TfrmDBStar &explanationWindow() const { return m_explanation; }
    // The main window's tutorial command, for the hint window's button.
    void setTutorialAction(QAction *action) { m_tutorial = action; }

    // The chart engine's entry (Dll_Pan); replaceable to watch its calls.
    PanFunction Pan = Dll_Pan;

    // --- state the window keeps for the chart
    TKeloDraw KeloDraw;
    char PalaceBlock[STAR_PALACE_BLOCK_SIZE] = {};
    char TextBlock[STAR_TEXT_BLOCKS_SIZE] = {};  // header, pillar and luck blocks
    double Birthday = 0;
    bool Sex = true;
    QString Name;
    bool ShowTutorial = true;  // read from and saved to the settings by the window
    ChartPrint Printing;

    ChartPicture *imgDisk;
    QLabel *lblCastNote;  // how the chart was cast, below the picture
    QLabel *lblBoundary;  // the boundary notice
    QPushButton *btnOtherChart;
    HoroscopeBar *barHoroscope;  // the chart over time: decades, years, months
    HourCandidates *pnlHours;    // the twelve charts of a birth whose hour is unknown
    ReadingBar *barReading;      // a clicked palace's 三方四正, the flights and marks of the board

    char *HeaderBlock() { return TextBlock; }
    char *PillarBlock() { return TextBlock + STAR_HEADER_BLOCK_SIZE; }
    char *LuckBlock() { return TextBlock + STAR_HEADER_BLOCK_SIZE + STAR_PILLAR_BLOCK_SIZE; }

    // The chart bitmap, made on first use and kept.
    QImage &Picture();
    // The bitmap as it is, or a blank (white) board when nothing was drawn.
    QImage PictureOrBlank() const;

    // Computes and draws the chart of one birth: the name into header line 0,
    // one engine call, the drawing at 14 pixels from (1, 1), and the hint
    // window while ShowTutorial holds. The caller checks first that there is
    // a current record. Cast by `cast` (the system's own way by default, the
    // very call and picture of before); below the picture, the line that
    // tells how the chart was cast when that is not the system's own way,
    // and the notice of a birth close to a change of 节, 时辰 or day.
    void ShowChart(double birth, bool male, const QString &name, const CastSettings &cast = {});
    // The chart across the change the notice names, or back to the birth's
    // own (btnOtherChart).
    void ToggleOtherChart();
    // A birth whose hour is unknown: the 时辰 (0 子 .. 11 亥) whose chart is
    // on the board, while the chart shown is of that birth; 子 otherwise.
    int CandidateHourFor(double birth, const QString &name) const;
    // Puts the chart of another 时辰 on the board.
    void ShowCandidate(int hour);
    // Draws the layers at a date over the chart shown (none: the natal
    // chart alone, the board of before).
    void ShowOverlays(double date, const std::vector<OverlayKind> &layers);
    // The board's size on screen, in percent of the 14-pixel board (100: the
    // board pixel for pixel as ever). The board is drawn afresh at every
    // size, its clickable names with it.
    static constexpr int kMinZoom = 50, kMaxZoom = 400;
    int Zoom() const { return m_zoom; }
    void SetZoom(int percent);
    void ZoomIn();
    void ZoomOut();
    // The largest size at which the board fits the page's visible width and
    // height, kept as layers are shown or taken off until the size is set
    // otherwise.
    void ZoomToFit();

    // The chart shown as text to paste into notes or a message (the header,
    // the pillars, every palace with its stars, the layers shown and how it
    // was cast), and the same put on the clipboard ("复制为文字").
    QString ChartAsText() const;
    void CopyAsText();
    // The time layers shown on the board, named for captions (none when the
    // natal chart is shown alone).
    std::vector<std::pair<OverlayKind, QString>> ShownLayerCaptions() const;
    // The line below the picture and the boundary notice, as shown.
    QString CastNote() const;
    QString BoundaryText() const;
    // The picture as exported: the board, with a strip holding the line that
    // tells how the chart was cast when that is not the system's own way,
    // and the time layers shown, named in their colours.
    QImage ExportedPicture() const;
    // A mouse button pressed on the picture at (x, y).
    void imgDiskMouseDown(Qt::MouseButton button, int x, int y);
    // Draws the board again as it is chosen (after a click or a choice of
    // the reading line).
    void RedrawBoard();
    // Shows the explanation window on name.
    void ShowExplanation(const QString &name, const QString &shown = QString());

    // Copies name, NUL-terminated GBK, to the start of the text block (cut
    // at a whole character to fit header line 0).
    void PutNameIntoTextBlock(const QString &name);
    // Shows the bitmap in imgDisk.
    void UpdatePicture();

signals:
    // After each drawing of the screen chart.
    void chartDrawn();

private:
    void ShowHint();
    // The page's shortcuts (ChartPageKeys.cpp).
    void buildKeys();
    void DrawPlan(const CastPlan &plan);
    void ShowCastLines();

    QWidget *m_content;  // the scrolled panel holding the picture and what lies below it
    class QScrollArea *m_scroll;
    class QScrollArea *m_strips;  // the strips over time, beside the board
    class QHBoxLayout *m_readingRow;  // the reading line and the exports, below the board
    class QHBoxLayout *m_sides;       // the board's column and the strips
    int m_zoom = 100;
    bool m_fitting = false;  // 适合窗口 chosen: the board fits the page after each change of layers
    bool m_hasChart = false;
    bool eventFilter(QObject *watched, QEvent *event) override;
    CastSettings m_cast;
    CastPlan m_plan;
    BoundaryNotice m_boundary;
    bool m_showingOther = false;

    Dialogs &m_dialogs;
    TfrmDBStar &m_explanation;
    QAction *m_tutorial = nullptr;
    QImage m_picture;
};
