// Every star on the board: the chart's text names each palace's stars and
// its 身; the screen board at its own size and the printed page (drawn on the
// recording canvas) show every one of them in that palace's cell.
#include "ChartPage.h"
#include "DBStarFrm.h"
#include "KvrDrawBoard.h"
#include "RecordingCanvas.h"
#include "ScriptedDialogs.h"

#include <QDate>
#include <QMap>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr QStringView kBranches = u"子丑寅卯辰巳午未申酉戌亥";

// A birth as the day count of the charts (days from 1899-12-30).
double Serial(const QDate &day, int hour, int minute)
{
    return double(QDate(1899, 12, 30).daysTo(day)) + (hour * 60 + minute) / 1440.0;
}

// A star as the board records it for a click: 截正 and 截傍 as 截空, 旬正 and
// 旬傍 as 旬空.
QString LookupName(const QString &star)
{
    if (star == QStringLiteral("截正") || star == QStringLiteral("截傍"))
        return QStringLiteral("截空");
    if (star == QStringLiteral("旬正") || star == QStringLiteral("旬傍"))
        return QStringLiteral("旬空");
    return star;
}

// What the text of a chart says of a palace: its stars and 身.
struct TextPalace {
    QStringList stars;
    bool body = false;
};

// The palace lines of the text ("命宫·身宫 乙酉（大限 2-11）：武曲(旺)化权 七杀(闲) …"),
// by the palace's number 1..12 (子..亥).
QMap<int, TextPalace> PalacesOfText(const QString &text)
{
    QMap<int, TextPalace> out;
    for (const QString &line : text.split(u'\n')) {
        if (!line.contains(QStringLiteral("（大限 ")))
            continue;
        const qsizetype colon = line.indexOf(u'：');
        const QStringList head = line.left(colon).split(u' ');
        TextPalace palace;
        palace.body = head.at(0).endsWith(QStringLiteral("·身宫"));
        // A palace with no star reads "无主星".
        const QString list = line.mid(colon + 1);
        for (QString word :
             list == QStringLiteral("无主星") ? QStringList() : list.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype bracket = word.indexOf(u'(');
            word = bracket >= 0 ? word.left(bracket) : word;
            const qsizetype mark = word.indexOf(u'化', 1);
            palace.stars << (mark > 0 ? word.left(mark) : word);
        }
        out.insert(int(kBranches.indexOf(head.at(1).at(1))) + 1, palace);
    }
    return out;
}

// The texts a drawing on the recording canvas left in each palace's cell:
// a vertical text (one character a call, each a character's height below
// the last) as one word, a horizontal one as it was written.
QMap<int, QStringList> WordsByPalace(const RecordingCanvas &canvas, const TKeloDraw &draw)
{
    QList<RecordingCanvas::Call> texts = canvas.callsOf(QStringLiteral("textOut"));
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto &a, const auto &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    QMap<int, QStringList> out;
    auto palaceAt = [&](int x, int y) {
        for (int k = 1; k <= 12; ++k) {
            const int left = draw.OriginX + kvrboard::kCellColumn[k] * draw.CellWidth;
            const int top = draw.OriginY + kvrboard::kCellRow[k] * draw.CellHeight;
            if (x >= left && x < left + draw.CellWidth && y >= top && y < top + draw.CellHeight)
                return k;
        }
        return 0;
    };
    for (qsizetype i = 0; i < texts.size();) {
        QString word = texts[i].text;
        qsizetype j = i + 1;
        while (j < texts.size() && texts[j].x == texts[i].x && texts[j].fontHeight == texts[i].fontHeight
               && texts[j].text.size() == 1 && texts[j - 1].text.size() == 1
               && texts[j].y == texts[j - 1].y + std::abs(texts[i].fontHeight))
            word += texts[j++].text;
        out[palaceAt(texts[i].x, texts[i].y)] << word;
        i = j;
    }
    return out;
}

}  // namespace

class TestChartStars : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyStarOfTheTextIsOnTheBoardAndThePage();
    void onlyCrowdedPalacesChange();
    void theBodyMarkOfACrowdedPalace_data();
    void theBodyMarkOfACrowdedPalace();
    void theLunarLineNamesOneDate_data();
    void theLunarLineNamesOneDate();

