// The two cursors over a real kvr file: the values of a fresh record, the
// filters of the tree and the list, text cut and refused as it is stored,
// the list's name order, the before-post check, moving, locating and
// bookmarks, sex as text, and the tree's copy, move and delete of subtrees.

#include "Gbk.h"
#include "KeloError.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

class tst_cursors : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void freshRecordValues();
    void gridFilterFollowsTheTree_data();
    void gridFilterFollowsTheTree();
    void treeFilterHidesPrivateMembers();
    void filtersAgreeWithSql();
    void gbkConversion();
    void textIsCutAtWholeCharacters_data();
    void textIsCutAtWholeCharacters();
    void textOutsideGbkIsRefused();
    void byNameOrdersByGbk();
    void listOrderFollowsEverySave();
    void beforePostRefusalKeepsTheEdit();
    void pendingEditOnFilterChange();
    void cursorMovesLocateAndBookmarks();
    void sexText();
    void subtreeCopyMoveDelete();
    void displayUpdatesResumeAfterAnError();
    void aViewsErrorOnResumingReachesTheCaller();
};

void tst_cursors::freshRecordValues()
{
    RecordSession records;
    makeSample(records, path("fresh.kvr"));
    records.tblGrid.Append();
    const UsersRecord r = records.tblGrid.Current();
    UsersRecord zero;
    zero.Come = KeloDate(QDate::currentDate());
    QCOMPARE(r, zero);
    QCOMPARE(records.tblGrid.state(), UsersCursor::State::Insert);
    records.tblGrid.SetFieldValue(UsersField::Name, QStringLiteral("李四"));
    records.tblGrid.SetFieldValue(UsersField::ParentID, 1);
    records.SaveRecord();
    const UsersRecord stored = records.tdbMain.ReadRecord(records.tblGrid.CurrentID());
    QCOMPARE(stored.Come, zero.Come);
    QCOMPARE(stored.Privacy, false);
    QCOMPARE(stored.Birthday, 0.0);
    QCOMPARE(stored.Memo, QString());
}

void tst_cursors::gridFilterFollowsTheTree_data()
{
    QTest::addColumn<int>("treeRecord");  // 0 root, 1 group A, 2 member a2 of A
    QTest::addColumn<bool>("showPrivate");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    // Group 亲戚 holds 阿二 and 张一 (private); 朋友 holds 李三; 王四 sits at the root.
    QTest::newRow("root, private hidden") << 0 << false << QStringList{"阿二", "李三", "王四"} << "阿二";
    QTest::newRow("root, private shown")
        << 0 << true << QStringList{"阿二", "李三", "王四", "张一"} << "阿二";
    QTest::newRow("group, private hidden") << 1 << false << QStringList{"阿二"} << "阿二";
    QTest::newRow("group, private shown") << 1 << true << QStringList{"阿二", "张一"} << "阿二";
    QTest::newRow("member, private hidden") << 2 << false << QStringList{"阿二"} << "阿二";
    QTest::newRow("private member, shown") << 3 << true << QStringList{"阿二", "张一"} << "张一";
}

void tst_cursors::gridFilterFollowsTheTree()
{
    QFETCH(int, treeRecord);
    QFETCH(bool, showPrivate);
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    RecordSession records;
    makeSample(records, path(QStringLiteral("filter%1%2.kvr").arg(treeRecord).arg(showPrivate)));
    const int a2 = addMember(records, 2, QStringLiteral("阿二"));
    const int z1 = addMember(records, 2, QStringLiteral("张一"), true);
    addMember(records, 3, QStringLiteral("李三"));
    addMember(records, 1, QStringLiteral("王四"));
    records.SetDisplayPrivacy(showPrivate);
    records.ApplyTreeFilter();
    const int target = treeRecord == 0 ? 1 : treeRecord == 1 ? 2 : treeRecord == 2 ? a2 : z1;
    QVERIFY(records.tblTree.Locate(UsersField::ID, target));
    records.ApplyGridFilter();
    QStringList got;
    for (records.tblGrid.First(); !records.tblGrid.Eof(); records.tblGrid.Next())
        got << records.tblGrid.Current().Name;
    QCOMPARE(got, names);
    QCOMPARE(records.tblGrid.RecordCount(), names.size());
    records.ApplyGridFilter();
    QCOMPARE(records.tblGrid.Current().Name, current);
}

