// Reading queries: every form of condition is taken, with 且 或 非 (and or
// not) and parentheses by precedence; a query that cannot be read is
// refused with a message that names the character where the trouble starts.

#include "ChartQuery.h"

#include <QRandomGenerator>
#include <QTest>

using namespace chartsearch;

class QueryMessages : public QObject {
    Q_OBJECT

    static QueryVocabulary vocabulary() { return {{QStringLiteral("婚恋"), QStringLiteral("离婚")}}; }

private slots:
    void malformedQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        auto row = [](const char *query, const char *message) {
            QTest::newRow(query) << QString::fromUtf8(query) << QString::fromUtf8(message);
        };
        row("", "查询是空的：请写出条件，例如“紫微@命宫”");
        row("   ", "查询是空的：请写出条件，例如“紫微@命宫”");
        row("化忌@夫妻 且 化忌@夫妇",
            "第 12 个字符：不认识的宫名“夫妇”（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）");
        row("紫微 @ 夫妇", "第 6 个字符：不认识的宫名“夫妇”（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）");
        row("紫薇@命宫", "第 1 个字符：不认识的星曜“紫薇”");
        row("紫微", "第 3 个字符：“紫微”后面缺少“@宫名”，例如“紫微@命宫”");
        row("化忌", "第 3 个字符：“化忌”后面缺少“@宫名”，例如“化忌@夫妻”");
        row("命宫", "第 3 个字符：“命宫”后面缺少“=地支”或“>四化>宫名”，例如“命宫=子”");
        row("@命宫", "第 1 个字符：“@”前面缺少星曜或四化，例如“紫微@命宫”");
        row("紫微@", "第 3 个字符：“@”后面缺少宫名（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）");
        row("化福@夫妻", "第 1 个字符：不认识的四化“化福”（应为 禄 权 科 忌 之一）");
        row("擎羊化忌", "第 1 个字符：“擎羊”没有生年四化（只有十四主星和 文昌 文曲 左辅 右弼 会化）");
        row("擎羊@三方命宫", "第 4 个字符：三方四正应写作“三方(宫名)”，例如“擎羊@三方(命宫)”");
        row("擎羊@三方(命宫", "第 6 个字符：“三方(”缺少配对的“)”");
        row("擎羊@三方(父亲)",
            "第 7 个字符：不认识的宫名“父亲”（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）");
        row("自化禄@三方(命宫)", "第 5 个字符：自化是一个宫自己的事，不能用三方");
        row("自化福@命宫", "第 3 个字符：不认识的四化“福”（应为 禄 权 科 忌 之一）");
        row("自化@命宫", "第 3 个字符：缺少四化（禄 权 科 忌）");
        row("擎羊@三方()", "第 7 个字符：缺少宫名（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）");
        row("@", "第 1 个字符：“@”前面缺少星曜或四化，例如“紫微@命宫”");
        row("=", "第 1 个字符：“=”前面缺少条件名，例如“命宫=子”“局=水二局”");
        row("命宫>忌", "第 1 个字符：飞化应写作“宫名>四化>宫名”，例如“命宫>忌>夫妻”");
        row("命宫>忌>夫妻>子女", "第 1 个字符：飞化应写作“宫名>四化>宫名”，例如“命宫>忌>夫妻”");
        row("命宫>>夫妻", "第 4 个字符：两个“>”之间缺少四化（禄 权 科 忌）");
        row("命宫>福>夫妻", "第 4 个字符：不认识的四化“福”（应为 禄 权 科 忌 之一）");
        row(">忌>夫妻", "第 1 个字符：“>”前面缺少宫名，飞化写作“命宫>忌>夫妻”");
        row("命宫>忌>", "第 6 个字符：“>”后面缺少宫名");
        row("命宫>忌>夫妇",
            "第 6 个字符：不认识的宫名“夫妇”（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）");
        row("命宫=丑寅", "第 4 个字符：不认识的地支“丑寅”（子 丑 … 亥）");
        row("命宫=", "第 3 个字符：“命宫”后面的“=”缺少值");
        row("=子", "第 1 个字符：“=”前面缺少条件名，例如“命宫=子”“局=水二局”");
        row("局=水三局",
            "第 3 个字符：不认识的五行局“水三局”（应为 水二局 木三局 金四局 土五局 火六局 之一）");
        row("年干=子", "第 4 个字符：不认识的天干“子”（甲 乙 … 癸）");
        row("时支=甲", "第 4 个字符：不认识的地支“甲”（子 丑 … 亥）");
        row("日柱=甲丑", "第 4 个字符：“甲丑”不在六十甲子之中（阳干配阳支，阴干配阴支）");
        row("日柱=甲", "第 4 个字符：“甲”不是干支（应如 甲子 乙丑）");
        row("星座=白羊", "第 1 个字符：不认识的条件“星座”（“=”前可写 宫名、局、年干、年支、年柱 月柱 日柱 "
                         "时柱、日干 等、事件）");
        row("事件=离昏", "第 4 个字符：没有这种事件“离昏”（事件的种类有：婚恋、离婚 等）");
        row("紫微@命宫 且", "第 7 个字符：“且”后面缺少条件");
        row("紫微@命宫 或 或 天府@命宫", "第 7 个字符：“或”后面缺少条件");
        row("紫微@命宫 and", "第 7 个字符：“and”后面缺少条件");
        row("非", "第 1 个字符：“非”后面缺少条件");
        row("且 紫微@命宫", "第 1 个字符：“且”前面缺少条件");
        row("紫微@命宫 天府@财帛", "第 7 个字符：两个条件之间缺少“且”或“或”");
        row("(紫微@命宫", "第 1 个字符：“(”没有配对的“)”");
        row("（紫微@命宫 或 天府@命宫", "第 1 个字符：“（”没有配对的“）”");
        row("紫微@命宫)", "第 6 个字符：多余的“)”，前面没有配对的括号");
        row("()", "第 1 个字符：括号里缺少条件");
        row("(紫微@命宫) 天府@财帛", "第 9 个字符：两个条件之间缺少“且”或“或”");
        // Pasted text nested past any use is refused, not read until the
        // stack runs out: the 101st parenthesis or 非, the 501st condition (each
        // "全部 且 " five characters).
        const QString tooDeep = QStringLiteral("第 101 个字符：括号和“非”套得太深：最多 100 层");
        QTest::newRow("20000 parentheses")
            << QString(20000, u'(') + QStringLiteral("全部") + QString(20000, u')') << tooDeep;
        QTest::newRow("120000 !") << QString(120000, u'!') + QStringLiteral("全部") << tooDeep;
        QTest::newRow("非 and parentheses")
            << QString(60, u'(') + QString(60, u'!') + QStringLiteral("全部") << tooDeep;
        QTest::newRow("501 conditions")
            << QStringList(501, QStringLiteral("全部")).join(QStringLiteral(" 且 "))
            << QStringLiteral("第 2501 个字符：条件太多：一个查询最多 500 个条件");
    }

    // The place is told in characters as the user sees them: an emoji is
    // one, though two in the text's UTF-16; the index for selecting it stays
    // the text's own.
    void anEmojiIsOneCharacter()
    {
        const QString query = QStringLiteral("事件=😀失恋 且 化忌@夫妇");
        try {
            ParseQuery(query, {{QStringLiteral("😀失恋")}});
            QFAIL("the query was taken");
        } catch (const QueryError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral(
                         "第 13 个字符：不认识的宫名“夫妇”（宫名如 命宫 夫妻 财帛，地支如 子 午，或 身宫）"));
            QCOMPARE(query.mid(e.position() - 1, 2), QStringLiteral("夫妇"));
        }
    }

    // The message names the place; nothing is returned that could pass for
    // an answer.
    void malformedQueries()
    {
        QFETCH(QString, query);
        QFETCH(QString, message);
        try {
            ParseQuery(query, vocabulary());
            QFAIL("the query was taken");
        } catch (const QueryError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Any text made of the query's own pieces, in any order, is read or
    // refused with a QueryError whose place lies within the text.
    void anyTextIsReadOrRefusedWithItsPlace()
    {
        const QStringList pieces{"紫微", "化忌", "化", "@",  "＠",     ">",    "=",    "命宫", "夫妻", "三方",
                                 "(",    ")",    "（", "）", "且",     "或",   "非",   "and",  "or",   "not",
                                 " ",    "子",   "甲", "局", "水二局", "事件", "离婚", "自化", "禄",   "身宫",
                                 "日柱", "甲子", "&",  "|",  "!",      "x",    "全部", "年干"};
        QRandomGenerator random(11);
        int read = 0;
        for (int i = 0; i < 20000; ++i) {
            QString text;
            for (int n = int(random.bounded(1, 9)); n > 0; --n)
                text += pieces[random.bounded(int(pieces.size()))];
            try {
                ParseQuery(text, vocabulary());
                ++read;
            } catch (const QueryError &e) {
                QVERIFY2(e.position() >= 0 && e.position() <= text.size() + 1, qPrintable(text));
                QVERIFY2(!e.message().isEmpty(), qPrintable(text));
            }
        }
        QVERIFY(read > 0);
    }

    // Each form is read, with the spellings a reader may use.
    void wellFormedQueries_data()
    {
        QTest::addColumn<QString>("query");
        for (const char *q : {"紫微@命宫",
                              "紫微@命",
                              "天机@子",
                              "文昌@身宫",
                              "化忌@夫妻宫",
                              "化禄@交友",
                              "化科@事业宫",
                              "太阳化忌",
                              "武曲化禄@财帛",
                              "擎羊@三方(命宫)",
                              "擎羊＠三方（命宫）",
                              "化忌@三方(夫妻)",
                              "命宫>忌>夫妻",
                              "命宫＞化忌＞夫妻",
                              "子>禄>午",
                              "自化禄@财帛",
                              "命宫=子",
                              "身宫=午",
                              "夫妻＝卯",
                              "局=水二局",
                              "局=水二",
                              "局=火",
                              "五行局=金四局",
                              "年干=甲",
                              "年支=子",
                              "年柱=甲子",
                              "月柱=丙寅",
                              "日柱=甲子",
                              "时柱=甲子",
                              "日干=甲",
                              "时支=亥",
                              "事件=离婚",
                              "事件=婚恋",
                              "全部",
                              "博士@命宫",
                              "帝旺@命宫",
                              "天德@命宫",
                              "紫微@命宫 且 天府@财帛",
                              "紫微@命宫且天府@财帛",
                              "紫微@命宫 & 天府@财帛",
                              "紫微@命宫 && 天府@财帛",
                              "紫微@命宫 | 天府@财帛",
                              "非紫微@命宫",
                              "!紫微@命宫",
                              "NOT 紫微@命宫 AND (化忌@夫妻 OR 事件=离婚)",
                              "((紫微@命宫))"})
            QTest::newRow(q) << QString::fromUtf8(q);
    }

    void wellFormedQueries()
    {
        QFETCH(QString, query);
        const ChartQuery parsed = ParseQuery(query, vocabulary());
        QCOMPARE(parsed.text(), query);
    }

    // 非 binds closest, then 且, then 或: on a chart where 紫微 stands in 命宫
    // and 天府 does not, each reading gives its own answer.
    void precedence_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("holds");
        // 紫微@子 holds (A), 天府@子 fails (B), 全部 holds (C).
        QTest::newRow("A 或 B 且 非 C") << QStringLiteral("紫微@子 或 天府@子 且 非 全部") << true;
        QTest::newRow("(A 或 B) 且 非 C") << QStringLiteral("(紫微@子 或 天府@子) 且 非 全部") << false;
        QTest::newRow("非 A 或 C") << QStringLiteral("非 紫微@子 或 全部") << true;
        QTest::newRow("非 (A 或 C)") << QStringLiteral("非 (紫微@子 或 全部)") << false;
        QTest::newRow("B 且 A 或 C") << QStringLiteral("天府@子 且 紫微@子 或 全部") << true;
        QTest::newRow("B 且 (A 或 C)") << QStringLiteral("天府@子 且 (紫微@子 或 全部)") << false;
        QTest::newRow("非 非 A") << QStringLiteral("非 非 紫微@子") << true;
    }

    void precedence()
    {
        QFETCH(QString, query);
        QFETCH(bool, holds);
        ChartFacts chart;
        chart.stars[0][0] |= quint64(1) << 36;  // 紫微 in 子
        chart.stars[6][0] |= quint64(1) << 42;  // 天府 in 午
        QCOMPARE(ParseQuery(query).matches(chart, 0), holds);
    }
};

QTEST_GUILESS_MAIN(QueryMessages)
#include "tst_query_messages.moc"
