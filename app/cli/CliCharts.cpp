// kelo-cli charts: the charts of the members beneath a group at once, into one
// PDF (a landscape page a chart, as printed), as JSON with each chart's text,
// or both in one run. The charts are drawn as the program draws them, so this command
// needs Qt's drawing: kelo-cli starts it without a screen (the offscreen
// platform) when there is none.

#include "CliCommands.h"

#include "CaseSearch.h"
#include "DBStarFrm.h"
#include "GroupCharts.h"
#include "MemberCast.h"
#include "MemberText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <set>

namespace {

// Dialogs for a command line: nothing is shown, nothing is asked.
class NoDialogs : public Dialogs {
public:
    void message(const QString &) override {}
    void error(const QString &) override {}
    void warning(const QString &) override {}
    void notice(const QString &, const QString &) override {}
    Answer question(const QString &, const QString &, bool) override { return Answer::Cancel; }
    bool confirm(const QString &, const QString &) override { return false; }
    bool inputText(const QString &, const QString &, QString &, bool) override { return false; }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString pictureFileName(const QString &, const QString &) override { return {}; }
    QString folderName(const QString &) override { return {}; }
    std::unique_ptr<Progress> startProgress(const QString &, const QString &, int) override
    {
        return nullptr;
    }
    bool printDialog(QPrinter &) override { return false; }
    void pageSetupDialog(QPrinter &) override {}
    int execModal(QDialog &) override { return 0; }
};

}  // namespace

ExitStatus RunCharts(const CommandLine &line, CliConsole &console)
{
    const std::optional<QString> pdf = line.value(QStringLiteral("--pdf"));
    const std::optional<QString> json = line.value(QStringLiteral("--json"));
    if (!pdf && !json)
        BadUsage(QStringLiteral("charts 需要 --pdf OUT.pdf 或 --json OUT.json（也可两者都写）"));
    if (pdf && json && QFileInfo(*pdf).absoluteFilePath() == QFileInfo(*json).absoluteFilePath())
        BadUsage(QStringLiteral("--pdf 和 --json 不能写到同一个文件“%1”").arg(*json));
    RecordStore store;
    OpenRecords(store, line, RecordStore::OpenMode::ReadOnly, console);
    const QString path = line.value(QStringLiteral("--group")).value_or(QString());
    const RecordId group = GroupAtPath(store.Keys(), path);
    if (group == 0)
        throw CommandError(ExitStatus::Refused, QStringLiteral("没有分组“%1”").arg(path));

    // The members beneath the group, its subgroups' too (as find and stats
    // take them), in the list's order: by name.
    const std::vector<RecordId> beneath = chartsearch::MembersBeneath(store.Keys(), group, true);
    const std::set<RecordId> wanted(beneath.begin(), beneath.end());
    std::vector<GroupMember> members;
    for (const RecordId id : store.IdsByName()) {
        if (!wanted.count(id))
            continue;
        const UsersRecord r = store.ReadRecord(id);
        members.push_back(
            {r.ID, ChartSubject{r.Birthday, r.Sex, r.Name, CastSettingsOf(r.Facts, r.Province, r.City)}});
    }
    // A PDF of no page would be a blank sheet passed off as the charts.
    if (pdf && members.empty())
        throw CommandError(ExitStatus::Refused,
                           path.isEmpty() ? QStringLiteral("文件里没有成员，没有写出 PDF")
                                          : QStringLiteral("分组“%1”下没有成员，没有写出 PDF").arg(path));
    NoDialogs dialogs;
    TfrmDBStar explanation;
    GroupCharts charts(dialogs, explanation);
    try {
        // The JSON is written first and kept only once the PDF is written
        // too: a run that fails leaves neither half behind.
        std::optional<QSaveFile> out;
        if (json) {
            QString text = QStringLiteral("[");
            for (size_t i = 0; i < members.size(); ++i) {
                const GroupMember &m = members[i];
                const std::vector<std::pair<QString, QString>> fields{
                    {QStringLiteral("ID"), QString::number(m.id)},
                    {QStringLiteral("Name"), JsonString(m.subject.Name)},
                    {QStringLiteral("Sex"), JsonString(SexText(m.subject.Sex))},
                    {QStringLiteral("Birthday"),
                     JsonString(BirthdayText(m.subject.Birthday, m.subject.Cast.hourUnknown))},
                    {QStringLiteral("Chart"), JsonString(charts.TextOf(m))}};
                text += (i > 0 ? QStringLiteral(",\n") : QStringLiteral("\n")) + JsonObject(fields);
            }
            text += QStringLiteral("\n]\n");
            out.emplace(*json);
            if (!out->open(QIODevice::WriteOnly) || out->write(text.toUtf8()) < 0)
                throw CommandError(ExitStatus::Failed,
                                   QStringLiteral("无法写入文件“%1”：%2").arg(*json, out->errorString()));
        }
        if (pdf)
            charts.ToPdf(members, *pdf, nullptr);
        if (out && !out->commit())
            throw CommandError(ExitStatus::Failed,
                               QStringLiteral("无法写入文件“%1”：%2").arg(*json, out->errorString()));
    } catch (const CommandError &) {
        throw;
    } catch (const KeloError &e) {
        throw CommandError(ExitStatus::Failed, e.message(), e.cause());
    }
    console.out(QString::number(members.size()) + u'\n');
    return ExitStatus::Success;
}