void tst_cursors::treeFilterHidesPrivateMembers()
{
    RecordSession records;
    makeSample(records, path("treefilter.kvr"));
    const int pub = addMember(records, 2, QStringLiteral("公开"));
    const int priv = addMember(records, 2, QStringLiteral("保密"), true);
    records.SetDisplayPrivacy(false);
    records.ApplyTreeFilter();
    QCOMPARE(records.tblTree.CurrentID(), 1);
    QVERIFY(records.tblTree.RowOfId(pub) >= 0);
    QCOMPARE(records.tblTree.RowOfId(priv), -1);
    QCOMPARE(records.tblTree.ChildIds(2), QList<RecordId>{pub});
    QCOMPARE(records.tblTree.RecordCount(), 9);  // groups never disappear
    records.SetDisplayPrivacy(true);
    records.ApplyTreeFilter();
    QVERIFY(records.tblTree.RowOfId(priv) >= 0);
    QCOMPARE(records.tblTree.RecordCount(), 10);
    QCOMPARE(records.tblTree.CurrentID(), 1);
    QVERIFY(!records.tblTree.Filtered());
}

void tst_cursors::filtersAgreeWithSql()
{
    RecordSession records;
    makeSample(records, path("sqlfilter.kvr"));
    for (int i = 0; i < 12; ++i)
        addMember(records, 2 + i % 3, QStringLiteral("人%1").arg(i), i % 4 == 0);
    const UsersFilter filters[] = {
        UsersFilter::Members(false, 0, false),
        UsersFilter::Members(false, 0, true),
        UsersFilter::Members(true, 3, true),
        UsersFilter::Members(true, 4, false),
        UsersFilter::TreeWithoutPrivate(),
        !UsersFilter::TreeWithoutPrivate(),
        UsersFilter::Greater(UsersField::ID, 10) || UsersFilter::IsTrue(UsersField::Privacy),
    };
    QCOMPARE(UsersFilter::Members(true, 3, true).toString(),
             QStringLiteral("Type=0 AND ParentID=3 AND NOT Privacy"));
    QCOMPARE(UsersFilter::TreeWithoutPrivate().toString(),
             QStringLiteral("(Type>0) OR (Type=0 AND NOT Privacy)"));
    for (const UsersFilter &f : filters) {
        QVariantList params;
        const QString where = f.toSql(params);
        QVERIFY2(!where.contains(QLatin1Char('3')) && !where.contains(QLatin1Char('4')), qPrintable(where));
        const QByteArray sql = ("SELECT ID FROM Users WHERE " + where + " ORDER BY ID").toUtf8();
        sqlite3_stmt *s = nullptr;
        QCOMPARE(sqlite3_prepare_v2(records.tdbMain.handle(), sql.constData(), -1, &s, nullptr), SQLITE_OK);
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_int64(s, i + 1, params[i].toLongLong());
        QList<RecordId> bySql;
        while (sqlite3_step(s) == SQLITE_ROW)
            bySql << sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        records.tblTree.SetFilter(f);
        records.tblTree.SetFiltered(true);
        QCOMPARE(rows(records.tblTree), bySql);
    }
    // A filter on a field outside the key fields goes through SQLite.
    records.tblTree.SetFilter(UsersFilter::Equals(UsersField::Color, 0)
                              && UsersFilter::Equals(UsersField::Type, 1));
    QCOMPARE(rows(records.tblTree), (QList<RecordId>{2, 3, 4, 5, 6, 7, 8}));
}

