#include "InfoPageFrm.h"

#include "TrueSolarGroup.h"

#include "BirthInstant.h"
#include "ErrorPath.h"
#include "FeeAmount.h"
#include "JingWei.h"
#include "RecordStore.h"
#include "StorableText.h"
#include "UsersCursor.h"

#include <star.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <cmath>

namespace {

int fieldSize(UsersField field) { return FieldInfo(field).size; }

QString feeText(double fee) { return QString::number(fee, 'f', 2); }

double feeValue(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

void setComboText(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
    if (box->currentText() != text)
        box->setEditText(text);
}

}  // namespace

TInfoPage::TInfoPage(UsersCursor &grid, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_gridAlive(&grid), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("InfoPage"));
    buildControls();
    connectControls();
    connectCursor();
    m_grid.SetBeforePost([this](UsersRecord &record) { tblGridBeforePost(record); });
    showFields();
    if (m_grid.Active() && m_grid.RecNo() >= 0)
        tblGridAfterScroll();
    updateEnabled();
}

TInfoPage::~TInfoPage()
{
    if (m_gridAlive)
        m_gridAlive->SetBeforePost({});
}

// ---------------------------------------------------------------------------
// Controls

void TInfoPage::connectControls()
{
    for (const auto &[edit, field] : std::as_const(m_textBoxes)) {
        const UsersField f = field;
        QLineEdit *e = edit;
        connect(edit, &QLineEdit::textEdited, this,
                [this, f, e](const QString &text) { writeField(f, keepStorable(e, e, text)); });
    }
    connect(edtZip, &QLineEdit::textChanged, this, &TInfoPage::edtZipChange);

    connect(cbSex, &QComboBox::activated, this,
            [this](int index) { writeField(UsersField::Sex, SexFromText(cbSex->itemText(index))); });
    connect(dtpCome, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (!m_filling)
            writeField(UsersField::Come, KeloDate(date));
    });
    connect(edtFee, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_feeTyped = true;
        writeField(UsersField::Fee, feeValue(text));
    });
    connect(cbPrivacy, &QCheckBox::clicked, this, [this](bool on) { writeField(UsersField::Privacy, on); });

    // The birth controls: any user change puts the record into edit state.
    connect(cbDateType, &QComboBox::activated, this, &TInfoPage::cbDateTypeChange);
    for (QComboBox *box : {cbYear, cbMonth, cbDay, cbHour, cbMinute}) {
        connect(box, &QComboBox::activated, this, &TInfoPage::BirthdayChange);
        connect(box->lineEdit(), &QLineEdit::textEdited, this, &TInfoPage::BirthdayChange);
    }
    connect(cbLeap, &QCheckBox::clicked, this, &TInfoPage::BirthdayChange);
    for (QComboBox *box : {cbDateType, cbYear, cbMonth, cbDay, cbHour, cbMinute, cbProvince, cbCity})
        connect(box, &QComboBox::currentTextChanged, this, [this] {
            if (!m_filling)
                updateCastTime();
        });
    connect(cbLeap, &QCheckBox::toggled, this, [this] {
        if (!m_filling)
            updateCastTime();
    });

    // True solar time and the conventions: stored with the record.
    connect(grpTrueSolar, &TrueSolarGroup::factsEdited, this, &TInfoPage::storeFacts);
    connect(cbHourUnknown, &QCheckBox::clicked, this, [this] {
        enableTimeOfDay();
        storeFacts();
    });
    connect(grpTrueSolar, &TrueSolarGroup::makeDefault, this, &TInfoPage::newMemberDefaultsChosen);

    // Province and city: typed or picked.
    auto provinceChosen = [this](const QString &text) {
        writeField(UsersField::Province, text);
        cbProvinceChange(text);
        updateCastTime();
    };
    connect(cbProvince->lineEdit(), &QLineEdit::textEdited, this,
            [this, provinceChosen](const QString &text) {
                provinceChosen(keepStorable(cbProvince, cbProvince->lineEdit(), text));
            });
    connect(cbProvince, &QComboBox::textActivated, this, provinceChosen);
    auto cityChosen = [this](const QString &text) {
        m_chosenCity = text;
        writeField(UsersField::City, text);
        cbCityChange(text);
        updateCastTime();
    };
    connect(cbCity->lineEdit(), &QLineEdit::textEdited, this, [this, cityChosen](const QString &text) {
        cityChosen(keepStorable(cbCity, cbCity->lineEdit(), text));
    });
    connect(cbCity, &QComboBox::textActivated, this, cityChosen);

    // The notes: the address is cut to its field's size as it is typed.
    connect(memAddr, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            writeField(UsersField::Addr, keepStorable(memAddr, fieldSize(UsersField::Addr)));
    });
    connect(memMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            writeField(UsersField::Memo, keepStorable(memMemo, 0));
    });
}

