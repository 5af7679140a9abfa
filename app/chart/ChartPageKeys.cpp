// The chart page's keys: the board's size, the steps of the layers, the
// palace chosen and the choice taken off.

#include "ChartPage.h"

#include "HoroscopeBar.h"
#include "ReadingBar.h"

#include <QScrollArea>
#include <QShortcut>

void ChartPage::buildKeys()
{
    // Ctrl + wheel, Ctrl +/−, Ctrl+0 and Ctrl+9 (fit) size the board.
    const struct {
        QKeySequence keys;
        void (ChartPage::*run)();
    } zoomKeys[] = {{QKeySequence::ZoomIn, &ChartPage::ZoomIn},
                    {QKeySequence(Qt::CTRL | Qt::Key_Equal), &ChartPage::ZoomIn},
                    {QKeySequence::ZoomOut, &ChartPage::ZoomOut},
                    {QKeySequence(Qt::CTRL | Qt::Key_0), nullptr},
                    {QKeySequence(Qt::CTRL | Qt::Key_9), &ChartPage::ZoomToFit}};
    // ← → step the finest layer shown, ↑ ↓ the year; with Alt from
    // anywhere on the page, the date box and the boxes below the board too.
    const struct {
        QKeySequence keys;
        bool year;
        int by;
    } stepKeys[] = {{QKeySequence(Qt::Key_Left), false, -1},
                    {QKeySequence(Qt::Key_Right), false, 1},
                    {QKeySequence(Qt::Key_Up), true, -1},
                    {QKeySequence(Qt::Key_Down), true, 1},
                    {QKeySequence(Qt::ALT | Qt::Key_Left), false, -1},
                    {QKeySequence(Qt::ALT | Qt::Key_Right), false, 1},
                    {QKeySequence(Qt::ALT | Qt::Key_Up), true, -1},
                    {QKeySequence(Qt::ALT | Qt::Key_Down), true, 1}};
    for (const auto &k : stepKeys) {
        auto *shortcut = new QShortcut(k.keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, year = k.year, by = k.by] {
            if (!m_hasChart)
                return;
            if (year)
                barHoroscope->StepYear(by);
            else
                barHoroscope->StepFinest(by);
        });
    }
    for (const auto &k : zoomKeys) {
        auto *shortcut = new QShortcut(k.keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        const auto run = k.run;
        connect(shortcut, &QShortcut::activated, this, [this, run] {
            if (run)
                (this->*run)();
            else
                SetZoom(100);
        });
    }
    auto *escape =
        new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (barReading->Clear())
            RedrawBoard();
    });
    // With the board in focus, Shift with ← → chooses the palaces in turn.
    for (const auto &[key, by] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
        auto *palace =
            new QShortcut(QKeySequence(Qt::SHIFT | key), m_scroll, nullptr, nullptr, Qt::WidgetShortcut);
        connect(palace, &QShortcut::activated, this, [this, step = by] {
            if (m_hasChart && barReading->StepPalace(step))
                RedrawBoard();
        });
    }
}