void tst_cursors::gbkConversion()
{
    bool ok = false;
    QCOMPARE(ToGbk(QStringLiteral("阿a张"), &ok), QByteArray("\xB0\xA2"
                                                             "a"
                                                             "\xD5\xC5"));
    QVERIFY(ok);
    QCOMPARE(FromGbk(QByteArray("\xB0\xA2"
                                "a"
                                "\xD5\xC5")),
             QStringLiteral("阿a张"));
    QCOMPARE(FromGbk(QByteArray("\xD5\xC5\0xyz", 6)), QStringLiteral("张"));  // NUL ends an engine cell
    QCOMPARE(FromGbk(QByteArray("\xFF"
                                "a")),
             QString(QChar(QChar::ReplacementCharacter)) + "a");
    QVERIFY(ToGbk(QStringLiteral("a😀"), &ok).isEmpty());
    QVERIFY(!ok);
    QCOMPARE(GbkLength(QStringLiteral("紫微斗数abc")), 11);
    QCOMPARE(GbkLength(QStringLiteral("€")), -1);
    QCOMPARE(GbkLength(QString()), 0);
    QVERIFY(IsGbkEncodable(QStringLiteral("鍾·丶")));
    QVERIFY(!IsGbkEncodable(QStringLiteral("한국")));
    QCOMPARE(FirstNonGbkCharacter(QStringLiteral("ab😀c")), QStringLiteral("😀"));
}

void tst_cursors::textIsCutAtWholeCharacters_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    const QString sixteen = QString(16, QChar(0x5F20));  // 32 bytes
    QTest::newRow("exact size") << int(UsersField::Name) << sixteen << sixteen;
    QTest::newRow("too long") << int(UsersField::Name) << sixteen + "张张" << sixteen;
    QTest::newRow("odd boundary") << int(UsersField::Name) << "a" + sixteen
                                  << "a" + QString(15, QChar(0x5F20));
    QTest::newRow("zip digits") << int(UsersField::Zip) << "1000001"
                                << "100000";
    QTest::newRow("province") << int(UsersField::Province) << "内蒙古自治区"
                              << "内蒙古自治";
    QTest::newRow("city half char") << int(UsersField::City) << "abc哈尔滨市"
                                    << "abc哈尔滨";
    QTest::newRow("memo is not cut") << int(UsersField::Memo) << QString(3000, QChar(0x5F20))
                                     << QString(3000, QChar(0x5F20));
}

void tst_cursors::textIsCutAtWholeCharacters()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(CutToGbkBytes(text, 0), QString());
    RecordSession records;
    makeSample(records, path(QStringLiteral("cut%1.kvr").arg(QTest::currentDataTag()).replace(' ', '_')));
    records.tblGrid.Append();
    records.tblGrid.SetFieldValue(UsersField::ParentID, 2);
    records.tblGrid.SetFieldValue(UsersField::Name, QStringLiteral("某"));
    records.tblGrid.SetFieldValue(UsersField(field), text);
    records.SaveRecord();
    const int id = records.tblGrid.CurrentID();
    QCOMPARE(records.tblGrid.Current().value(UsersField(field)).toString(), stored);
    const QString file = records.tdbMain.FileName();
    records.CloseDatabase();
    QVERIFY(records.OpenDatabase(file, RecordStore::PasswordPrompt{}));
    QCOMPARE(records.tdbMain.ReadRecord(id).value(UsersField(field)).toString(), stored);
}

void tst_cursors::textOutsideGbkIsRefused()
{
    RecordSession records;
    makeSample(records, path("refuse.kvr"));
    const int before = records.tblTree.RecordCount();
    records.tblGrid.Append();
    records.tblGrid.SetFieldValue(UsersField::ParentID, 2);
    records.tblGrid.SetFieldValue(UsersField::Name, QStringLiteral("好"));
    records.tblGrid.SetFieldValue(UsersField::Job, QStringLiteral("工程师😀"));
    try {
        records.SaveRecord();
        QFAIL("a text outside GBK was stored");
    } catch (const KeloError &e) {
        QVERIFY2(e.message().contains(QLatin1String("Job")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("😀")));
    }
    QCOMPARE(records.tblGrid.state(), UsersCursor::State::Insert);
    QCOMPARE(records.tblGrid.Current().Job, QStringLiteral("工程师😀"));
    records.tblTree.Refresh();
    QCOMPARE(records.tblTree.RecordCount(), before);
    // Mended, it is stored.
    records.tblGrid.SetFieldValue(UsersField::Job, QStringLiteral("工程师"));
    records.SaveRecord();
    QCOMPARE(records.tblTree.RecordCount(), before + 1);
    // A tree rename is held to the same rule.
    QVERIFY_THROWS_EXCEPTION(KeloError, records.tblTree.Rename(2, QStringLiteral("\U0001F600")));
    QCOMPARE(records.tdbMain.ReadRecord(2).Name, QStringLiteral("亲戚"));
}