private:
    // The stars and 身 of the chart on the page that the screen board (its
    // clickable names) and a printed page leave out, as "丑 天喜 (print)".
    QStringList Missing(double birth, bool male);

    ChartPage *page = nullptr;
    TfrmDBStar *explanation = nullptr;
    ScriptedDialogs dialogs;
};

void TestChartStars::init()
{
    explanation = new TfrmDBStar;
    QVERIFY(explanation->OpenStarTable(QStringLiteral(KELO_STAR_DB)));
    page = new ChartPage(dialogs, *explanation);
    page->ShowTutorial = false;
}

void TestChartStars::cleanup()
{
    delete page;
    delete explanation;
}

QStringList TestChartStars::Missing(double birth, bool male)
{
    QStringList missing;
    page->ShowChart(birth, male, QStringLiteral("甲"));
    const QMap<int, TextPalace> text = PalacesOfText(page->ChartAsText());
    if (text.size() != 12)
        return {QStringLiteral("the text has %1 palace lines").arg(text.size())};

    // The screen board at 100 %: every name it draws is clickable there.
    const TKeloDraw &draw = page->KeloDraw;
    auto clickable = [&](int k, const QString &name) {
        for (int i = 0; i < draw.HitCount; ++i) {
            const HitRegion &r = draw.HitRegions[i];
            if (r.Name == name && draw.SpotAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2).palace == k)
                return true;
        }
        return false;
    };
    for (auto [k, palace] : text.asKeyValueRange()) {
        for (const QString &star : palace.stars)
            if (!clickable(k, LookupName(star)))
                missing << QStringLiteral("%1 %2 (screen)").arg(kBranches.at(k - 1)).arg(star);
        if (palace.body != clickable(k, QStringLiteral("身")))
            missing << QStringLiteral("%1 身 (screen)").arg(kBranches.at(k - 1));
    }

    // A printed page at 600 dpi.
    RecordingCanvas canvas(600, 96, QRect(0, 0, 6600, 5100));
    page->Printing.DrawChart(canvas, QSize(6600, 5100), ChartSubject{birth, male, QStringLiteral("甲"), {}});
    const QMap<int, QStringList> words = WordsByPalace(canvas, page->KeloDraw);
    for (auto [k, palace] : text.asKeyValueRange()) {
        for (const QString &star : palace.stars)
            if (!words.value(k).contains(star))
                missing << QStringLiteral("%1 %2 (print)").arg(kBranches.at(k - 1)).arg(star);
        if (palace.body != words.value(k).contains(QStringLiteral("身")))
            missing << QStringLiteral("%1 身 (print)").arg(kBranches.at(k - 1));
    }
    return missing;
}

// Three hundred births drawn at random over the years the charts cover: no
// star the text names is missing from its palace, on the screen at 100 % or
// on paper.
void TestChartStars::everyStarOfTheTextIsOnTheBoardAndThePage()
{
    std::mt19937 random(27);
    const QDate first(1903, 1, 1), last(2049, 12, 31);
    QStringList missing;
    int stars = 0;
    for (int n = 0; n < 300; ++n) {
        const QDate day = first.addDays(std::uniform_int_distribution<qint64>(0, first.daysTo(last))(random));
        const int minute = std::uniform_int_distribution<int>(0, 1439)(random);
        const bool male = random() % 2 == 0;
        const double birth = Serial(day, minute / 60, minute % 60);
        for (const QString &star : Missing(birth, male))
            missing << QStringLiteral("%1 %2: %3")
                           .arg(day.toString(Qt::ISODate))
                           .arg(minute / 60 * 100 + minute % 60)
                           .arg(star);
        for (const TextPalace &p : PalacesOfText(page->ChartAsText()))
            stars += int(p.stars.size());
    }
    QVERIFY(stars > 300 * 50);  // some sixty stars a chart
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 missing, first: %2")
                                               .arg(missing.size())
                                               .arg(missing.mid(0, 8).join(QStringLiteral("; ")))));
}

