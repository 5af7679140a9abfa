#!/usr/bin/env python3
"""Writes the world place list and app/records/WorldPlacesData.cpp.

Two steps, each optional:

1. --extract: reads GNOME's world location database (Locations.xml of the
   Debian package libgweather-4-common) and the Chinese names of its
   translation catalogues (zh_CN, then zh_TW), and writes the city list
   data/world_places.tsv. Mainland China is left out: the place table of the
   details page (data/places.tsv) covers it.
2. Always: reads the city list and writes WorldPlacesData.cpp, the constant
   table behind WorldPlacesData.h.

Rerun from the repository root:
    python3 tools/gen_world_places/gen_world_places.py --extract
    python3 tools/gen_world_places/gen_world_places.py [--input TSV] [--output FILE]
With --extract, --tsv-output names the city list to write (default
data/world_places.tsv) and the table is made from it. The source and its
licence: data/README.md.

A city's zone is the first tz-hint of the city, its state or its country, as
the database gives it; where that is a zone of the region's present-day
offset but tzdata keeps a zone of the city's own region (another offset, or
other summer times in the past), the tables ZONE_RENAMES, STATE_ZONES and
CITY_ZONES below say which. Every zone is checked against the system's
tzdata (/usr/share/zoneinfo and its zone.tab) when it is there.
"""
import argparse
import gettext
import os
import sys
import unicodedata
import xml.etree.ElementTree as ET

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEFAULT_TSV = os.path.join(REPO, "data", "world_places.tsv")
DEFAULT_OUTPUT = os.path.join(REPO, "app", "records", "WorldPlacesData.cpp")

LOCATIONS = "/usr/share/libgweather-4/Locations.xml"
CATALOGUES = [  # first one that has a name wins
    "/usr/share/locale/zh_CN/LC_MESSAGES/libgweather-4.0-locations.mo",
    "/usr/share/locale/zh_TW/LC_MESSAGES/libgweather-4.0-locations.mo",
]
ZONEINFO = "/usr/share/zoneinfo"

HEADER = ["CountryCode", "CountryZh", "CountryEn", "StateZh", "StateEn", "CityZh", "CityEn", "Zone",
          "Latitude", "Longitude"]

# Mainland China is the place table's (data/places.tsv).
EXCLUDED_COUNTRIES = {"CN"}

# Places that must carry their own zone, not Beijing time.
OWN_ZONES = {"HK": "Asia/Hong_Kong", "MO": "Asia/Macau", "TW": "Asia/Taipei"}

# Names tzdata has replaced (the old ones remain only as links), and Kosovo's
# "CET", which is no place's zone: Pristina kept the time of Belgrade.
ZONE_RENAMES = {
    "Europe/Kiev": "Europe/Kyiv",
    "America/Godthab": "America/Nuuk",
    "CET": "Europe/Belgrade",
}

# (country, state) -> zone for the cities of a state without a tz-hint of
# their own. The region each zone covers is its description in tzdata's
# zone.tab.
STATE_ZONES = {
    ("US", "Indiana"): "America/Indiana/Indianapolis",  # Eastern - IN (most areas)
    ("US", "Michigan"): "America/Detroit",  # Eastern - MI (most areas)
    ("US", "Idaho"): "America/Boise",  # Mountain - ID (south)
    ("CA", "New Brunswick"): "America/Moncton",  # Atlantic - New Brunswick
    ("CA", "Nunavut"): "America/Iqaluit",  # Eastern - NU (most areas)
    ("CA", "Yukon Territory"): "America/Whitehorse",  # MST - Yukon (east)
    ("MX", "Chihuahua"): "America/Chihuahua",  # Chihuahua (most areas)
    ("MX", "Sonora"): "America/Hermosillo",  # Sonora
    ("MX", "Coahuila"): "America/Monterrey",  # Durango; Coahuila, Nuevo Leon, Tamaulipas (most areas)
    ("MX", "Durango"): "America/Monterrey",
    ("MX", "Nuevo León"): "America/Monterrey",
    ("MX", "Tamaulipas"): "America/Monterrey",
    ("MX", "Quintana Roo"): "America/Cancun",  # Quintana Roo
    ("MX", "Campeche"): "America/Merida",  # Campeche, Yucatan
    ("MX", "Yucatán"): "America/Merida",
    ("BR", "Acre"): "America/Rio_Branco",  # Acre
    ("BR", "Amapá"): "America/Belem",  # Para (east), Amapa
    ("BR", "Amazonas"): "America/Manaus",  # Amazonas (east)
    ("BR", "Bahia"): "America/Bahia",  # Bahia
    ("BR", "Maranhão"): "America/Fortaleza",  # Brazil (northeast: MA, PI, CE, RN, PB)
    ("BR", "Mato Grosso"): "America/Cuiaba",  # Mato Grosso
    ("BR", "Paraíba"): "America/Fortaleza",
    ("BR", "Pará"): "America/Belem",
    ("BR", "Pernambuco"): "America/Recife",  # Pernambuco
    ("BR", "Piauí"): "America/Fortaleza",
    ("BR", "Rio Grande do Norte"): "America/Fortaleza",
    ("BR", "Sergipe"): "America/Maceio",  # Alagoas, Sergipe
}

