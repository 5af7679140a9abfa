#pragma once
// The charts of many members at once, a group or a search result: into one
// PDF (a landscape page a chart, as printed, each with its name and the line
// telling how it was cast) or onto the printer, into PNG files named by
// member, or as text into one file. A long run tells its progress and can be
// cancelled; a file not wholly written, and the file of a cancelled run, is
// not left behind. The charts are drawn on a page of their own, so the chart
// on screen stays as it is.

#include "ChartPrint.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class ChartPage;
class Dialogs;
class TfrmDBStar;

struct GroupMember {
    qint64 id = 0;  // the member's ID in its records file
    ChartSubject subject;
};

class GroupCharts {
public:
    GroupCharts(Dialogs &dialogs, TfrmDBStar &explanation);
    ~GroupCharts();
    GroupCharts(const GroupCharts &) = delete;
    GroupCharts &operator=(const GroupCharts &) = delete;

    // Each false when the user cancelled; KeloError when a file cannot be
    // written (its cause in the user's words).
    bool ToPdf(const std::vector<GroupMember> &members, const QString &file, Dialogs::Progress *progress);
    bool ToPrinter(const std::vector<GroupMember> &members, QPrinter &settings, Dialogs::Progress *progress);
    // Each chart as a picture "<name>.png" in folder ("<name>-<ID>.png" when
    // a file of that name is there, never over a file); the files written
    // in *written.
    bool ToPngFiles(const std::vector<GroupMember> &members, const QString &folder,
                    Dialogs::Progress *progress, QStringList *written);
    bool ToText(const std::vector<GroupMember> &members, const QString &file, Dialogs::Progress *progress);

    // The chart of one member as text, as "复制为文字" gives it.
    QString TextOf(const GroupMember &member);

private:
    std::unique_ptr<ChartPage> m_page;
};
