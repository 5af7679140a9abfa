#pragma once
// The strips beside the chart board that choose the chart over time: the
// twelve decades of the chart (their ages, the present one marked), the ten
// years of the chosen decade, the lunar months of the chosen year and the
// days of the chosen month. Clicking a decade overlays it; a year overlays
// the decade and the year; a month adds the month, a day the day; "本命"
// takes every overlay off. A legend gives each
// layer's colour.

#include "ChartCast.h"
#include "KvrDraw.h"

#include <QWidget>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QToolButton;

class HoroscopeBar : public QWidget {
    Q_OBJECT
public:
    explicit HoroscopeBar(QWidget *parent = nullptr);

    // A new chart: the birth it is cast for, its sex and conventions, and
    // today (a day count), which marks the present decade and year. The
    // overlays are taken off.
    void SetChart(double birth, bool male, const StarOptions &options, double today);

    // The bar is the strips themselves, in columns, to stand beside the
    // board; the page places the row of controls above the board and the
    // exports below it.
    QWidget *pnlControls;  // 本命, 今日, the date, the steps, the legend, the zoom
    QWidget *pnlExports;   // PNG, PDF, 复制, 复制为文字
    // The strips' width, the same whatever they hold.
    int StripsWidth() const;

    // What the strips hold, for the page and its tests.
    QToolButton *btnNatal;
    QToolButton *btnToday;                     // the decade, year, month and day of today
    std::vector<QToolButton *> DecadeButtons;  // in age order
    std::vector<QToolButton *> YearButtons;    // the chosen decade's years
    std::vector<QToolButton *> MonthButtons;   // the chosen year's months
    std::vector<QToolButton *> DayButtons;     // the chosen month's days
    QWidget *lblLegend;                        // 大限 小限 流年 流月 流日 in their colours
    std::vector<QToolButton *> LegendButtons;  // in that order: checked while the layer is shown
    class QDateEdit *edtDate;                  // a date to go to
    QToolButton *btnPrevYear, *btnNextYear, *btnPrevMonth, *btnNextMonth, *btnPrevDay, *btnNextDay;
    class QCheckBox *chkMinor;  // 小限 over a chosen year
    // The board's size: smaller, 100 %, larger, to fit the window.
    QToolButton *btnZoomOut, *btnZoomReset, *btnZoomIn, *btnZoomFit;
    // The exports beside the GIF of the File menu: PNG, PDF, the clipboard.
    QToolButton *btnPng, *btnPdf, *btnCopy, *btnCopyText;
    void ShowZoom(int percent);

    // The chosen date and layers (none: the natal chart).
    double ChosenDate() const { return m_date; }
    const std::vector<OverlayKind> &ChosenLayers() const { return m_layers; }

    // What the layers shown are, each with its colour's kind, for captions:
    // "大限 36-45 丙寅", "流年 2026 丙午", "流月 八月", "流日 十八".
    std::vector<std::pair<OverlayKind, QString>> LayerCaptions() const;
    // The layers hidden by a click on their legend entry.
    bool IsHidden(OverlayKind kind) const;
    void SetHidden(OverlayKind kind, bool hidden);

    void ChooseNatal();
    void ChooseToday();
    // The decade, year, month and day of a date (a day count), down to the
    // finest layer given.
    void ChooseDate(double date, OverlayKind finest = OverlayKind::Day);
    // One year, month or day on from the date shown (back for a negative
    // step); the layers down to that one are shown. StepFinest steps the
    // finest layer shown.
    void StepYear(int step);
    void StepMonth(int step);
    void StepDay(int step);
    void StepFinest(int step);
    void ChooseDecade(int index);
    void ChooseYear(int index);
    void ChooseMonth(int index);
    void ChooseDay(int index);

signals:
    void zoomOutClicked();
    void zoomResetClicked();
    void zoomInClicked();
    void zoomFitClicked();
    void pngClicked();
    void pdfClicked();
    void copyClicked();
    void copyTextClicked();
    // The overlays to draw: the layers at a date (no layers: the natal chart).
    void overlaysChosen(double date, const std::vector<OverlayKind> &layers);

private:
    struct Decade {
        int firstAge = 0;
        int lastAge = 0;
        int branch = 0;  // branch ordinal of its palace; 0 for the years before the first (童限)
    };
    struct Month {
        int number = 0;  // negative for a leap month
        double firstDay = 0;
    };
    static QString MonthName(int number);  // 1 正月 .. 12 腊月
    static QString YearName(int year);     // 1984 甲子
    static bool Has(const std::vector<OverlayKind> &layers, OverlayKind kind);
    int LunarYearOfAge(int age) const { return m_chartYear + age - 1; }
    double DateOfAge(int age) const;
    void FillYears();
    void FillMonths();
    void FillDays(int month);
    void Emit(double date, std::vector<OverlayKind> layers);
    void EnableSteps();
    void ClearRow(std::vector<QToolButton *> &buttons, QGridLayout *row);
    // Puts a strip's button at index into its grid of columns.
    static void Place(QGridLayout *row, QToolButton *button, int index, int columns);

    double m_birth = 0;
    bool m_male = true;
    StarOptions m_options = SystemOptions();
    int m_chartYear = 0;   // the chart's lunar year
    int m_presentAge = 0;  // nominal age today
    double m_today = 0;
    std::vector<Decade> m_decades;
    int m_decade = -1, m_yearAge = 0;
    std::vector<Month> m_months;
    std::vector<double> m_days;
    double m_date = 0;
    std::vector<OverlayKind> m_layers;
    std::vector<OverlayKind> m_hidden;
    int m_month = -1;  // index of the chosen month in m_months
    QGridLayout *m_decadeRow, *m_yearRow, *m_monthRow, *m_dayRow;
    int m_stripsWidth = 0;
};
