#include "WorldPlaces.h"

#include <algorithm>
#include <array>
#include <vector>

#include "hzYpy.h"

namespace WorldPlaces {

namespace {

// An English name as it is compared: lower case, accents dropped (Zürich,
// São Paulo and Córdoba are found as zurich, sao paulo and cordoba). Letters
// that keep no accent to drop (Tromsø, Łódź) are found by the name's plain
// spelling in the list (tromso, lodz).
QString folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        if (ch.category() != QChar::Mark_NonSpacing)
            result.append(ch.toLower());
    }
    return result;
}

// The names one place or country is searched by.
struct Names {
    QString Zh;        // Chinese name
    QString EnFolded;  // English name, folded
    QString Plain;     // its plain ASCII spelling, in lower case
};

struct Tables {
    std::vector<Names> Places;
    std::vector<Names> Countries;
    std::vector<QString> CountryCodes;
};

const Tables &tables()
{
    static const Tables t = [] {
        Tables made;
        for (const CountryRecord &country : AllCountries()) {
            made.Countries.push_back({QString::fromUtf8(country.NameZh),
                                      folded(QString::fromUtf8(country.NameEn)),
                                      QString::fromLatin1(country.NameAscii).toLower()});
            made.CountryCodes.push_back(QString::fromLatin1(country.Code));
        }
        for (const PlaceRecord &place : AllPlaces())
            made.Places.push_back({QString::fromUtf8(place.CityZh), folded(QString::fromUtf8(place.CityEn)),
                                   QString::fromLatin1(place.CityAscii).toLower()});
        return made;
    }();
    return t;
}

enum Rank { Whole, WholeByInitials, Beginning, BeginningByInitials, NoMatch };

// How a typed text (and its folded form) names one of the names; see Search.
class Matcher {
public:
    explicit Matcher(const QString &typed) : text(typed), textFolded(folded(typed)), initials(typed) {}

    Rank rank(const Names &names) const
    {
        if (names.Zh == text || names.EnFolded == textFolded || names.Plain == textFolded)
            return Whole;
        const bool begins = names.Zh.startsWith(text, Qt::CaseInsensitive)
                            || names.EnFolded.startsWith(textFolded) || names.Plain.startsWith(textFolded);
        if (!begins && initials.Matches(names.Zh))
            return names.Zh.size() == text.size() ? WholeByInitials : BeginningByInitials;
        return begins ? Beginning : NoMatch;
    }

private:
    QString text;
    QString textFolded;
    TSearchMatcher initials;
};

bool namesCountryCode(const QString &code, const QString &text)
{
    return code.compare(text, Qt::CaseInsensitive) == 0;
}

// The countries a text names: the one whose code it is, and those whose
// names it names best (see Search): "mg" is Madagascar's code and the
// initials of 美国, "gb" the United Kingdom's code and the initials of 古巴.
std::vector<bool> countriesNamed(const QString &text)
{
    const Tables &t = tables();
    const Matcher matcher(text);
    std::vector<Rank> ranks(t.Countries.size());
    for (std::size_t i = 0; i < ranks.size(); ++i)
        ranks[i] = matcher.rank(t.Countries[i]);
    const Rank best = *std::min_element(ranks.begin(), ranks.end());
    std::vector<bool> named(ranks.size());
    for (std::size_t i = 0; i < ranks.size(); ++i)
        named[i] = (ranks[i] == best && best != NoMatch) || namesCountryCode(t.CountryCodes[i], text);
    return named;
}

}  // namespace

QList<Country> Countries()
{
    QList<Country> list;
    for (const CountryRecord &country : AllCountries())
        list.append({QString::fromLatin1(country.Code), QString::fromUtf8(country.NameZh),
                     QString::fromUtf8(country.NameEn)});
    std::stable_sort(list.begin(), list.end(), [](const Country &a, const Country &b) {
        return a.NameEn.compare(b.NameEn, Qt::CaseInsensitive) < 0;
    });
    return list;
}

QList<int> CitiesOf(const QString &country)
{
    const Tables &t = tables();
    const QString key = country.trimmed();
    const QString keyFolded = folded(key);
    int which = -1;
    for (std::size_t i = 0; i < t.Countries.size() && which < 0; ++i) {
        if (namesCountryCode(t.CountryCodes[i], key) || t.Countries[i].Zh == key
            || t.Countries[i].EnFolded == keyFolded || t.Countries[i].Plain == keyFolded)
            which = int(i);
    }
    QList<int> cities;
    if (which < 0)
        return cities;
    const std::span<const PlaceRecord> places = AllPlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].Country == which)
            cities.append(int(i));
    }
    return cities;
}

Place PlaceAt(int index)
{
    const PlaceRecord &p = AllPlaces()[std::size_t(index)];
    const CountryRecord &c = CountryOf(p);
    return {QString::fromLatin1(c.Code),
            QString::fromUtf8(c.NameZh),
            QString::fromUtf8(c.NameEn),
            QString::fromUtf8(p.StateZh),
            QString::fromUtf8(p.StateEn),
            QString::fromUtf8(p.CityZh),
            QString::fromUtf8(p.CityEn),
            QString::fromLatin1(p.Zone),
            p.Latitude,
            p.Longitude};
}

QString CityLabel(int index)
{
    const PlaceRecord &p = AllPlaces()[std::size_t(index)];
    QString label = QString::fromUtf8(p.CityZh);
    if (*p.StateZh != '\0')
        label += QStringLiteral("（") + QString::fromUtf8(p.StateZh) + QStringLiteral("）");
    return label;
}

QString PlaceLabel(int index)
{
    return QString::fromUtf8(CountryOf(AllPlaces()[std::size_t(index)]).NameZh) + u' ' + CityLabel(index);
}

QList<int> Search(const QString &typed, int limit)
{
    QString text = typed.trimmed();
    std::vector<bool> inCountry;  // empty: every country
    qsizetype slash = text.indexOf(u'/');
    if (const qsizetype wide = text.indexOf(u'／'); wide >= 0 && (slash < 0 || wide < slash))
        slash = wide;
    if (slash >= 0) {
        inCountry = countriesNamed(text.left(slash).trimmed());
        text = text.mid(slash + 1).trimmed();
    } else if (text.isEmpty()) {
        return {};
    }

    const Tables &t = tables();
    const std::span<const PlaceRecord> places = AllPlaces();
    const Matcher matcher(text);
    std::array<QList<int>, NoMatch> byRank;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!inCountry.empty() && !inCountry[std::size_t(places[i].Country)])
            continue;
        const Rank rank = text.isEmpty() ? Beginning : matcher.rank(t.Places[i]);
        if (rank != NoMatch)
            byRank[rank].append(int(i));
    }
    QList<int> found;
    for (const QList<int> &ranked : byRank) {
        for (int index : ranked) {
            if (limit > 0 && found.size() >= limit)
                return found;
            found.append(index);
        }
    }
    return found;
}

}  // namespace WorldPlaces
