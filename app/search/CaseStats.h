#pragma once
// The statistics of a search: the 2 × 2 table of two queries over the same
// members (A by rows, B by columns, with each row's share of B), and the
// distributions of the charts' 命宫 main stars, five-element bureaus and
// 命宫 branches; as text for the command line and as CSV. A member whose
// unknown hour leaves a query or a value undetermined is counted apart.

#include "CaseSearch.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace chartsearch {

struct CrossTable {
    QString a, b;                // the queries' texts
    qsizetype cell[2][2] = {};   // [A holds ? 0 : 1][B holds ? 0 : 1]
    qsizetype undetermined = 0;  // A or B undetermined by an unknown hour

    qsizetype row(int r) const { return cell[r][0] + cell[r][1]; }
    qsizetype column(int c) const { return cell[0][c] + cell[1][c]; }
    qsizetype total() const { return row(0) + row(1); }
};
// Query 0 against query 1 over the outcomes.
CrossTable CrossCount(const std::vector<MemberOutcome> &outcomes, const QString &a, const QString &b);

struct Distribution {
    QString title;       // "命宫主星", "五行局", "命宫地支"
    QStringList labels;  // the bars
    std::vector<qsizetype> counts;
    qsizetype members = 0;  // the members counted (a member with two main stars in 命宫 counts under each)
    qsizetype unknown = 0;  // those left out: the value depends on an unknown hour
    QString note;           // how it is counted, when it needs saying
};
// The three distributions over the outcomes query 0 holds for (all
// outcomes with allOutcomes).
std::vector<Distribution> Distributions(const std::vector<MemberOutcome> &outcomes, bool allOutcomes);

// "12.3 %" of part in whole ("—" for an empty whole).
QString Share(qsizetype part, qsizetype whole);
// "37 / 412，9.0 %".
QString CountAndShare(qsizetype part, qsizetype whole);

// The table and the distributions as aligned text, and as CSV.
QString CrossTableText(const CrossTable &table);
QString CrossTableCsv(const CrossTable &table);
QString DistributionText(const Distribution &distribution);
QString DistributionsCsv(const std::vector<Distribution> &distributions);

}  // namespace chartsearch