void TInfoPage::connectCursor()
{
    connect(&m_grid, &UsersCursor::afterScroll, this, [this] {
        showFields();
        tblGridAfterScroll();
        updateEnabled();
    });
    connect(&m_grid, &UsersCursor::listReset, this, [this] {
        // The rows were read again (a save, a change through the tree, a
        // closed or newly opened file): show the record as stored.
        if (!m_grid.Editing())
            showFields();
        updateEnabled();
    });
    connect(&m_grid, &UsersCursor::stateChanged, this, &TInfoPage::onStateChanged);
    connect(&m_grid, &UsersCursor::bufferChanged, this, [this] {
        // Fields written by others (a new member's defaults) are shown; the
        // page's own writes are already on screen. A birth written into the
        // record that way is shown in the birth controls too, so that the
        // save stores it rather than what the controls held before.
        if (m_writing)
            return;
        showFields();
        const double birthday = m_grid.Current().Birthday;
        if (birthday != m_seenBirthday)
            ShowBirthday(birthday);
        m_seenBirthday = birthday;
    });
}

void TInfoPage::onStateChanged()
{
    const bool inserting = m_grid.state() == UsersCursor::State::Insert;
    if (inserting && !m_wasInserting) {
        // A new record never shows the previous member's birth.
        showFields();
        ShowBirthday(KeloDateTime(QDateTime::currentDateTime()));
        m_seenBirthday = m_grid.Current().Birthday;
    } else if (!m_grid.Editing() && !m_grid.ControlsDisabled()) {
        // After a save or a cancel the page shows the record as stored, its
        // birth in the Gregorian calendar. Within a batch move the cursor
        // tells where it came to rest once display updates resume.
        showFields();
        tblGridAfterScroll();
    }
    m_wasInserting = inserting;
    updateEnabled();
}

void TInfoPage::updateEnabled()
{
    // A file opened read-only is shown, not edited.
    setEnabled(m_grid.Active() && !m_grid.store().IsReadOnly() && (m_grid.Editing() || m_grid.RecNo() >= 0));
}

void TInfoPage::showFields()
{
    const UsersRecord &r = m_grid.Current();
    ++m_filling;
    for (const auto &[edit, field] : std::as_const(m_textBoxes)) {
        const QString text = r.value(field).toString();
        if (edit->text() != text)
            edit->setText(text);
    }
    cbSex->setCurrentIndex(r.Sex ? 0 : 1);
    const QDate come = KeloToDate(r.Come);
    if (dtpCome->date() != come)
        dtpCome->setDate(come);
    // While the fee is being typed it stays as typed; a shown record has it
    // as an amount.
    if (!m_grid.Editing() || feeValue(edtFee->text()) != r.Fee)
        edtFee->setText(feeText(r.Fee));
    if (!m_grid.Editing())
        m_feeTyped = false;
    cbPrivacy->setChecked(r.Privacy);
    if (cbProvince->currentText() != r.Province)
        setComboText(cbProvince, r.Province);
    if (cbCity->currentText() != r.City)
        setComboText(cbCity, r.City);
    m_chosenCity = r.City;
    if (memAddr->toPlainText() != r.Addr)
        memAddr->setPlainText(r.Addr);
    if (memMemo->toPlainText() != r.Memo)
        memMemo->setPlainText(r.Memo);
    // A record not being edited shows its facts as stored (coordinates
    // typed in the way every coordinate is shown).
    if (!m_grid.Editing() || shownFacts() != r.Facts)
        showFacts(r.Facts);
    --m_filling;
    updateCastTime();
}

BirthFacts TInfoPage::shownFacts() const
{
    // Facts the page does not show stay as the record has them.
    BirthFacts facts = grpTrueSolar->Facts(m_grid.Current().Facts);
    facts.HourUnknown = cbHourUnknown->isChecked();
    return facts;
}

void TInfoPage::showFacts(const BirthFacts &facts)
{
    grpTrueSolar->ShowFacts(facts);
    cbHourUnknown->setChecked(facts.HourUnknown);
    enableTimeOfDay();
}