# (country, state or "", English city name) -> zone: cities whose region
# has a zone of its own in tzdata (zone.tab's description after each group).
CITY_ZONES = {}


def _cities(country, state, names, zone):
    for name in names.split("|"):
        CITY_ZONES[(country, state, name)] = zone


# Indonesia: Borneo (west, central); Borneo (east, south), Sulawesi, Bali,
# Nusa Tenggara, Timor (west); New Guinea, Malukus.
_cities("ID", "", "Pontianak|Sampit", "Asia/Pontianak")
_cities("ID", "", "Amuntai|Balikpapan|Banjar Baru|Banjarmasin|Bontang|Denpasar|Gorontalo|Kendari|Kupang|Manado|"
        "Martapura|Maumere|Palopo|Praya|Samarinda|Selong", "Asia/Makassar")
_cities("ID", "", "Ambon|Manokwari", "Asia/Jayapura")
# Malaysia: Sabah, Sarawak (UTC+8 also while the peninsula kept UTC+7:30).
_cities("MY", "", "Bintulu|Kota Kinabalu|Kuching|Kudat|Miri|Sandakan|Sibu|Tawau|Victoria", "Asia/Kuching")
# Kiribati: Line Islands (Kiritimati, which the database calls London).
_cities("KI", "", "London", "Pacific/Kiritimati")
# Chile: Easter Island; Magallanes Region.
_cities("CL", "", "Hanga Roa", "Pacific/Easter")
_cities("CL", "", "Punta Arenas", "America/Punta_Arenas")
# Portugal: Madeira Islands.
_cities("PT", "", "Porto Santo", "Atlantic/Madeira")
# Spain: Ceuta, Melilla.
_cities("ES", "", "Melilla", "Africa/Ceuta")
# Palestine: West Bank.
_cities("PS", "", "West Bank|Hebron|Al Yāmūn|Ramallah|Nablus|Bethlehem", "Asia/Hebron")
# Greenland: Scoresbysund/Ittoqqortoormiit.
_cities("GL", "", "Ittorisseq", "America/Scoresbysund")
# Kazakhstan and Uzbekistan: the regions of Atyrau, Qostanay, Mangghystau,
# West Kazakhstan, Qyzylorda; Samarkand.
_cities("KZ", "", "Atyrau", "Asia/Atyrau")
_cities("KZ", "", "Qostanay", "Asia/Qostanay")
_cities("KZ", "", "Aqtau", "Asia/Aqtau")
_cities("KZ", "", "Oral", "Asia/Oral")
_cities("KZ", "", "Qyzylorda", "Asia/Qyzylorda")
_cities("UZ", "", "Samarqand", "Asia/Samarkand")
# Ukraine: Crimea.
_cities("UA", "", "Simferopol'", "Europe/Simferopol")
# Russia: the oblasts tzdata has kept apart since 2016, and Yakutia.
_cities("RU", "", "Anadyr'", "Asia/Anadyr")
_cities("RU", "", "Astrakhan'", "Europe/Astrakhan")
_cities("RU", "", "Barnaul", "Asia/Barnaul")
_cities("RU", "", "Chita", "Asia/Chita")
_cities("RU", "", "Engel's|Saratov", "Europe/Saratov")
_cities("RU", "", "Kemerovo|Novokuznetsk", "Asia/Novokuznetsk")
_cities("RU", "", "Tomsk", "Asia/Tomsk")
_cities("RU", "", "Ul'yanovsk", "Europe/Ulyanovsk")
_cities("RU", "", "Volgograd", "Europe/Volgograd")
_cities("RU", "", "Yuzhno-Sakhalinsk", "Asia/Sakhalin")
_cities("RU", "", "Udachnyy", "Asia/Yakutsk")
# Argentina: provinces by their zone.tab codes.
_cities("AR", "", "Córdoba|Corrientes|Formosa|Paraná|Posadas|Puerto Iguazú|Reconquista|Resistencia|Rosario|"
        "Santa Fe", "America/Argentina/Cordoba")  # CB, CC, CN, ER, FM, MN, SF
