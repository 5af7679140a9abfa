// Characters a records file cannot hold (outside GBK: ñ, 𠮷, emoji) typed or
// pasted into the details page: the user is told which characters of which
// field cannot be stored, once for each edit that brings them, and the rest
// of the text is kept and saved. Ordinary text, GBK's accented pinyin
// letters included, is taken without a word.

#include "InfoPageFixture.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

// Text committed at once, as an input method hands over a character outside
// the basic plane (both halves of its surrogate pair in one event).
void commitText(QWidget *widget, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

// Text pasted from the clipboard with Ctrl+V.
void paste(QWidget *widget, const QString &text)
{
    QApplication::clipboard()->setText(text);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

QString shownText(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->currentText();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    return {};
}

QWidget *inputOf(QWidget *control)
{
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->lineEdit();
    return control;
}

}  // namespace

class TestUnstorableText : public QObject {
    Q_OBJECT

private slots:
    void toldAndTheRestKept_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("how");  // typed: key by key; committed: at once; pasted
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("unstorable");

        QTest::newRow("ñ typed into the name")
            << "edtName"
            << "typed"
            << "张ñ三"
            << "张三" << int(UsersField::Name) << "姓名" << QStringList{"ñ"};
        QTest::newRow("emoji pasted into the nickname")
            << "edtNickname"
            << "pasted"
            << "ab😀cd"
            << "abcd" << int(UsersField::Nickname) << "网名" << QStringList{"😀"};
        QTest::newRow("é kept, ñ told in an e-mail address")
            << "edtEmail1"
            << "pasted"
            << "josé.muñoz@qq.com"
            << "josé.muoz@qq.com" << int(UsersField::Email1) << "Email1" << QStringList{"ñ"};
        QTest::newRow("𠮷 committed into the city")
            << "cbCity"
            << "committed"
            << "𠮷野"
            << "野" << int(UsersField::City) << "城市" << QStringList{"𠮷"};
        QTest::newRow("ß pasted into the province")
            << "cbProvince"
            << "pasted"
            << "ßß北"
            << "北" << int(UsersField::Province) << "省/自治区" << QStringList{"ß"};
        QTest::newRow("ñ typed into the street address")
            << "memAddr"
            << "typed"
            << "中山路ñ号"
            << "中山路号" << int(UsersField::Addr) << "街道地址" << QStringList{"ñ"};
        QTest::newRow("two characters pasted into the notes")
            << "memMemo"
            << "pasted"
            << "备注😀和𠮷"
            << "备注和" << int(UsersField::Memo) << "附注" << QStringList{"😀", "𠮷"};
    }

    void toldAndTheRestKept()
    {
        QFETCH(QString, control);
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(QString, kept);
        QFETCH(int, field);
        QFETCH(QString, label);
        QFETCH(QStringList, unstorable);

        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), InstantOf(1975, 3, 8, 10, 30));
        TInfoPage &page = f.show(id);
        QWidget *box = page.findChild<QWidget *>(control);
        QVERIFY(box);
        QWidget *input_ = inputOf(box);
        input_->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(input_))
            edit->clear();
        if (how == "typed")
            typeText(input_, input);
        else if (how == "committed")
            commitText(input_, input);
        else
            paste(input_, input);

        QCOMPARE(shownText(box), kept);
        const QStringList warnings = f.dialogs.texts("warning");
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains(QStringLiteral("“%1”").arg(label)), qPrintable(warnings[0]));
        for (const QString &c : unstorable)
            QVERIFY2(warnings[0].contains(QStringLiteral("“%1”").arg(c)), qPrintable(warnings[0]));
        QCOMPARE(f.dialogs.calls.size(), 1);

        // Typing on after the warning asks nothing more.
        typeText(input_, QStringLiteral("一2"));
        QCOMPARE(shownText(box), kept + QStringLiteral("一2"));
        QCOMPARE(f.dialogs.calls.size(), 1);
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).value(UsersField(field)).toString(),
                 kept + QStringLiteral("一2"));
    }

    void ordinaryTextIsTakenQuietly()
    {
        InfoPageFixture f;
        const RecordId id = f.addMember(QStringLiteral("张三"), InstantOf(1975, 3, 8, 10, 30));
        TInfoPage &page = f.show(id);
        TypeInto(page.edtName, QStringLiteral("Lǚ Bù 吕布"));
        TypeInto(page.edtEmail2, QStringLiteral("lv.bu@163.com"));
        page.memMemo->setFocus();
        typeText(page.memMemo, QStringLiteral("第一行·—"));
        QVERIFY(f.dialogs.calls.isEmpty());
        QVERIFY(f.save());
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Name, QStringLiteral("Lǚ Bù 吕布"));
        QCOMPARE(f.store.tdbMain.ReadRecord(id).Memo, QStringLiteral("第一行·—"));
    }
};

QTEST_MAIN(TestUnstorableText)
#include "tst_unstorable_text.moc"
