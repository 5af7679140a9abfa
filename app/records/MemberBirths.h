#pragma once
// The births of the members of the open file read in one pass, in ID order,
// for casting many charts in a row (the search across cases): each member's
// ID, birth instant, sex and birth facts, with its province and city where
// the facts need the place table (true solar time, a zone of its own).
// A reader lives while the file stays open and unwritten; it reads the rows
// as they are asked for, so a caller may stop and go on between rows.

#include "RecordStore.h"

#include <QHash>
#include <QString>
#include <memory>

namespace sql {
class Statement;
}

struct MemberBirth {
    RecordId id = 0;
    double birthday = 0;  // local clock, day count
    bool male = false;
    BirthFacts facts;
    // Read only when the facts cast by the place (PlaceNeeded) or the
    // reader is asked to; empty otherwise.
    QString province;
    QString city;
};

// Whether the chart of facts needs the member's province and city: true
// solar time, or a clock of a zone given with the facts.
inline bool PlaceNeeded(const BirthFacts &facts) { return facts.TrueSolarTime || !facts.Zone.isEmpty(); }

class MemberBirthReader {
public:
    // KeloError when no file is open.
    explicit MemberBirthReader(const RecordStore &store);
    ~MemberBirthReader();
    MemberBirthReader(const MemberBirthReader &) = delete;
    MemberBirthReader &operator=(const MemberBirthReader &) = delete;

    // Read every member's province and city, whatever its facts say (for a
    // search that casts every member by true solar time).
    void setPlaceAlways(bool always) { m_placeAlways = always; }
    // The next member into *birth; false after the last one.
    bool next(MemberBirth *birth);
    // How many members the file holds (those next gives).
    qsizetype count() const { return m_count; }

private:
    std::unique_ptr<sql::Statement> m_rows;
    QHash<qint64, BirthFacts> m_facts;  // the members whose facts are not the defaults
    qsizetype m_count = 0;
    bool m_placeAlways = false;
};