_cities("AR", "", "Salta|Neuquén|San Carlos de Bariloche", "America/Argentina/Salta")  # SA, NQ, RN
_cities("AR", "", "San Salvador de Jujuy", "America/Argentina/Jujuy")
_cities("AR", "", "San Miguel de Tucumán", "America/Argentina/Tucuman")
_cities("AR", "", "Mendoza", "America/Argentina/Mendoza")
_cities("AR", "", "Comodoro Rivadavia", "America/Argentina/Catamarca")  # CT, CH
_cities("AR", "", "Río Gallegos", "America/Argentina/Rio_Gallegos")
_cities("AR", "", "Ushuaia|Río Grande", "America/Argentina/Ushuaia")
# Brazil: Para (west); Pernambuco; Brazil (northeast).
_cities("BR", "Pará", "Santarém|Itaituba|Jacareacanga|Cachimbo", "America/Santarem")
_cities("BR", "Pernambuco", "Recife", "America/Recife")
_cities("BR", "Maranhão", "São Luís", "America/Fortaleza")
# Canada.
_cities("CA", "British Columbia", "Creston", "America/Creston")  # MST - BC (Creston)
_cities("CA", "British Columbia", "Fort Nelson", "America/Fort_Nelson")
_cities("CA", "British Columbia", "Baldonnel|Little Prairie", "America/Dawson_Creek")  # Dawson Cr, Ft St John
_cities("CA", "British Columbia", "Cranbrook|Golden|Natal|Stephen", "America/Edmonton")  # BC (E)
_cities("CA", "Saskatchewan", "Swift Current", "America/Swift_Current")  # SK (midwest)
_cities("CA", "Saskatchewan", "Lloydminster", "America/Edmonton")  # SK (W)
_cities("CA", "Northwest Territories", "Inuvik", "America/Inuvik")
_cities("CA", "Yukon Territory", "Dawson", "America/Dawson")  # Yukon (west)
_cities("CA", "Nunavut", "Cambridge Bay|Gjoa Haven|Kugaaruk|Kugluktuk|Taloyoak", "America/Cambridge_Bay")
_cities("CA", "Nunavut", "Arviat|Baker Lake|Chesterfield Inlet|Ennadai|Rankin Inlet|Repulse Bay",
        "America/Rankin_Inlet")  # Central - NU (central)
_cities("CA", "Nunavut", "Coral Harbour", "America/Atikokan")  # EST - NU (Coral H)
_cities("CA", "Nunavut", "Resolute", "America/Resolute")
_cities("CA", "Ontario", "Dryden|Kenora|Red Lake|Sioux Lookout", "America/Winnipeg")  # Central - ON (west)
_cities("CA", "Newfoundland and Labrador", "Goose Bay|Hebron|Hopedale|Makkovik|Nain|Nutak|Wabush",
        "America/Goose_Bay")  # Atlantic - Labrador (most areas)
