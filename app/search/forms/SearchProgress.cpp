#include "SearchProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

bool RunSearchWithProgress(chartsearch::CaseSearch &search, QWidget *window, const QString &label)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QProgressDialog progress(label, QStringLiteral("取消"), 0, 1000, window);
    progress.setObjectName(QStringLiteral("dlgSearchProgress"));
    progress.setWindowTitle(QStringLiteral("查找"));
    progress.setWindowModality(Qt::WindowModal);
    // Shown here after 200 ms, not by the dialog's own guess.
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.reset();
    for (;;) {
        if (search.run(QDeadlineTimer(kSearchStepMs)))
            return true;
        if (!progress.isVisible() && elapsed.elapsed() >= kSearchProgressAfterMs)
            progress.show();
        if (progress.isVisible()) {
            const qsizetype total = std::max<qsizetype>(search.total(), 1);
            progress.setValue(int(1000 * search.done() / total));
            progress.setLabelText(
                QStringLiteral("%1\n已查 %2 / %3 人").arg(label).arg(search.done()).arg(search.total()));
        }
        QApplication::processEvents(QEventLoop::AllEvents, kSearchStepMs);
        if (progress.wasCanceled())
            return false;
    }
}