// Drawing every star changes the board only in a palace whose stars or 身 the
// engine's ten lines could not hold: every other palace's cell is drawn
// call for call as from the block, on the screen board of 300 births.
void TestChartStars::onlyCrowdedPalacesChange()
{
    std::mt19937 random(6);
    int crowded = 0, same = 0;
    for (int n = 0; n < 300; ++n) {
        const double birth = 1200 + std::uniform_int_distribution<int>(0, 53000)(random)
                             + std::uniform_int_distribution<int>(0, 1439)(random) / 1440.0;
        const bool male = n % 2 == 0;
        char palaces[STAR_PALACE_BLOCK_SIZE], header[STAR_HEADER_BLOCK_SIZE] = {},
                                              pillars[STAR_PILLAR_BLOCK_SIZE], luck[STAR_LUCK_BLOCK_SIZE];
        Dll_Pan(birth, male ? 1 : 0, 1, palaces, header, pillars, luck);
        TKeloDraw draw;
        QCOMPARE(Dll_PalaceRows(birth, male ? 1 : 0, nullptr, draw.AllStars.data()), 1);
        auto drawn = [&](bool all) {
            RecordingCanvas canvas;
            draw.SetCanvas(&canvas);
            canvas.setFontCharset(kGb2312Charset);
            canvas.setFontName(kSongTi);
            canvas.setFontHeight(-14);
            draw.SetChartData(palaces, header, pillars, luck);
            draw.UseAllStars = all;
            draw.SetOrigin(1, 1);
            draw.Draw();
            draw.canvas = nullptr;
            // Each palace's texts: what, where, in which colours and size.
            QMap<int, QStringList> cells;
            for (const auto &c : canvas.callsOf(QStringLiteral("textOut")))
                for (int k = 1; k <= 12; ++k) {
                    const QRect cell(1 + kvrboard::kCellColumn[k] * draw.CellWidth,
                                     1 + kvrboard::kCellRow[k] * draw.CellHeight, draw.CellWidth,
                                     draw.CellHeight);
                    if (cell.contains(c.x, c.y))
                        cells[k] << QStringLiteral("%1 %2,%3 %4 %5 %6")
                                        .arg(c.text)
                                        .arg(c.x)
                                        .arg(c.y)
                                        .arg(c.fontColor.name(), c.brushColor.name())
                                        .arg(std::abs(c.fontHeight));
                }
            for (QStringList &texts : cells)
                texts.sort();  // the order of drawing aside
            return cells;
        };
        const QMap<int, QStringList> block = drawn(false), all = drawn(true);
        for (int k = 1; k <= 12; ++k) {
            const char *record = palaces + STAR_PALACE_RECORD_SIZE * (k - 1);
            int shown = 0;
            for (int s = 0; s < STAR_STARS_SHOWN; ++s) {
                const char *slot = record + STAR_SLOT_SIZE * (STAR_SLOT_STAR + s);
                shown += slot[0] != 0 && std::strncmp(slot, "\xa1\xa1", 2) != 0;  // "　" keeps a line
            }
            const bool body = record[STAR_SLOT_SIZE * STAR_SLOT_BODY] != 0;
            const StarPalaceRow &row = draw.AllStars[size_t(k - 1)];
            if (shown == row.count && body == (row.body != 0)) {
                ++same;
                QVERIFY2(block.value(k) == all.value(k),
                         qPrintable(QStringLiteral("birth %1, palace %2").arg(birth).arg(k)));
            } else {
                ++crowded;
                QVERIFY(block.value(k) != all.value(k));
            }
        }
    }
    QVERIFY(crowded > 0 && same > 300 * 10);
}