void TInfoPage::enableTimeOfDay()
{
    // An unknown hour is entered as none: the boxes keep what they hold for
    // when the box is unticked again.
    cbHour->setEnabled(!cbHourUnknown->isChecked());
    cbMinute->setEnabled(!cbHourUnknown->isChecked());
}

void TInfoPage::storeFacts()
{
    if (!m_filling && ensureEditing()) {
        ++m_writing;
        RunGuarded(m_dialogs, [&] { m_grid.SetFacts(shownFacts()); });
        --m_writing;
    }
    updateCastTime();
}

void TInfoPage::updateCastTime()
{
    std::optional<double> civil;
    try {
        civil = CombineBirthday(birthToCombine(), &Dll_LunarToSolar);
    } catch (const std::exception &) {
        // Not a date yet: nothing to cast.
    }
    // The place as it will be stored: a city only shown in its box is not
    // the member's until picked or typed.
    const UsersRecord &r = m_grid.Current();
    grpTrueSolar->ShowCastTime(civil, r.Province, r.City, cbHourUnknown->isChecked());
}

void TInfoPage::showCities(const QStringList &cities, const QString &shown)
{
    ++m_filling;
    cbCity->clear();
    cbCity->addItems(cities);
    setComboText(cbCity, shown);
    --m_filling;
}

// ---------------------------------------------------------------------------
// Characters the file cannot hold

QString TInfoPage::keepStorable(QWidget *control, QLineEdit *edit, const QString &text)
{
    const QStringList unstorable = UnstorableCharacters(text);
    if (unstorable.isEmpty())
        return text;
    const QString kept = WithoutUnstorable(text);
    const int cursor = int(WithoutUnstorable(text.left(edit->cursorPosition())).size());
    ++m_filling;
    edit->setText(kept);
    edit->setCursorPosition(cursor);
    --m_filling;
    warnUnstorable(control, unstorable);
    return edit->text();
}

QString TInfoPage::keepStorable(QPlainTextEdit *memo, int maxBytes)
{
    const QString text = memo->toPlainText();
    const QStringList unstorable = UnstorableCharacters(text);
    const QString kept = StorableText(text, maxBytes);
    if (kept != text) {
        const int cursor = int(WithoutUnstorable(text.left(memo->textCursor().position())).size());
        ++m_filling;
        memo->setPlainText(kept);
        QTextCursor c = memo->textCursor();
        c.setPosition(std::min<int>(cursor, int(kept.size())));
        memo->setTextCursor(c);
        --m_filling;
    }
    warnUnstorable(memo, unstorable);
    return kept;
}

void TInfoPage::warnUnstorable(QWidget *control, const QStringList &characters)
{
    if (characters.isEmpty())
        return;
    QString field = LabelOf(control) ? LabelOf(control)->text() : control->objectName();
    if (field.endsWith(u':'))
        field.chop(1);
    m_dialogs.warning(UnstorableWarning(field, characters));
}

bool TInfoPage::ensureEditing()
{
    if (m_grid.Editing())
        return true;
    if (!m_grid.Active() || m_grid.RecNo() < 0)
        return false;
    RunGuarded(m_dialogs, [this] { m_grid.Edit(); });
    return m_grid.Editing();
}

void TInfoPage::writeField(UsersField field, const QVariant &value)
{
    if (m_filling || !ensureEditing())
        return;
    QVariant stored = value;
    if (FieldInfo(field).kind == UsersFieldKind::String)
        stored = StorableText(value.toString(), fieldSize(field));
    ++m_writing;
    RunGuarded(m_dialogs, [&] { m_grid.SetFieldValue(field, stored); });
    --m_writing;
}

// ---------------------------------------------------------------------------
// Birth

void TInfoPage::ShowBirthday(double instant) { showBirthEntry(ShownBirthday(instant, &EngineSolarToLunar)); }

void TInfoPage::showBirthEntry(const BirthEntry &e)
{
    ++m_filling;
    cbDateType->setCurrentIndex(int(e.calendar));
    setComboText(cbYear, e.year);
    setComboText(cbMonth, e.month);
    setComboText(cbDay, e.day);
    setComboText(cbHour, e.hour);
    setComboText(cbMinute, e.minute);
    cbLeap->setChecked(e.leap);
    m_birthCalendar = e.calendar;
    --m_filling;
    updateCastTime();
}