_cities("CA", "Nova Scotia", "Sydney|Bay Saint Lawrence|Chéticamp|Dingwall|Grand-Etang",
        "America/Glace_Bay")  # Atlantic - NS (Cape Breton)
_cities("CA", "Quebec", "Blanc-Sablon|Harrington Harbour", "America/Blanc-Sablon")  # QC (Lower North Shore)
# Mexico: the US border of Chihuahua, Coahuila, Nuevo Leon and Tamaulipas.
_cities("MX", "Chihuahua", "Ciudad Juárez", "America/Ciudad_Juarez")
_cities("MX", "Coahuila", "Piedras Negras", "America/Matamoros")
_cities("MX", "Tamaulipas", "Matamoros|Nuevo Laredo|Reynosa", "America/Matamoros")
# United States.
_cities("US", "Kentucky", "Louisville", "America/Kentucky/Louisville")
_cities("US", "Michigan", "Ironwood|Menominee", "America/Menominee")  # Central - MI (Wisconsin border)
_cities("US", "Idaho", "Moscow", "America/Los_Angeles")  # Pacific: northern Idaho
_cities("US", "Oregon", "Ontario|Rome", "America/Boise")  # Mountain - OR (east)
_cities("US", "Alaska", "Juneau", "America/Juneau")
_cities("US", "Alaska", "Sitka", "America/Sitka")
_cities("US", "Alaska", "Yakutat", "America/Yakutat")
_cities("US", "Alaska", "Nome", "America/Nome")
_cities("US", "Alaska", "Annette|Metlakatla", "America/Metlakatla")  # Annette Island


class Failure(Exception):
    pass


# ---------------------------------------------------------------- extraction

def load_catalogue(path):
    with open(path, "rb") as f:
        return gettext.GNUTranslations(f)


def text_of(element, tag):
    child = element.find(tag)
    return child.text.strip() if child is not None and child.text else None


def name_of(element):
    """The English name and its message context (None when it has none)."""
    translatable = element.find("_name")
    if translatable is not None:
        return translatable.text.strip(), translatable.get("msgctxt")
    return element.find("name").text.strip(), None


def chinese(catalogues, name, context):
    """The first catalogue's Chinese name and that catalogue's number; the
    English name and len(catalogues) when none has one. A name given with a
    context is looked up with it, then without."""
    for i, catalogue in enumerate(catalogues):
        value = catalogue.pgettext(context, name) if context else name
        if value == name:
            value = catalogue.gettext(name)
        if value != name:
            return value.strip(), i
    return name, len(catalogues)


def coordinate(text, limit):
    value = float(text)
    if not -limit <= value <= limit:
        raise ValueError(text)
    return f"{value:.4f}"


