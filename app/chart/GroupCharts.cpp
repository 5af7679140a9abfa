#include "GroupCharts.h"

#include "ChartPage.h"
#include "KeloError.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

std::vector<ChartSubject> SubjectsOf(const std::vector<GroupMember> &members)
{
    std::vector<ChartSubject> subjects;
    subjects.reserve(members.size());
    for (const GroupMember &m : members)
        subjects.push_back(m.subject);
    return subjects;
}

void Commit(QSaveFile &file)
{
    if (!file.commit())
        throw KeloError(QStringLiteral("无法写入文件“%1”：%2").arg(file.fileName(), file.errorString()));
}

}  // namespace

GroupCharts::GroupCharts(Dialogs &dialogs, TfrmDBStar &explanation)
    : m_page(std::make_unique<ChartPage>(dialogs, explanation))
{
    m_page->ShowTutorial = false;
}

GroupCharts::~GroupCharts() = default;

bool GroupCharts::ToPdf(const std::vector<GroupMember> &members, const QString &file,
                        Dialogs::Progress *progress)
{
    return m_page->Printing.WriteChartsPdf(file, SubjectsOf(members), progress);
}

bool GroupCharts::ToPrinter(const std::vector<GroupMember> &members, QPrinter &settings,
                            Dialogs::Progress *progress)
{
    m_page->Printing.printer.setPageLayout(settings.pageLayout());
    m_page->Printing.printer.setPrinterName(settings.printerName());
    m_page->Printing.printer.setOutputFormat(settings.outputFormat());
    m_page->Printing.printer.setOutputFileName(settings.outputFileName());
    return m_page->Printing.PrintCharts(SubjectsOf(members), progress);
}

bool GroupCharts::ToPngFiles(const std::vector<GroupMember> &members, const QString &folder,
                             Dialogs::Progress *progress, QStringList *written)
{
    for (size_t i = 0; i < members.size(); ++i) {
        if (progress && !progress->step(int(i)))
            return false;
        const GroupMember &m = members[i];
        m_page->ShowChart(m.subject.Birthday, m.subject.Sex, m.subject.Name, m.subject.Cast);
        const QString base = QDir(folder).filePath(FileNameOf(m.subject.Name));
        QString name = base + QStringLiteral(".png");
        for (int n = 1; QFileInfo::exists(name); ++n)
            name = base
                   + (n == 1 ? QStringLiteral("-%1.png").arg(m.id)
                             : QStringLiteral("-%1-%2.png").arg(m.id).arg(n));
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || !m_page->ExportedPicture().save(&file, "PNG"))
            throw KeloError(QStringLiteral("无法写入图片“%1”：%2").arg(name, file.errorString()));
        Commit(file);
        if (written)
            *written << name;
    }
    return true;
}

QString GroupCharts::TextOf(const GroupMember &member)
{
    m_page->ShowChart(member.subject.Birthday, member.subject.Sex, member.subject.Name, member.subject.Cast);
    return m_page->ChartAsText();
}

bool GroupCharts::ToText(const std::vector<GroupMember> &members, const QString &file,
                         Dialogs::Progress *progress)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw KeloError(QStringLiteral("无法写入文件“%1”：%2").arg(file, out.errorString()));
    for (size_t i = 0; i < members.size(); ++i) {
        if (progress && !progress->step(int(i))) {
            out.cancelWriting();
            return false;
        }
        out.write((i > 0 ? QStringLiteral("\n\n") : QString()).toUtf8() + TextOf(members[i]).toUtf8());
    }
    Commit(out);
    return true;
}
