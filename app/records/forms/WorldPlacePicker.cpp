#include "WorldPlacePicker.h"

#include "WorldPlaces.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

namespace {

const QString kChina = QStringLiteral("CN");
constexpr int kCandidateLimit = 30;

}  // namespace

WorldPlacePicker::WorldPlacePicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("worldPlace"));
    cbCountry = new QComboBox(this);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    cbCountry->addItem(QStringLiteral("全部国家"), QString());
    cbCountry->addItem(QStringLiteral("中国"), kChina);
    // By the pinyin of their Chinese names, as a Chinese reader looks for them.
    QList<WorldPlaces::Country> countries = WorldPlaces::Countries();
    const QCollator pinyin(QLocale(QLocale::Chinese, QLocale::China));
    std::stable_sort(countries.begin(), countries.end(),
                     [&](const auto &a, const auto &b) { return pinyin.compare(a.NameZh, b.NameZh) < 0; });
    for (const WorldPlaces::Country &country : countries) {
        cbCountry->addItem(country.NameZh, country.Code);
        cbCountry->setItemData(cbCountry->count() - 1, country.NameEn, Qt::ToolTipRole);
    }
    cbCountry->setMaxVisibleItems(20);

    cbWorldCity = new QComboBox(this);
    cbWorldCity->setObjectName(QStringLiteral("cbWorldCity"));
    cbWorldCity->setEditable(true);
    cbWorldCity->setInsertPolicy(QComboBox::NoInsert);
    cbWorldCity->setMinimumContentsLength(14);
    cbWorldCity->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbWorldCity->lineEdit()->setPlaceholderText(QStringLiteral("中文、英文或拼音首字母"));
    cbWorldCity->setToolTip(QStringLiteral("输入城市名（如 温哥华、vancouver、wgh），从候选中选择"));
    // The candidates come from the world list's search, not from the items.
    m_candidates = new QStandardItemModel(this);
    candidates = new QCompleter(m_candidates, this);
    candidates->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    candidates->setMaxVisibleItems(12);
    // Not the line edit's own completer: the text typed stays as typed
    // while the candidates are walked, and the list is as wide as they are.
    cbWorldCity->setCompleter(nullptr);
    candidates->setWidget(cbWorldCity->lineEdit());

    auto *countryLabel = new QLabel(QStringLiteral("国家:"), this);
    countryLabel->setBuddy(cbCountry);
    auto *cityLabel = new QLabel(QStringLiteral("城市:"), this);
    cityLabel->setBuddy(cbWorldCity);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(countryLabel);
    row->addWidget(cbCountry);
    row->addWidget(cityLabel);
    row->addWidget(cbWorldCity, 1);

    connect(cbCountry, &QComboBox::activated, this, &WorldPlacePicker::countryPicked);
    connect(cbWorldCity->lineEdit(), &QLineEdit::textEdited, this, &WorldPlacePicker::cityTyped);
    connect(cbWorldCity->lineEdit(), &QLineEdit::editingFinished, this, &WorldPlacePicker::TakeTypedName);
    connect(cbWorldCity, &QComboBox::activated, this,
            [this](int item) { choose(cbWorldCity->itemData(item).toInt()); });
    connect(candidates, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { choose(index.data(Qt::UserRole).toInt()); });
}

QString WorldPlacePicker::StoredName(int place)
{
    const WorldPlaces::Place p = WorldPlaces::PlaceAt(place);
    return p.CountryZh + u'/' + p.CityZh;
}

int WorldPlacePicker::FindStored(const QString &name, double longitude, double latitude)
{
    const qsizetype slash = name.indexOf(u'/');
    if (slash < 0)
        return -1;
    const QString city = name.mid(slash + 1);
    int found = -1;
    double nearest = 0;
    for (int place : WorldPlaces::CitiesOf(name.left(slash))) {
        const WorldPlaces::Place p = WorldPlaces::PlaceAt(place);
        const double distance = std::fabs(p.Longitude - longitude) + std::fabs(p.Latitude - latitude);
        if (p.CityZh == city && (found < 0 || distance < nearest)) {
            found = place;
            nearest = distance;
        }
    }
    return found;
}

QString WorldPlacePicker::Problem() const
{
    if (m_place >= 0 || m_unlisted)
        return {};
    const QString typed = cbWorldCity->currentText().trimmed();
    if (typed.isEmpty())
        return QStringLiteral("出生地在国外，请选择国家和城市");
    if (candidatesOf(typed).isEmpty())
        return QStringLiteral("没有找到城市“%1”，可输入中文、英文或拼音首字母").arg(typed);
    return QStringLiteral("城市“%1”尚未选定，请从候选中选择").arg(typed);
}