void tst_cursors::byNameOrdersByGbk()
{
    QVERIFY(QChar(0x963F) > QChar(0x5F20));           // 阿 after 张 in Unicode
    QVERIFY(CompareUtf8ByGbk("阿", 3, "张", 3) < 0);  // but before it in GBK
    QVERIFY(CompareUtf8ByGbk("ab", 2, "abc", 3) < 0);
    QCOMPARE(CompareUtf8ByGbk("张三", 6, "张三", 6), 0);
    RecordSession records;
    makeSample(records, path("order.kvr"));
    const QStringList names{"张三", "阿明", "李四", "Bob", "bob", "王五", "阿明", "赵六"};
    for (const QString &n : names)
        addMember(records, 2, n);
    records.tblTree.Locate(UsersField::ID, 1);
    records.ApplyGridFilter();
    QStringList got;
    for (int i = 0; i < records.tblGrid.RecordCount(); ++i)
        got << records.tblGrid.RecordAt(i).Name;
    QCOMPARE(got, (QStringList{"Bob", "bob", "阿明", "阿明", "李四", "王五", "张三", "赵六"}));
    // The index ByName itself, read through SQLite, agrees with the cursor.
    sqlite3_stmt *s = nullptr;
    QCOMPARE(sqlite3_prepare_v2(records.tdbMain.handle(),
                                "SELECT ID FROM Users ORDER BY Name COLLATE GBK, Type, ID", -1, &s, nullptr),
             SQLITE_OK);
    std::vector<RecordId> bySql;
    while (sqlite3_step(s) == SQLITE_ROW)
        bySql.push_back(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    QCOMPARE(bySql, records.tdbMain.IdsByName());
    QCOMPARE(sqlText(records.tdbMain.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    // Renaming moves the record to its new place.
    const int zhao = records.tblGrid.IdAt(7);
    records.tblTree.Rename(zhao, QStringLiteral("艾"));
    records.tblGrid.Refresh();
    QCOMPARE(records.tblGrid.RecordAt(4).Name, QStringLiteral("艾"));  // 阿 B0A2 < 艾 B0AC < 李
}

void tst_cursors::beforePostRefusalKeepsTheEdit()
{
    RecordSession records;
    makeSample(records, path("beforepost.kvr"));
    int calls = 0;
    records.tblGrid.SetBeforePost([&](UsersRecord &r) {
        ++calls;
        if (r.Name.isEmpty())
            throw KeloError(QStringLiteral("姓名不可为空"));
        r.Birthday = 12345.5;  // the check may combine fields
    });
    records.tblGrid.Append();
    records.tblGrid.SetFieldValue(UsersField::ParentID, 3);
    records.tblGrid.SetFieldValue(UsersField::Tel, QStringLiteral("123"));
    QVERIFY_THROWS_EXCEPTION(KeloError, records.SaveRecord());
    QCOMPARE(records.tblGrid.state(), UsersCursor::State::Insert);
    QVERIFY(records.tblGrid.Modified());
    QCOMPARE(records.tblGrid.Current().Tel, QStringLiteral("123"));
    QCOMPARE(records.tblTree.RecordCount(), 8);
    records.tblGrid.SetFieldValue(UsersField::Name, QStringLiteral("赵"));
    records.SaveRecord();
    QCOMPARE(calls, 2);
    QCOMPARE(records.tblGrid.state(), UsersCursor::State::Browse);
    const int id = records.tblGrid.CurrentID();
    QCOMPARE(records.tdbMain.ReadRecord(id).Birthday, 12345.5);
    QVERIFY(records.tblTree.RowOfId(id) >= 0);  // the tree shows the new member

    // An edit refused keeps its changes; a cancel restores the stored values.
    records.tblGrid.Edit();
    records.tblGrid.SetFieldValue(UsersField::Name, QString());
    QVERIFY_THROWS_EXCEPTION(KeloError, records.SaveRecord());
    QCOMPARE(records.tblGrid.state(), UsersCursor::State::Edit);
    records.tblGrid.Cancel();
    QCOMPARE(records.tblGrid.Current().Name, QStringLiteral("赵"));
    // The tree's rename does not run the grid's check.
    records.tblTree.Rename(id, QStringLiteral("钱"));
    QCOMPARE(calls, 3);
    QCOMPARE(records.tdbMain.ReadRecord(id).Name, QStringLiteral("钱"));
}

void tst_cursors::pendingEditOnFilterChange()
{
    RecordSession records;
    makeSample(records, path("pending.kvr"));
    const int id = addMember(records, 2, QStringLiteral("孙"));
    // Modified: posted by the filter change.
    records.tblGrid.Locate(UsersField::ID, id);
    records.tblGrid.Edit();
    records.tblGrid.SetFieldValue(UsersField::Tel, QStringLiteral("555"));
    records.ApplyGridFilter();
    QCOMPARE(records.tblGrid.state(), UsersCursor::State::Browse);
    QCOMPARE(records.tdbMain.ReadRecord(id).Tel, QStringLiteral("555"));
    // Unchanged append: dropped.
    records.tblGrid.Append();
    records.ApplyGridFilter();
    QCOMPARE(records.tblGrid.state(), UsersCursor::State::Browse);
    records.tblTree.Refresh();
    QCOMPARE(records.tblTree.RecordCount(), 9);
    // Not editing: SaveRecord does nothing.
    records.SaveRecord();
    QCOMPARE(records.tblTree.RecordCount(), 9);
}

void tst_cursors::cursorMovesLocateAndBookmarks()
{
    RecordSession records;
    makeSample(records, path("moves.kvr"));
    UsersCursor &t = records.tblTree;
    QCOMPARE(t.RecNo(), 0);
    QVERIFY(t.Bof());
    int n = 0;
    for (t.First(); !t.Eof(); t.Next())
        ++n;
    QCOMPARE(n, 8);
    QCOMPARE(t.CurrentID(), 8);  // Eof stays on the last record
    QVERIFY(t.Locate(UsersField::Name, QStringLiteral("同学")));
    QCOMPARE(t.CurrentID(), 4);
    QVERIFY(!t.Locate(UsersField::Name, QStringLiteral("没有")));
    QCOMPARE(t.CurrentID(), 4);
    QVERIFY(t.Locate(UsersField::Type, 1));
    QCOMPARE(t.CurrentID(), 2);
    QVERIFY(t.Locate(UsersField::Come, KeloDate(QDate::currentDate())));
    QCOMPARE(t.CurrentID(), 1);
    t.Locate(UsersField::ID, 6);
    const UsersCursor::Bookmark mark = t.GetBookmark();
    t.First();
    QVERIFY(t.GotoBookmark(mark));
    QCOMPARE(t.CurrentID(), 6);
    t.DeleteSubtree(6);
    QVERIFY(!t.GotoBookmark(mark));  // gone: falls back to its row
    QCOMPARE(t.RecNo(), 5);
    QCOMPARE(t.CurrentID(), 7);
    records.CloseDatabase();
    QVERIFY(!t.Active());
    QCOMPARE(t.RecordCount(), 0);
    QVERIFY_THROWS_EXCEPTION(KeloError, t.First());
    QVERIFY_THROWS_EXCEPTION(KeloError, records.tdbMain.IsEnciphered());
    QVERIFY_THROWS_EXCEPTION(KeloError, records.tdbMain.ChangeEncryption(true, QString()));
}

void tst_cursors::sexText()
{
    QCOMPARE(RecordSession::tblGridSexGetText(true), QStringLiteral("男"));
    QCOMPARE(RecordSession::tblGridSexGetText(false), QStringLiteral("女"));
    RecordSession records;
    makeSample(records, path("sex.kvr"));
    records.tblGrid.Append();
    const QStringList texts{"男", "女", "", "male", " 男", "男"};
    const QList<bool> expected{true, false, false, false, false, true};
    for (int i = 0; i < texts.size(); ++i) {
        records.tblGridSexSetText(texts[i]);
        QCOMPARE(records.tblGrid.Current().Sex, expected[i]);
    }
    records.tblGrid.Cancel();
    QVERIFY_THROWS_EXCEPTION(KeloError, records.tblGridSexSetText(QStringLiteral("男")));
}

void tst_cursors::subtreeCopyMoveDelete()
{
    RecordSession records;
    makeSample(records, path("subtree.kvr"));
    UsersCursor &t = records.tblTree;
    const int a = t.AppendGroup(2, QStringLiteral("新组"));
    QCOMPARE(t.CurrentID(), a);
    QCOMPARE(records.tdbMain.ReadRecord(a).Type, int(TypeGroup));
    const int b = t.AppendGroup(a, QStringLiteral("子组"));
    const int m1 = addMember(records, a, QStringLiteral("甲"));
    const int m2 = addMember(records, b, QStringLiteral("乙"));
    const int hidden = addMember(records, b, QStringLiteral("丙"), true);
    records.SetDisplayPrivacy(false);
    records.ApplyTreeFilter();

    // Refused moves and copies.
    QVERIFY_THROWS_EXCEPTION(KeloError, t.Move(a, b));
    QVERIFY_THROWS_EXCEPTION(KeloError, t.Move(a, a));
    QVERIFY_THROWS_EXCEPTION(KeloError, t.Move(b, m1));
    QVERIFY_THROWS_EXCEPTION(KeloError, t.CopySubtree(a, m2));
    QVERIFY_THROWS_EXCEPTION(KeloError, t.AppendGroup(m1, QStringLiteral("x")));

    // Copy: new IDs, the same shape, what the tree shows.
    const int before = int(records.tdbMain.IdsById().size());
    const int copy = t.CopySubtree(a, 3);
    QCOMPARE(t.CurrentID(), copy);
    QVERIFY(copy > hidden);
    QCOMPARE(int(records.tdbMain.IdsById().size()), before + 4);  // a, b, 甲, 乙 (丙 is hidden)
    const UsersRecord ca = records.tdbMain.ReadRecord(copy);
    QCOMPARE(ca.Name, QStringLiteral("新组"));
    QCOMPARE(ca.ParentID, 3);
    const QList<RecordId> kids = t.ChildIds(copy);
    QCOMPARE(kids.size(), 2);
    QStringList kidNames;
    for (int k : kids)
        kidNames << records.tdbMain.Key(k)->name;
    QCOMPARE(kidNames, (QStringList{"甲", "子组"}));
    const int cb = kids[1];
    QCOMPARE(t.ChildIds(cb).size(), 1);
    QCOMPARE(records.tdbMain.ReadRecord(t.ChildIds(cb)[0]).Name, QStringLiteral("乙"));
    // The originals are untouched.
    QCOMPARE(records.tdbMain.ReadRecord(m2).ParentID, b);

    // Move a group under another group.
    t.Move(b, 4);
    QCOMPARE(records.tdbMain.ReadRecord(b).ParentID, 4);
    t.Move(b, a);

    // Delete the subtree: the hidden private member stays in the file.
    const int deleted = t.DeleteSubtree(a);
    QCOMPARE(deleted, 4);
    QVERIFY(!records.tdbMain.Key(a) && !records.tdbMain.Key(b) && !records.tdbMain.Key(m1)
            && !records.tdbMain.Key(m2));
    QVERIFY(records.tdbMain.Key(hidden));
    QCOMPARE(t.CurrentID(), 2);  // the cursor rests on the parent
    records.SetDisplayPrivacy(true);
    records.tblTree.Locate(UsersField::ID, 1);
    records.ApplyGridFilter();
    QVERIFY(records.tblGrid.RowOfId(hidden) >= 0);
    QCOMPARE(sqlText(records.tdbMain.handle(), "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// Display updates suspended for a scope resume when the scope is left by an
// error, and the views are told once where the cursor came to rest.
void tst_cursors::displayUpdatesResumeAfterAnError()
{
    RecordSession records;
    makeSample(records, path("suspended.kvr"));
    UsersCursor &t = records.tblTree;
    int scrolled = 0;
    QObject::connect(&t, &UsersCursor::afterScroll, [&] { ++scrolled; });
    try {
        ControlsDisabled suspended{&records.tblGrid, &t};
        t.Locate(UsersField::ID, 3);
        t.Locate(UsersField::ID, 4);
        QVERIFY(t.ControlsDisabled() && records.tblGrid.ControlsDisabled());
        QCOMPARE(scrolled, 0);
        t.Move(4, 4);  // refused: a node beneath itself
        QFAIL("the move was not refused");
    } catch (const KeloError &) {
    }
    QVERIFY(!t.ControlsDisabled());
    QVERIFY(!records.tblGrid.ControlsDisabled());
    QCOMPARE(scrolled, 1);
    QCOMPARE(t.CurrentID(), 4);
}

// A view that fails when the held notices reach it: after a normal scope its
// error goes on to the caller; when the scope is left by another error, that
// error wins and the view's is logged.
void tst_cursors::aViewsErrorOnResumingReachesTheCaller()
{
    RecordSession records;
    makeSample(records, path("failing-view.kvr"));
    UsersCursor &t = records.tblTree;
    QObject::connect(&t, &UsersCursor::afterScroll, [] { throw KeloError(QStringLiteral("视图失败")); });
    QString reached;
    try {
        ControlsDisabled suspended{&t};
        t.Locate(UsersField::ID, 3);
    } catch (const KeloError &e) {
        reached = e.message();
    }
    QCOMPARE(reached, QStringLiteral("视图失败"));
    QVERIFY(!t.ControlsDisabled());

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("showing the records failed: 视图失败")));
    try {
        ControlsDisabled suspended{&t};
        t.Locate(UsersField::ID, 4);
        throw KeloError(QStringLiteral("first"));
    } catch (const KeloError &e) {
        reached = e.message();
    }
    QCOMPARE(reached, QStringLiteral("first"));
    QVERIFY(!t.ControlsDisabled());
    QCOMPARE(t.CurrentID(), 4);
}

// Saves that keep a record's name, rename it, change its kind, add and
// delete records, in a fixed random sequence: after each, the list order
// kept in memory is the order SQLite gives by the GBK collation.
void tst_cursors::listOrderFollowsEverySave()
{
    RecordSession records;
    makeSample(records, path("every-save.kvr"));
    const QStringList names{"张三", "阿明", "李四", "Bob", "bob", "王五", "赵六", "艾", "", "张三丰"};
    QRandomGenerator rng(20261213);
    std::vector<RecordId> members;
    auto bySql = [&] {
        std::vector<RecordId> ids;
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(records.tdbMain.handle(),
                           "SELECT ID FROM Users ORDER BY Name COLLATE GBK, Type, ID", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        return ids;
    };
    for (int step = 0; step < 300; ++step) {
        const QString name = names[int(rng.bounded(names.size()))];
        const int kind = members.empty() ? 0 : int(rng.bounded(5));
        if (kind == 0) {
            members.push_back(
                addMember(records, 2 + rng.bounded(3), name.isEmpty() ? QStringLiteral("新") : name));
            continue;
        }
        const RecordId id = members[rng.bounded(quint32(members.size()))];
        UsersRecord r = records.tdbMain.ReadRecord(id);
        switch (kind) {
        case 1: r.Tel = QString::number(step); break;  // the name kept
        case 2: r.Name = name; break;
        case 3: r.Type = r.Type == TypeMember ? TypeGroup : TypeMember; break;
        case 4:
            records.tdbMain.DeleteRecords({id});
            members.erase(std::find(members.begin(), members.end(), id));
            QCOMPARE(records.tdbMain.IdsByName(), bySql());
            continue;
        }
        records.tdbMain.UpdateRecord(r);
        QCOMPARE(records.tdbMain.IdsByName(), bySql());
    }
}

QTEST_GUILESS_MAIN(tst_cursors)
#include "tst_cursors.moc"