// The 身宫 counts from 寅 forward to the lunar month, then forward to the
// hour (子 first); the 命宫 from that month's palace back to the hour. The
// engine's block has no room for the mark in these palaces; the board shows
// it all the same, in the palace worked out here.
// 1950-04-27 17:12, a woman: 庚寅年三月十一, 酉 hour. 身: 辰, then on nine
// to 丑; 命: 辰 back nine, 未, so 身 stands in 迁移 (opposite 命).
// 1959-05-02 19:36, a man: 三月廿五 (三月 began 04-08), 戌: 身 辰 + 10 =
// 寅; 命 辰 - 10 = 午, and 寅 is 财帛 (命 午, 兄弟 巳, 夫妻 辰, 子女 卯).
// 1954-03-07 07:02, a woman: 二月初三 (二月 began 03-05), 辰: 身 卯 + 4 =
// 未; 命 卯 - 4 = 亥, 未 its 财帛.
// 1963-02-18 06:38, a man: 正月廿五 (the year began 01-25), 卯: 身 寅 + 3 =
// 巳; 命 寅 - 3 = 亥, 巳 its 迁移.
// 2012-07-02 04:10, a woman: 五月十四 (五月 began 06-19), 寅: 身 午 + 2 =
// 申; 命 午 - 2 = 辰, 申 its 官禄.
void TestChartStars::theBodyMarkOfACrowdedPalace_data()
{
    QTest::addColumn<double>("birth");
    QTest::addColumn<bool>("male");
    QTest::addColumn<int>("bodyPalace");
    QTest::addColumn<QString>("palaceName");
    QTest::newRow("1950-04-27 17:12 F")
        << Serial(QDate(1950, 4, 27), 17, 12) << false << 2 << QStringLiteral("迁移");
    QTest::newRow("1959-05-02 19:36 M")
        << Serial(QDate(1959, 5, 2), 19, 36) << true << 3 << QStringLiteral("财帛");
    QTest::newRow("1954-03-07 07:02 F")
        << Serial(QDate(1954, 3, 7), 7, 2) << false << 8 << QStringLiteral("财帛");
    QTest::newRow("1963-02-18 06:38 M")
        << Serial(QDate(1963, 2, 18), 6, 38) << true << 6 << QStringLiteral("迁移");
    QTest::newRow("2012-07-02 04:10 F")
        << Serial(QDate(2012, 7, 2), 4, 10) << false << 9 << QStringLiteral("官禄");
}

void TestChartStars::theBodyMarkOfACrowdedPalace()
{
    QFETCH(double, birth);
    QFETCH(bool, male);
    QFETCH(int, bodyPalace);
    QFETCH(QString, palaceName);
    // The block of the engine leaves the mark out.
    char palaces[STAR_PALACE_BLOCK_SIZE], header[STAR_HEADER_BLOCK_SIZE] = {},
                                          pillars[STAR_PILLAR_BLOCK_SIZE], luck[STAR_LUCK_BLOCK_SIZE];
    Dll_Pan(birth, male ? 1 : 0, 1, palaces, header, pillars, luck);
    for (int r = 0; r < 12; ++r)
        QCOMPARE(palaces[STAR_PALACE_RECORD_SIZE * r + STAR_SLOT_SIZE * STAR_SLOT_BODY], '\0');

    page->ShowChart(birth, male, QStringLiteral("甲"));
    const QString line =
        page->ChartAsText().section(palaceName + QStringLiteral("·身宫 "), 1, 1).section(u'（', 0, 0);
    QCOMPARE(line.right(1), QString(kBranches.at(bodyPalace - 1)));
    for (const int zoom : {100, 50, 200}) {
        page->SetZoom(zoom);
        int marks = 0, inPalace = 0;
        for (int i = 0; i < page->KeloDraw.HitCount; ++i) {
            const HitRegion &r = page->KeloDraw.HitRegions[i];
            if (r.Name != QStringLiteral("身"))
                continue;
            ++marks;
            inPalace +=
                page->KeloDraw.SpotAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2).palace == bodyPalace;
        }
        QCOMPARE(marks, 1);
        QCOMPARE(inPalace, 1);
    }
    page->SetZoom(100);
    QCOMPARE(Missing(birth, male), QStringList());
}