void WorldPlacePicker::ShowPlace(int place)
{
    m_place = place;
    m_unlisted = false;
    candidates->popup()->hide();
    if (place < 0) {
        showCountry(m_listed);
        cbWorldCity->setCurrentIndex(-1);
        cbWorldCity->setEditText(QString());
        return;
    }
    const QString code = WorldPlaces::PlaceAt(place).CountryCode;
    listCities(code);
    showCountry(code);
    cbWorldCity->setCurrentIndex(cbWorldCity->findData(place));
    cbWorldCity->setEditText(WorldPlaces::CityLabel(place));
}

void WorldPlacePicker::ShowUnlisted(const QString &name)
{
    ShowPlace(-1);
    m_unlisted = true;
    cbWorldCity->setEditText(name);
}

void WorldPlacePicker::showCountry(const QString &code)
{
    const int item = cbCountry->findData(code);
    cbCountry->setCurrentIndex(std::max(item, 0));
}

void WorldPlacePicker::listCities(const QString &code)
{
    if (code == m_listed)
        return;
    m_listed = code;
    // The text in the box stays as it is while its list changes.
    const QString typed = cbWorldCity->currentText();
    cbWorldCity->clear();
    if (!code.isEmpty())
        for (int place : WorldPlaces::CitiesOf(code))
            cbWorldCity->addItem(WorldPlaces::CityLabel(place), place);
    cbWorldCity->setCurrentIndex(-1);
    cbWorldCity->setEditText(typed);
}

void WorldPlacePicker::countryPicked(int item)
{
    const QString code = cbCountry->itemData(item).toString();
    if (code == kChina) {
        // The box goes on showing the country of the place abroad, for when
        // the user comes back to it.
        showCountry(m_place >= 0 ? WorldPlaces::PlaceAt(m_place).CountryCode : m_listed);
        emit chinaChosen();
        return;
    }
    listCities(code);
    if (m_place >= 0 && !code.isEmpty() && WorldPlaces::PlaceAt(m_place).CountryCode != code) {
        // A city of another country does not stay with the country picked.
        m_place = -1;
        cbWorldCity->setEditText(QString());
        emit placeEdited();
    }
}

QList<int> WorldPlacePicker::candidatesOf(const QString &text) const
{
    const QString country = cbCountry->currentData().toString();
    if (text.contains(u'/') || text.contains(u'／') || country.isEmpty())
        return WorldPlaces::Search(text, kCandidateLimit);
    // Within the country shown; anywhere when it has no such city.
    const QList<int> within = WorldPlaces::Search(country + u'/' + text, kCandidateLimit);
    return within.isEmpty() ? WorldPlaces::Search(text, kCandidateLimit) : within;
}

void WorldPlacePicker::cityTyped(const QString &text)
{
    m_place = -1;
    m_unlisted = false;
    m_candidates->clear();
    QAbstractItemView *list = candidates->popup();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int place : candidatesOf(text)) {
        // The English name beside the Chinese, for a name typed in English.
        const WorldPlaces::Place p = WorldPlaces::PlaceAt(place);
        QString label = WorldPlaces::PlaceLabel(place);
        if (p.CityEn != p.CityZh)
            label += QStringLiteral("  ") + p.CityEn;
        auto *item = new QStandardItem(label);
        item->setData(place, Qt::UserRole);
        m_candidates->appendRow(item);
        widest = std::max(widest, metrics.horizontalAdvance(label));
    }
    if (m_candidates->rowCount() == 0) {
        list->hide();
    } else {
        // As wide as the candidates, which are longer than the box.
        QRect under = cbWorldCity->lineEdit()->rect();
        under.setWidth(std::max(under.width(), widest + 4 * metrics.averageCharWidth()
                                                   + list->verticalScrollBar()->sizeHint().width()));
        candidates->complete(under);
    }
    emit placeEdited();
}

void WorldPlacePicker::TakeTypedName()
{
    const QString typed = cbWorldCity->currentText().trimmed();
    if (m_place >= 0 || m_unlisted || typed.isEmpty())
        return;
    int only = -1;
    for (int place : candidatesOf(typed)) {
        const WorldPlaces::Place p = WorldPlaces::PlaceAt(place);
        if (typed != p.CityZh && typed.compare(p.CityEn, Qt::CaseInsensitive) != 0
            && typed != WorldPlaces::CityLabel(place) && typed != WorldPlaces::PlaceLabel(place))
            continue;
        if (only >= 0)
            return;
        only = place;
    }
    if (only >= 0)
        choose(only);
}

void WorldPlacePicker::choose(int place)
{
    if (place < 0)
        return;
    ShowPlace(place);
    emit placeEdited();
}
