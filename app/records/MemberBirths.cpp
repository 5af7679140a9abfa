#include "MemberBirths.h"

#include "BirthFactsTable.h"
#include "Sql.h"

#include <cmath>

MemberBirthReader::MemberBirthReader(const RecordStore &store)
{
    if (!store.IsOpen())
        throw KeloError(QStringLiteral("Cannot perform this operation on a closed database"));
    sqlite3 *db = store.handle();
    for (auto &[id, facts] : kvr::ReadAllBirthFacts(db))
        m_facts.insert(id, facts);
    for (const KeyEntry &key : store.Keys().ById())
        m_count += key.type == TypeMember ? 1 : 0;
    m_rows = std::make_unique<sql::Statement>(
        db, "SELECT ID, Birthday, Sex, Province, City FROM Users WHERE Type = 0 ORDER BY ID");
}

MemberBirthReader::~MemberBirthReader() = default;

bool MemberBirthReader::next(MemberBirth *birth)
{
    if (!m_rows->step())
        return false;
    birth->id = m_rows->int64(0);
    birth->birthday = m_rows->real(1);
    if (!std::isfinite(birth->birthday))
        birth->birthday = 0;
    birth->male = m_rows->int64(2) != 0;
    const auto facts = m_facts.constFind(birth->id);
    birth->facts = facts == m_facts.constEnd() ? BirthFacts{} : *facts;
    birth->province.clear();
    birth->city.clear();
    if (m_placeAlways || PlaceNeeded(birth->facts)) {
        birth->province = m_rows->text(3);
        birth->city = m_rows->text(4);
    }
    return true;
}
