#include "BirthFactsTable.h"

#include "Sql.h"
#include "TransformationSchools.h"

#include <sqlite3.h>

#include <algorithm>

namespace kvr {

namespace {

// The columns added since the table's first form, in the order they were
// added: a file's table has a leading run of them.
struct AddedColumn {
    const char *name;
    const char *definition;
};
constexpr AddedColumn AddedColumns[] = {
    {"Zone", "Zone TEXT CHECK (Zone IS NULL OR length(Zone) BETWEEN 1 AND 64)"},
    {"PlaceName", "PlaceName TEXT CHECK (PlaceName IS NULL OR length(PlaceName) BETWEEN 1 AND 64)"},
    {"HourUnknown", "HourUnknown INTEGER NOT NULL DEFAULT 0 CHECK (HourUnknown IN (0, 1))"},
    {"Transformations",
     "Transformations TEXT CHECK (Transformations IS NULL OR length(Transformations) BETWEEN 1 AND 80)"},
};
constexpr int AddedColumnCount = int(std::size(AddedColumns));

// One value of a row: its storage class and the value.
struct Cell {
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QString text;

    bool isNumber() const { return type == SQLITE_INTEGER || type == SQLITE_FLOAT; }
    bool isNull() const { return type == SQLITE_NULL; }
    // The value as the user reads it in a message.
    QString shown() const
    {
        if (type == SQLITE_BLOB)
            return QStringLiteral("二进制数据");
        if (isNull())
            return QStringLiteral("空值");
        return text;
    }
};

// The cells of a row of `SELECT * FROM BirthFacts`, by column name; a column
// the table lacks reads as null.
class Row {
public:
    explicit Row(const sql::Statement &s) : m_s(s) {}
    Cell operator[](const char *column) const
    {
        Cell c;
        for (int i = 0; i < m_s.columns(); ++i) {
            if (m_s.name(i) != column)
                continue;
            c.type = m_s.type(i);
            c.integer = m_s.int64(i);
            c.real = m_s.real(i);
            if (c.type != SQLITE_BLOB)
                c.text = m_s.text(i);
        }
        return c;
    }

private:
    const sql::Statement &m_s;
};

// A flag or a convention: an integer of its set. A real such as 1.5 is none,
// though SQLite would read it as the integer 1.
bool isOneOf(const Cell &c, std::initializer_list<qint64> allowed)
{
    return c.type == SQLITE_INTEGER && std::find(allowed.begin(), allowed.end(), c.integer) != allowed.end();
}

// A coordinate: a number (never text or a blob, which SQLite would read as
// 0) in its range.
bool isCoordinate(const Cell &c, bool (*inRange)(double)) { return c.isNumber() && inRange(c.real); }

// A name: text of 1 to 64 characters without control characters.
bool isName(const Cell &c)
{
    return c.type == SQLITE_TEXT && !c.text.isEmpty() && c.text.size() <= 64
           && std::none_of(c.text.begin(), c.text.end(),
                           [](QChar ch) { return ch.category() == QChar::Other_Control; });
}

// The facts of a row: what the program's checks allow, the defaults for the
// rest. Each value they forbid is described in *forbidden when it is given.
BirthFacts factsOfRow(const Row &row, QStringList *forbidden)
{
    auto refuse = [forbidden](const QString &column, const QString &allowed, const Cell &c) {
        if (forbidden)
            *forbidden << QStringLiteral("%1 应为 %2，而不是“%3”").arg(column, allowed, c.shown());
    };
    BirthFacts facts;
    const Cell solar = row["TrueSolarTime"];
    if (isOneOf(solar, {0, 1}))
        facts.TrueSolarTime = solar.integer == 1;
    else
        refuse(QStringLiteral("TrueSolarTime"), QStringLiteral("0 或 1"), solar);

    const Cell longitude = row["Longitude"], latitude = row["Latitude"];
    const bool longitudeFits = longitude.isNull() || isCoordinate(longitude, IsLongitude);
    const bool latitudeFits = latitude.isNull() || isCoordinate(latitude, IsLatitude);
    if (!longitudeFits)
        refuse(QStringLiteral("Longitude"), QStringLiteral("-180 到 180 之间的度数"), longitude);
    if (!latitudeFits)
        refuse(QStringLiteral("Latitude"), QStringLiteral("-90 到 90 之间的度数"), latitude);
    if (longitudeFits && latitudeFits) {
        if (longitude.isNull() != latitude.isNull()) {
            if (forbidden)
                *forbidden << QStringLiteral("Longitude 和 Latitude 应同时有值或同时为空");
        } else if (!longitude.isNull()) {
            facts.HasPlace = true;
            facts.Longitude = longitude.real;
            facts.Latitude = latitude.real;
        }
    }

    const Cell zi = row["ZiHour"], leap = row["LeapMonth"];
    if (isOneOf(zi, {0, 1}))
        facts.ZiHour = ZiHourRule(zi.integer);
    else
        refuse(QStringLiteral("ZiHour"), QStringLiteral("0 或 1"), zi);
    if (isOneOf(leap, {0, 1, 2}))
        facts.LeapMonth = LeapMonthRule(leap.integer);
    else
        refuse(QStringLiteral("LeapMonth"), QStringLiteral("0、1 或 2"), leap);

    const Cell zone = row["Zone"], placeName = row["PlaceName"], hourUnknown = row["HourUnknown"];
    if (isName(zone) && IsTimeZoneName(zone.text.toUtf8()))
        facts.Zone = zone.text.toUtf8();
    else if (!zone.isNull())
        refuse(QStringLiteral("Zone"), QStringLiteral("时区名称"), zone);
    // A place abroad is its name with its coordinates.
    if (isName(placeName) && facts.HasPlace)
        facts.PlaceName = placeName.text;
    else if (!placeName.isNull())
        refuse(QStringLiteral("PlaceName"), QStringLiteral("有经纬度的地名"), placeName);
    if (hourUnknown.isNull() || isOneOf(hourUnknown, {0, 1}))
        facts.HourUnknown = hourUnknown.integer == 1;
    else
        refuse(QStringLiteral("HourUnknown"), QStringLiteral("0 或 1"), hourUnknown);
    const Cell school = row["Transformations"];
    if (school.type == SQLITE_TEXT && !school.text.isEmpty() && schools::IsChoice(school.text))
        facts.Transformations = school.text;
    else if (!school.isNull())
        refuse(QStringLiteral("Transformations"), QStringLiteral("四化表的名称或整张表"), school);
    return facts;
}

bool hasBirthFactsTable(sqlite3 *db)
{
    sql::Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'BirthFacts'");
    return s.step();
}

}  // namespace

QByteArray CreateBirthFactsSql()
{
    return "CREATE TABLE BirthFacts ("
           " ID INTEGER PRIMARY KEY,"
           " TrueSolarTime BOOLEAN NOT NULL DEFAULT 0 CHECK (TrueSolarTime IN (0, 1)),"
           " Longitude REAL CHECK (Longitude BETWEEN -180 AND 180),"
           " Latitude REAL CHECK (Latitude BETWEEN -90 AND 90),"
           " ZiHour INTEGER NOT NULL DEFAULT 0 CHECK (ZiHour IN (0, 1)),"
           " LeapMonth INTEGER NOT NULL DEFAULT 0 CHECK (LeapMonth IN (0, 1, 2)))";
}

QList<QByteArray> BirthFactsForms()
{
    // SQLite adds a column by writing ", " and its definition before the
    // closing parenthesis of the table's CREATE statement.
    QList<QByteArray> forms{CreateBirthFactsSql()};
    for (const AddedColumn &column : AddedColumns) {
        QByteArray form = forms.last();
        form.chop(1);
        forms << form + ", " + column.definition + ")";
    }
    return forms;
}

int BirthFactsColumnsAdded(sqlite3 *db)
{
    QList<QByteArray> names;
    sql::Statement s(db, "PRAGMA table_info(BirthFacts)");
    while (s.step())
        names << s.text(1).toUtf8();
    int added = 0;
    while (added < AddedColumnCount && names.contains(AddedColumns[added].name))
        ++added;
    return added;
}

void AddBirthFactsColumns(sqlite3 *db)
{
    for (int i = BirthFactsColumnsAdded(db); i < AddedColumnCount; ++i)
        sql::Exec(db, QByteArray("ALTER TABLE BirthFacts ADD COLUMN ") + AddedColumns[i].definition);
}

bool NeedsAddedColumns(const BirthFacts &facts)
{
    return !facts.Zone.isEmpty() || !facts.PlaceName.isEmpty() || facts.HourUnknown
           || !facts.Transformations.isEmpty();
}

BirthFacts ReadBirthFacts(sqlite3 *db, qint64 id)
{
    sql::Statement s(db, "SELECT * FROM BirthFacts WHERE ID = ?");
    s.bind(1, id);
    return s.step() ? factsOfRow(Row(s), nullptr) : BirthFacts{};
}

std::vector<std::pair<qint64, BirthFacts>> ReadAllBirthFacts(sqlite3 *db)
{
    std::vector<std::pair<qint64, BirthFacts>> all;
    if (!hasBirthFactsTable(db))
        return all;
    sql::Statement s(db, "SELECT * FROM BirthFacts ORDER BY ID");
    const Row row(s);
    while (s.step())
        all.emplace_back(row["ID"].integer, factsOfRow(row, nullptr));
    return all;
}

std::vector<ForbiddenFacts> FindForbiddenBirthFacts(sqlite3 *db)
{
    std::vector<ForbiddenFacts> found;
    if (!hasBirthFactsTable(db))
        return found;
    sql::Statement s(db, "SELECT b.*, u.Type AS UsersType FROM BirthFacts b LEFT JOIN Users u ON u.ID = b.ID"
                         " ORDER BY b.ID");
    const Row row(s);
    while (s.step()) {
        ForbiddenFacts facts;
        facts.id = row["ID"].integer;
        const Cell type = row["UsersType"];
        facts.ofMember = !type.isNull() && type.integer == 0;
        if (type.isNull())
            facts.reasons << QStringLiteral("没有 ID 为 %1 的成员").arg(facts.id);
        else if (!facts.ofMember)
            facts.reasons << QStringLiteral("ID 为 %1 的记录不是成员").arg(facts.id);
        factsOfRow(row, &facts.reasons);
        if (!facts.reasons.isEmpty())
            found.push_back(facts);
    }
    return found;
}

void WriteBirthFacts(sqlite3 *db, qint64 id, const BirthFacts &facts)
{
    if (facts.IsDefault()) {
        DeleteBirthFacts(db, id);
        return;
    }
    // The columns the table has: the first form's, then those added since.
    const int added = BirthFactsColumnsAdded(db);
    QByteArray columns = "ID, TrueSolarTime, Longitude, Latitude, ZiHour, LeapMonth",
               values = "?, ?, ?, ?, ?, ?";
    for (int i = 0; i < added; ++i) {
        columns += QByteArray(", ") + AddedColumns[i].name;
        values += ", ?";
    }
    sql::Statement s(db, "INSERT OR REPLACE INTO BirthFacts (" + columns + ") VALUES (" + values + ")");
    s.bind(1, id);
    s.bind(2, qint64(facts.TrueSolarTime ? 1 : 0));
    const bool place = facts.HasPlace && IsLongitude(facts.Longitude) && IsLatitude(facts.Latitude);
    if (place) {
        s.bind(3, facts.Longitude);
        s.bind(4, facts.Latitude);
    } else {
        s.bindNull(3);
        s.bindNull(4);
    }
    s.bind(5, qint64(facts.ZiHour));
    s.bind(6, qint64(facts.LeapMonth));
    auto bindText = [&](int i, bool given, const QByteArray &text) {
        if (given)
            s.bind(i, text);
        else
            s.bindNull(i);
    };
    if (added > 0)
        bindText(7, IsTimeZoneName(facts.Zone), facts.Zone);
    if (added > 1)
        bindText(8, place && !facts.PlaceName.isEmpty(), facts.PlaceName.left(64).toUtf8());
    if (added > 2)
        s.bind(9, qint64(facts.HourUnknown ? 1 : 0));
    if (added > 3)
        bindText(10, !facts.Transformations.isEmpty() && schools::IsChoice(facts.Transformations),
                 facts.Transformations.toUtf8());
    s.step();
}

void DeleteBirthFacts(sqlite3 *db, qint64 id)
{
    sql::Statement s(db, "DELETE FROM BirthFacts WHERE ID = ?");
    s.bind(1, id);
    s.step();
}

}  // namespace kvr
