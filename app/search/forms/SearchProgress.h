#pragma once
// A search run on the user-interface thread in steps of 20 ms, the window's
// events handled between two steps. After 200 ms a progress window, modal
// to the window, shows how many members are done and offers 取消, which the
// next step sees: the search stops within a step.

#include "CaseSearch.h"

#include <QString>

class QWidget;

// Runs search to its end; false when the user cancelled it.
bool RunSearchWithProgress(chartsearch::CaseSearch &search, QWidget *window, const QString &label);

// The step of a search and the wait before its progress shows.
inline constexpr int kSearchStepMs = 20;
inline constexpr int kSearchProgressAfterMs = 200;