// The lunar date of a birth at 23:30. Lunar 甲子 began on 1984-02-02
// (正月初一); 腊月 of 癸亥 began on 1984-01-03 with thirty days, so 02-01 is
// 一九八三年腊月三十. 1984-03-15 is 二月十三 (1984-02-02 plus 42 days, 正月
// having 30: 二月 began 03-03). Under the next-day rule the chart is cast for
// the day after, and the 农历 line names that day's date, the civil day's
// beside the 公历 line; under the same-day rule the civil day's alone. On
// the screen board, on the printed page and in the text.
void TestChartStars::theLunarLineNamesOneDate_data()
{
    QTest::addColumn<double>("birth");
    QTest::addColumn<int>("ziHour");
    QTest::addColumn<QString>("lunar");
    QTest::addColumn<QString>("solar");
    QTest::addColumn<QString>("civilLunar");
    QTest::newRow("1984-02-01 23:30 next day")
        << Serial(QDate(1984, 2, 1), 23, 30) << int(STAR_ZI_HOUR_NEXT_DAY)
        << QStringLiteral("一九八四年正月初一") << QStringLiteral("一九八四年二月一日")
        << QStringLiteral("一九八三年腊月三十");
    QTest::newRow("1984-02-01 23:30 same day")
        << Serial(QDate(1984, 2, 1), 23, 30) << int(STAR_ZI_HOUR_SAME_DAY)
        << QStringLiteral("一九八三年腊月三十") << QStringLiteral("一九八四年二月一日") << QString();
    QTest::newRow("1984-03-15 23:30 next day")
        << Serial(QDate(1984, 3, 15), 23, 30) << int(STAR_ZI_HOUR_NEXT_DAY)
        << QStringLiteral("一九八四年二月十四") << QStringLiteral("一九八四年三月十五日")
        << QStringLiteral("一九八四年二月十三");
    QTest::newRow("1984-03-15 22:30")
        << Serial(QDate(1984, 3, 15), 22, 30) << int(STAR_ZI_HOUR_NEXT_DAY)
        << QStringLiteral("一九八四年二月十三") << QStringLiteral("一九八四年三月十五日") << QString();
}

void TestChartStars::theLunarLineNamesOneDate()
{
    QFETCH(double, birth);
    QFETCH(int, ziHour);
    QFETCH(QString, lunar);
    QFETCH(QString, solar);
    QFETCH(QString, civilLunar);
    CastSettings cast;
    cast.ziHour = ziHour;
    page->ShowChart(birth, true, QStringLiteral("甲"), cast);

    const QStringList text = page->ChartAsText().split(u'\n');
    QVERIFY2(text.contains(QStringLiteral("农历：") + lunar), qPrintable(text.mid(0, 8).join(u'|')));
    const QString solarLine =
        QStringLiteral("公历：") + solar
        + (civilLunar.isEmpty() ? QString() : QStringLiteral("（农历%1）").arg(civilLunar));
    QVERIFY2(text.contains(solarLine), qPrintable(text.mid(0, 8).join(u'|')));

    // The board's lines read down the middle block, "¨" after the label; the
    // civil day's date stands short, as the column is narrow.
    const QString shortCivil =
        civilLunar.isEmpty() ? QString()
                             : QStringLiteral("（%1）").arg(civilLunar.mid(civilLunar.indexOf(u'年') + 1));
    auto check = [&](const QStringList &words, const QString &where) {
        QVERIFY2(words.contains(QStringLiteral("农历¨") + lunar), qPrintable(where + words.join(u'|')));
        QVERIFY2(words.contains(QStringLiteral("公历¨") + solar + shortCivil),
                 qPrintable(where + words.join(u'|')));
    };
    RecordingCanvas screen;
    TKeloDraw &draw = page->KeloDraw;
    draw.SetCanvas(&screen);
    screen.setFontCharset(kGb2312Charset);
    screen.setFontName(kSongTi);
    screen.setFontHeight(-14);
    draw.SetOrigin(1, 1);
    draw.Draw();
    draw.canvas = nullptr;
    check(WordsByPalace(screen, draw).value(0), QStringLiteral("screen: "));
    RecordingCanvas paper(600, 96, QRect(0, 0, 6600, 5100));
    page->Printing.DrawChart(paper, QSize(6600, 5100), ChartSubject{birth, true, QStringLiteral("甲"), cast});
    check(WordsByPalace(paper, page->KeloDraw).value(0), QStringLiteral("print: "));
}

QTEST_MAIN(TestChartStars)
#include "tst_chart_stars.moc"