def extract(errors):
    catalogues = [load_catalogue(p) for p in CATALOGUES]
    root = ET.parse(LOCATIONS).getroot()
    counts = [0] * (len(catalogues) + 1)  # city names by catalogue, last: English kept
    rows, dropped, used_fixes, used_states = [], [], set(), set()
    seen, repeated = {}, []  # rows by (country, state, city); cities listed twice
    changed = 0  # cities whose zone is not the database's
    for country in root.iter("country"):
        code = text_of(country, "iso-code")
        if code in EXCLUDED_COUNTRIES:
            continue
        country_en, context = name_of(country)
        country_zh = chinese(catalogues, country_en, context)[0]
        country_zone = text_of(country, "tz-hint")
        groups = []
        for child in country:
            if child.tag == "city":
                groups.append((None, child))
            elif child.tag == "state":
                groups.extend((child, city) for city in child.findall("city"))
        for state, city in groups:
            state_en, state_zh = "", ""
            if state is not None:
                state_en, context = name_of(state)
                state_zh = chinese(catalogues, state_en, context)[0]
            city_en, context = name_of(city)
            city_zh, source = chinese(catalogues, city_en, context)
            own_zone = text_of(city, "tz-hint")
            zone = own_zone or (text_of(state, "tz-hint") if state is not None else None) or country_zone
            given = zone
            zone = ZONE_RENAMES.get(zone, zone)
            if not own_zone and (code, state_en) in STATE_ZONES:
                zone = STATE_ZONES[(code, state_en)]
                used_states.add((code, state_en))
            fix = (code, state_en, city_en)
            if fix in CITY_ZONES:
                zone = CITY_ZONES[fix]
                used_fixes.add(fix)
            where = f"{code} {state_en} {city_en}"
            if not zone:
                errors.append(f"{where}: no zone")
                continue
            try:
                lat, lon = text_of(city, "coordinates").split()
                lat, lon = coordinate(lat, 90.0), coordinate(lon, 180.0)
            except (AttributeError, ValueError):
                dropped.append(f"{where} ({text_of(city, 'coordinates')})")
                continue
            if any(abs(float(lat) - float(r[8])) < 0.1 and abs(float(lon) - float(r[9])) < 0.1
                   for r in seen.get(fix, [])):
                repeated.append(where)  # the database lists a few cities twice
                continue
            row = [code, country_zh, country_en, state_zh, state_en, city_zh, city_en, zone, lat, lon]
            seen.setdefault(fix, []).append(row)
            counts[source] += 1
            changed += zone != given
            rows.append(row)
    for state in sorted(set(STATE_ZONES) - used_states):
        errors.append(f"STATE_ZONES names a state none of whose cities it sets: {state}")
    for fix in sorted(set(CITY_ZONES) - used_fixes):
        errors.append(f"CITY_ZONES names a city the database does not have: {fix}")
    rows.sort(key=lambda r: (r[0], r[4], r[6], r[8], r[9]))
    print(f"{len(rows)} cities; Chinese names: {counts[0]} zh_CN, {counts[1]} zh_TW, "
          f"{counts[2]} English kept; {changed} zones renamed or set by region; dropped for bad coordinates: {', '.join(dropped) or 'none'}; "
          f"listed twice: {', '.join(repeated) or 'none'}")
    return rows


def write_tsv(path, rows):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(HEADER) + "\n")
        for row in rows:
            f.write("\t".join(row) + "\n")


# ---------------------------------------------------------------- checks

def read_tsv(path, errors):
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or lines[0].split("\t") != HEADER:
        raise Failure(f"{path}: the first line must be the header {' '.join(HEADER)}")
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        fields = line.split("\t")
        if len(fields) != len(HEADER):
            errors.append(f"line {number}: {len(fields)} fields, expected {len(HEADER)}")
            continue
        rows.append(fields)
    return rows