void TInfoPage::cbDateTypeChange(int index)
{
    if (m_filling)
        return;
    // The numbers shown are turned into the same day in the other calendar,
    // so that a save keeps the birth. Numbers that are no date of their
    // calendar are left as they are, for the check to judge in the new one.
    const BirthCalendar to = index == 1 ? BirthCalendar::Lunar : BirthCalendar::Gregorian;
    if (to != m_birthCalendar) {
        BirthEntry shown = Birth();
        shown.calendar = m_birthCalendar;
        if (const auto converted = ConvertBirthEntry(shown, to, &Dll_LunarToSolar, &EngineSolarToLunar))
            showBirthEntry(*converted);
        m_birthCalendar = to;
    }
    BirthdayChange();
}

BirthEntry TInfoPage::birthToCombine() const
{
    BirthEntry e = Birth();
    if (cbHourUnknown->isChecked())
        e.hour = e.minute = QStringLiteral("0");
    return e;
}

BirthEntry TInfoPage::Birth() const
{
    BirthEntry e;
    e.calendar = cbDateType->currentIndex() == 1 ? BirthCalendar::Lunar : BirthCalendar::Gregorian;
    e.year = cbYear->currentText();
    e.month = cbMonth->currentText();
    e.day = cbDay->currentText();
    e.hour = cbHour->currentText();
    e.minute = cbMinute->currentText();
    e.leap = cbLeap->isChecked();
    return e;
}

void TInfoPage::tblGridAfterScroll()
{
    const UsersRecord &r = m_grid.Current();
    showCities(JingWei::ListCities(cbProvince->currentText()), r.City);
    ShowBirthday(r.Birthday);
    m_seenBirthday = r.Birthday;
}

void TInfoPage::BirthdayChange()
{
    if (!m_filling)
        ensureEditing();
}

void TInfoPage::tblGridBeforePost(UsersRecord &record)
{
    // Digits still being typed in the date box and a city abroad typed in
    // full are settled first; what they write into the edit buffer is
    // stored with the rest.
    dtpCome->interpretText();
    grpTrueSolar->SettleTyped();
    record.Come = m_grid.Current().Come;
    record.Facts = m_grid.Current().Facts;
    if (record.Name.isEmpty())
        throw KeloError(BirthMessages::EmptyName);
    // A typed fee is stored only as typed: the store's number keeps about 15
    // digits, and 99999999999999.99 would come back a cent less.
    if (const QString fee = edtFee->text().trimmed(); m_feeTyped && feeValue(fee) != 0.0)
        record.Fee = FeeAmountOf(QStringLiteral("收费"), fee);
    record.Birthday = CombineBirthday(birthToCombine(), &Dll_LunarToSolar);
    // A coordinate that is no number, a birth abroad without its zone or
    // city: the place last read is not stored in their stead.
    if (const QString problem = grpTrueSolar->Problem(); !problem.isEmpty())
        throw KeloError(problem);
    if (const QString never = NeverShownBirthTime(record.Birthday, record.Facts); !never.isEmpty())
        throw KeloError(never);
}

// ---------------------------------------------------------------------------
// Province, city and postal code

void TInfoPage::cbProvinceChange(const QString &province)
{
    // The city shown is stored with the province, so that the place the
    // chart is cast for is the one on screen; a city of another province
    // never stays. A new city brings its postal code, as when it is picked.
    const JingWei::CityChoice choice = JingWei::ProvinceChanged(province, m_chosenCity);
    showCities(choice.Cities, choice.ShownCity);
    if (choice.ShownCity == m_grid.Current().City)
        return;
    writeField(UsersField::City, choice.ShownCity);
    cbCityChange(choice.ShownCity);
}

void TInfoPage::cbCityChange(const QString &city)
{
    const auto zip = JingWei::CityChanged(cbProvince->currentText(), city);
    if (!zip)
        return;
    writeField(UsersField::Zip, *zip);
    // The code written here is no postal code typed by the user: it does not
    // look the place up again.
    ++m_zipHandlerOff;
    edtZip->setText(*zip);
    --m_zipHandlerOff;
}

void TInfoPage::edtZipChange(const QString &zip)
{
    if (m_filling || m_zipHandlerOff)
        return;
    const auto fill = JingWei::ZipChanged(zip);
    if (!fill)
        return;
    writeField(UsersField::Province, fill->Province);
    writeField(UsersField::City, fill->City);
    m_chosenCity = fill->City;
    ++m_filling;
    setComboText(cbProvince, fill->Province);
    --m_filling;
    showCities(fill->Cities, fill->City);
    updateCastTime();
}
