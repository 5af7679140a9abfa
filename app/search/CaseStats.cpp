#include "CaseStats.h"

#include "QueryWords.h"

#include <algorithm>

namespace chartsearch {

namespace {

// Columns a text takes on a terminal: two for a wide (CJK) character.
int Columns(const QString &text)
{
    int columns = 0;
    for (QChar c : text)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return columns;
}

QString PadRight(const QString &text, int width)
{
    return text + QString(std::max(0, width - Columns(text)), u' ');
}
QString PadLeft(const QString &text, int width)
{
    return QString(std::max(0, width - Columns(text)), u' ') + text;
}

// A CSV field, quoted with its quotes doubled.
QString CsvField(const QString &text)
{
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString CsvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << CsvField(f);
    return quoted.join(u',') + u'\n';
}

}  // namespace

QString Share(qsizetype part, qsizetype whole)
{
    if (whole <= 0)
        return QStringLiteral("—");
    return QStringLiteral("%1 %").arg(100.0 * double(part) / double(whole), 0, 'f', 1);
}

QString CountAndShare(qsizetype part, qsizetype whole)
{
    return QStringLiteral("%1 / %2，%3").arg(part).arg(whole).arg(Share(part, whole));
}

CrossTable CrossCount(const std::vector<MemberOutcome> &outcomes, const QString &a, const QString &b)
{
    CrossTable table;
    table.a = a;
    table.b = b;
    for (const MemberOutcome &o : outcomes) {
        if (o.verdict[0] == Verdict::Undetermined || o.verdict[1] == Verdict::Undetermined) {
            ++table.undetermined;
            continue;
        }
        ++table.cell[o.verdict[0] == Verdict::Yes ? 0 : 1][o.verdict[1] == Verdict::Yes ? 0 : 1];
    }
    return table;
}

std::vector<Distribution> Distributions(const std::vector<MemberOutcome> &outcomes, bool allOutcomes)
{
    // Each starts empty: its title, its bars' labels and a count for each.
    auto empty = [](const QString &title, size_t bars) {
        Distribution d;
        d.title = title;
        d.counts.assign(bars, 0);
        return d;
    };
    Distribution stars = empty(QStringLiteral("命宫主星"), 15);
    for (int code = kFirstMainStar; code <= kLastMainStar; ++code)
        stars.labels << ItemName(code);
    stars.labels << QStringLiteral("无主星");
    stars.note = QStringLiteral("命宫有两颗主星的，两颗各计一次");
    Distribution bureaus = empty(QStringLiteral("五行局"), 5);
    for (int bureau = 2; bureau <= 6; ++bureau)
        bureaus.labels << BureauName(bureau);
    Distribution branches = empty(QStringLiteral("命宫地支"), 12);
    for (int branch = 0; branch < 12; ++branch)
        branches.labels << BranchName(branch);

    for (const MemberOutcome &o : outcomes) {
        if (!allOutcomes && o.verdict[0] != Verdict::Yes)
            continue;
        const ChartSummary &s = o.summary;
        if (s.lifeStarsKnown) {
            ++stars.members;
            for (int i = 0; i < 14; ++i)
                stars.counts[size_t(i)] += (s.lifeMainStars >> i) & 1;
            stars.counts[14] += s.lifeMainStars == 0 ? 1 : 0;
        } else {
            ++stars.unknown;
        }
        if (s.bureau >= 2) {
            ++bureaus.members;
            ++bureaus.counts[size_t(s.bureau - 2)];
        } else {
            ++bureaus.unknown;
        }
        if (s.lifeBranch >= 0) {
            ++branches.members;
            ++branches.counts[size_t(s.lifeBranch)];
        } else {
            ++branches.unknown;
        }
    }
    return {stars, bureaus, branches};
}

QString CrossTableText(const CrossTable &t)
{
    const QString b = QStringLiteral("B"), notB = QStringLiteral("非 B");
    QString text = QStringLiteral("A：%1\nB：%2\n\n").arg(t.a, t.b);
    const int w = 10;
    text += PadRight(QString(), 8) + PadLeft(b, w) + PadLeft(notB, w) + PadLeft(QStringLiteral("合计"), w)
            + QStringLiteral("   B 所占\n");
    const QString rows[3] = {QStringLiteral("A"), QStringLiteral("非 A"), QStringLiteral("合计")};
    for (int r = 0; r < 3; ++r) {
        const qsizetype yes = r < 2 ? t.cell[r][0] : t.column(0);
        const qsizetype no = r < 2 ? t.cell[r][1] : t.column(1);
        text += PadRight(rows[r], 8) + PadLeft(QString::number(yes), w) + PadLeft(QString::number(no), w)
                + PadLeft(QString::number(yes + no), w) + PadLeft(Share(yes, yes + no), 10) + u'\n';
    }
    if (t.undetermined > 0)
        text += QStringLiteral("\n时辰不详、无法判定的 %1 人不计入。\n").arg(t.undetermined);
    return text;
}

QString CrossTableCsv(const CrossTable &t)
{
    QString csv = CsvLine({QString(), QStringLiteral("B：") + t.b, QStringLiteral("非 B"),
                           QStringLiteral("合计"), QStringLiteral("B 所占")});
    const QString rows[3] = {QStringLiteral("A：") + t.a, QStringLiteral("非 A"), QStringLiteral("合计")};
    for (int r = 0; r < 3; ++r) {
        const qsizetype yes = r < 2 ? t.cell[r][0] : t.column(0);
        const qsizetype no = r < 2 ? t.cell[r][1] : t.column(1);
        csv += CsvLine({rows[r], QString::number(yes), QString::number(no), QString::number(yes + no),
                        Share(yes, yes + no)});
    }
    csv += CsvLine({QStringLiteral("无法判定（时辰不详）"), QString::number(t.undetermined)});
    return csv;
}

QString DistributionText(const Distribution &d)
{
    QString text = QStringLiteral("%1（%2 人").arg(d.title).arg(d.members);
    if (d.unknown > 0)
        text += QStringLiteral("，时辰不详、无法判定的 %1 人不计").arg(d.unknown);
    text += QStringLiteral("）\n");
    if (!d.note.isEmpty())
        text += d.note + u'\n';
    for (size_t i = 0; i < d.counts.size(); ++i)
        text += PadRight(d.labels[qsizetype(i)], 8) + PadLeft(QString::number(d.counts[i]), 8)
                + PadLeft(Share(d.counts[i], d.members), 10) + u'\n';
    return text;
}

QString DistributionsCsv(const std::vector<Distribution> &distributions)
{
    QString csv = CsvLine({QStringLiteral("分布"), QStringLiteral("项"), QStringLiteral("人数"),
                           QStringLiteral("所占"), QStringLiteral("计入人数")});
    for (const Distribution &d : distributions) {
        for (size_t i = 0; i < d.counts.size(); ++i)
            csv += CsvLine({d.title, d.labels[qsizetype(i)], QString::number(d.counts[i]),
                            Share(d.counts[i], d.members), QString::number(d.members)});
    }
    return csv;
}

}  // namespace chartsearch