def system_zones():
    """The zones of zone.tab (those QTimeZone lists as available), or None."""
    table = os.path.join(ZONEINFO, "zone.tab")
    if not os.path.isfile(table):
        return None
    zones = set()
    with open(table, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#") and line.strip():
                zones.add(line.split("\t")[2].strip())
    return zones


def check(rows, errors):
    countries = {}
    known = system_zones()
    for number, row in enumerate(rows, start=2):
        code, country_zh, country_en, _, _, city_zh, city_en, zone, lat, lon = row
        where = f"line {number} ({code} {city_en})"
        if any(ch in field for field in row for ch in '"\\') or any(ord(ch) < 0x20 for f in row for ch in f):
            errors.append(f"{where}: a quote, backslash or control character")
        if not city_zh or not city_en or not country_zh or not country_en:
            errors.append(f"{where}: an empty name")
        if code in EXCLUDED_COUNTRIES:
            errors.append(f"{where}: {code} belongs to the place table")
        if countries.setdefault(code, (country_zh, country_en)) != (country_zh, country_en):
            errors.append(f"{where}: country names differ from the country's earlier rows")
        if code in OWN_ZONES and zone != OWN_ZONES[code]:
            errors.append(f"{where}: zone {zone}, expected {OWN_ZONES[code]}")
        if known is not None and (zone not in known or not os.path.isfile(os.path.join(ZONEINFO, zone))):
            errors.append(f"{where}: zone {zone} is not in the system's tzdata")
        try:
            coordinate(lat, 90.0), coordinate(lon, 180.0)
        except ValueError:
            errors.append(f"{where}: bad coordinates {lat} {lon}")
    keys = [(r[0], r[4], r[6], r[8], r[9]) for r in rows]
    if keys != sorted(keys):
        errors.append("rows are not in the order of country code, state, city and coordinates")
    for code in OWN_ZONES:
        if code not in countries:
            errors.append(f"no city of {code}")
    return countries


# ---------------------------------------------------------------- output

def c_string(text):
    return '"' + text + '"'


# Letters that keep no accent to drop: their plain spelling as English texts
# write it (Tromsø as Tromso, Łódź as Lodz, Straße as Strasse).
PLAIN_LETTERS = {"ø": "o", "Ø": "O", "ß": "ss", "ð": "d", "Ð": "D", "æ": "ae", "Æ": "AE", "ł": "l", "Ł": "L",
                 "þ": "th", "Þ": "Th", "œ": "oe", "Œ": "OE", "đ": "d", "Đ": "D", "ı": "i", "‘": "'", "’": "'"}


def ascii_spelling(name):
    """An English name in plain ASCII letters, as a user without the accents types it."""
    decomposed = unicodedata.normalize("NFD", name)
    plain = "".join(PLAIN_LETTERS.get(ch, ch) for ch in decomposed if unicodedata.category(ch) != "Mn")
    if not plain.isascii():
        raise Failure(f"{name}: no plain spelling for {''.join(sorted(set(ch for ch in plain if not ch.isascii())))}"
                      " (add it to PLAIN_LETTERS)")
    return plain


def write_cpp(path, rows, countries):
    codes = sorted(countries)
    index = {code: i for i, code in enumerate(codes)}
    out = [
        "// Generated by tools/gen_world_places/gen_world_places.py from world_places.tsv; do not edit.",
        "// The world place list: countries (code, Chinese and English name), and cities",
        "// (country, state and city names, IANA zone, latitude, longitude). Texts are UTF-8;",
        "// each English name is followed by its plain ASCII spelling.",
        "",
        '#include "WorldPlacesData.h"',
        "",
        "namespace WorldPlaces {",
        "",
        "namespace {",
        "",
        "// clang-format off",
        "const CountryRecord Countries[] = {",
    ]
    for code in codes:
        zh, en = countries[code]
        out.append(f"    {{{c_string(code)}, {c_string(zh)}, {c_string(en)}, {c_string(ascii_spelling(en))}}},")
    out.append("};")
    out.append("")
    out.append("const PlaceRecord Places[] = {")
    for row in rows:
        code, _, _, state_zh, state_en, city_zh, city_en, zone, lat, lon = row
        fields = [str(index[code]), c_string(state_zh), c_string(state_en), c_string(city_zh), c_string(city_en),
                  c_string(ascii_spelling(city_en)), c_string(zone), lat, lon]
        out.append("    {" + ", ".join(fields) + "},")
    out.append("};")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::span<const CountryRecord> AllCountries() { return Countries; }")
    out.append("")
    out.append("std::span<const PlaceRecord> AllPlaces() { return Places; }")
    out.append("")
    out.append("}  // namespace WorldPlaces")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--extract", action="store_true",
                        help=f"read {LOCATIONS} and its catalogues and write the city list first")
    parser.add_argument("--tsv-output", default=DEFAULT_TSV, help="the city list --extract writes")
    parser.add_argument("--input", default=None, help="the city list to read (default data/world_places.tsv)")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()
    errors = []
    try:
        if args.extract:
            rows = extract(errors)
            if errors:
                raise Failure("\n".join(errors))
            write_tsv(args.tsv_output, rows)
            source = args.tsv_output
        else:
            source = args.input or DEFAULT_TSV
        rows = read_tsv(source, errors)
        countries = check(rows, errors)
        if errors:
            raise Failure("\n".join(errors))
        write_cpp(args.output, rows, countries)
    except (Failure, OSError) as e:
        print(f"gen_world_places: {e}", file=sys.stderr)
        return 1
    print(f"{args.output}: {len(countries)} countries, {len(rows)} cities")
    return 0


if __name__ == "__main__":
    sys.exit(main())
