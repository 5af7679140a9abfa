#pragma once
// The details page over the grid cursor of a new kvr file in a temporary
// folder, with its dialogs answered by script, and the ways a user changes
// its controls.

#include "ErrorPath.h"
#include "InfoPageFrm.h"
#include "RecordSession.h"
#include "ScriptedDialogs.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

inline double InstantOf(int y, int m, int d, int hour, int minute)
{
    return KeloDate(QDate(y, m, d)) + (hour * 60 + minute) / 1440.0;
}

// The facts of a birth cast by true solar time at coordinates typed.
inline BirthFacts TypedPlace(double longitude, double latitude)
{
    BirthFacts facts;
    facts.TrueSolarTime = facts.HasPlace = true;
    facts.Longitude = longitude;
    facts.Latitude = latitude;
    return facts;
}

// Replaces the text of a line edit as the user does: select all, type.
inline void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        typeText(edit, text);
}

inline void TypeInto(QComboBox *box, const QString &text) { TypeInto(box->lineEdit(), text); }

// The label is drawn in red: some of its pixels are clearly red.
inline bool IsDrawnRed(QLabel *label)
{
    const QImage image = label->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 120 && c.green() < 60 && c.blue() < 60)
                return true;
        }
    return false;
}

// Picks an item of a combo box as from its drop-down list.
inline void Pick(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
    emit box->textActivated(box->itemText(index));
}

struct InfoPageFixture {
    QTemporaryDir dir;
    RecordSession store;
    ScriptedDialogs dialogs;
    std::unique_ptr<TInfoPage> page;

    InfoPageFixture()
    {
        const QString file = dir.filePath(QStringLiteral("page.kvr"));
        if (RecordStore::NewDatabase(file) && store.OpenDatabase(file, QString()))
            store.ApplyGridFilter();
    }
    ~InfoPageFixture() { page.reset(); }

    UsersCursor &grid() { return store.tblGrid; }

    // A member stored before the page is shown (no check runs).
    RecordId addMember(const QString &name, double birthday)
    {
        grid().Append();
        grid().SetFieldValue(UsersField::ParentID, 3);
        grid().SetFieldValue(UsersField::Type, int(TypeMember));
        grid().SetFieldValue(UsersField::Name, name);
        grid().SetFieldValue(UsersField::Birthday, birthday);
        grid().SetFieldValue(UsersField::Sex, true);
        grid().Post();
        return grid().CurrentID();
    }

    // Changes a stored member as another program would, before the page
    // shows it (no check runs).
    void rewrite(RecordId id, const std::function<void(UsersRecord &)> &change)
    {
        UsersRecord r = store.tdbMain.ReadRecord(id);
        change(r);
        store.tdbMain.UpdateRecord(r);
        grid().Refresh();
    }

    // The page, shown on the member.
    TInfoPage &show(RecordId id)
    {
        page = std::make_unique<TInfoPage>(grid(), dialogs);
        page->show();
        grid().Locate(UsersField::ID, id);
        return *page;
    }

    // Saves as the save command does; the error box gets any refusal.
    bool save()
    {
        return RunGuarded(dialogs, [this] { store.SaveRecord(); });
    }

    // The seven birth controls: calendar, year, month, day, hour, minute and
    // "leap" when the leap box is ticked.
    QStringList birthShown() const
    {
        return {page->cbDateType->currentText(),
                page->cbYear->currentText(),
                page->cbMonth->currentText(),
                page->cbDay->currentText(),
                page->cbHour->currentText(),
                page->cbMinute->currentText(),
                page->cbLeap->isChecked() ? QStringLiteral("leap") : QString()};
    }
};
