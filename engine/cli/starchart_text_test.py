#!/usr/bin/env python3
"""Checks starchart's chart as text and its JSON of the four transformations
against the board's own facts, worked out here a second way:

- the text form (plain and Markdown), line by line, against the palace
  slots, header lines, pillar cells and luck cells of the JSON board;
- the natal 四化 and the flights of every palace's stem against the star
  positions on the board and the schools' tables as written below.

    python3 starchart_text_test.py PATH-TO-STARCHART
"""
import json
import subprocess
import sys

BIN = sys.argv[1]
BRANCHES = "子丑寅卯辰巳午未申酉戌亥"
STEMS = "甲乙丙丁戊己庚辛壬癸"
KINDS = "禄权科忌"
PALACES = ["命宫", "兄弟", "夫妻", "子女", "财帛", "疾厄", "迁移", "奴仆", "官禄", "田宅", "福德", "父母"]
SHORT = {"阳": "太阳", "阴": "太阴", "同": "天同", "机": "天机", "梁": "天梁", "紫": "紫微", "左": "左辅",
         "右": "右弼", "弼": "右弼", "府": "天府", "相": "天相", "武": "武曲", "贪": "贪狼", "巨": "巨门",
         "破": "破军", "廉": "廉贞", "昌": "文昌", "曲": "文曲"}
# The schools' tables: 甲 乙 丙 丁 己 辛 alike, 戊 庚 壬 癸 by school.
COMMON = {"甲": "廉破武阳", "乙": "机梁紫阴", "丙": "同机昌廉", "丁": "阴同机巨", "己": "武贪梁曲", "辛": "巨阳曲昌"}
SCHOOLS = {
    "system": ("贪阴弼机", "阳武同阴", "梁紫左武", "破巨阴贪"),
    "zhongzhou": ("贪阴阳机", "阳武府同", "梁紫府武", "破巨阴贪"),
    "beipai": ("贪阴弼机", "阳武同相", "梁紫左武", "破巨阴贪"),
}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(*args):
    done = subprocess.run([BIN, *args], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"FAIL: refused: {args}: {done.stderr}")
    return done.stdout


def table(school):
    rows = dict(COMMON)
    rows.update(zip("戊庚壬癸", SCHOOLS[school]))
    return {stem: [SHORT[c] for c in row] for stem, row in rows.items()}


class Board:
    """The facts of the JSON board, palace by palace (record 0 = 子)."""

    def __init__(self, chart):
        self.chart = chart
        self.palaces = []
        for record in chart["palaces"]:
            slots = record["slots"]
            stars = [(slots[k]["text"], slots[10 + k]["text"], slots[20 + k]["text"])
                     for k in range(10) if slots[k]["text"] not in ("", "　")]
            self.palaces.append({
                "name": slots[55]["text"], "age": slots[55]["code"], "stem_branch": slots[54]["text"],
                "body": slots[56]["text"] == "身", "stars": stars})

    def where(self, star):
        for r, palace in enumerate(self.palaces):
            if any(s[0] == star for s in palace["stars"]):
                return BRANCHES[r]
        return None


def star_word(name, brightness, mark):
    return name + (f"({brightness})" if brightness else "") + (f"化{mark}" if mark else "")


def check_text(args, markdown):
    chart = json.loads(run(*args, "--json"))
    board = Board(chart)
    lines = run(*args, "--text", *(["--markdown"] if markdown else [])).splitlines()
    item = (lambda s: "- " + s) if markdown else (lambda s: s)
    what = " ".join(args) + (" --markdown" if markdown else "")

    # The header lines, the label's separator written "：".
    for line in chart["header"][:5]:
        check(item(line.replace("¨", "：")) in lines, f"{what}: header line {line}")
    # The pillars.
    pillars = chart["pillars"]
    if markdown:
        for i, row in enumerate(["十神", "天干", "地支", "纳音", "藏神", "藏干"]):
            expected = f"| {row} | " + " | ".join(pillars[i]) + " |"
            check(expected in lines, f"{what}: pillar row {expected}")
    else:
        for j, name in enumerate(["年柱", "月柱", "日柱", "时柱"]):
            god = "日主" if j == 2 else pillars[0][j]
            start = f"{name}：{pillars[1][j]}{pillars[2][j]}　{god}　{pillars[3][j]}　藏干 {pillars[5][j]}（{pillars[4][j]}）"
            check(any(l.startswith(start) for l in lines), f"{what}: pillar line {start}")
    luck = chart["luck"]
    check(item(f"大运（{luck[0]}岁起）：" + " ".join(luck[1:9])) in lines, f"{what}: luck pillars")
    check(item(f"命主：{luck[9]}　身主：{luck[10]}　子年斗君：{luck[11]}") in lines, f"{what}: masters")

    # Each palace, in the order of the names from 命宫: its stem and branch,
    # its decade, 身, and its stars beginning with those of the board.
    palace_lines = [l for l in lines if "（大限 " in l]
    check(len(palace_lines) == 12, f"{what}: twelve palace lines")
    for n, name in enumerate(PALACES):
        palace = next(p for p in board.palaces if p["name"] == name)
        title = name + ("·身宫" if palace["body"] else "")
        if markdown:
            title = f"**{title}**"
        head = item(f"{title} {palace['stem_branch']}（大限 {palace['age']}-{palace['age'] + 9}）：")
        line = palace_lines[n] if n < len(palace_lines) else ""
        check(line.startswith(head), f"{what}: palace line {n} '{line}' does not begin '{head}'")
        words = line[len(head):].split(" ")
        shown = [star_word(*s) for s in palace["stars"]]
        check(words[:len(shown)] == shown, f"{what}: {name} stars {words} against the board's {shown}")
    return chart, lines


def check_transformations(args, school):
    chart = json.loads(run(*args, "--json"))
    board = Board(chart)
    rows = table(school)
    check(chart["transformations"]["table"] == school, f"{school}: table name")
    # The natal 四化: the year's stem is the stem of the lunar year, which the
    # board's 命宫 does not tell; take it from the marks on the board and check
    # that they are a row of the table, each in the branch the board shows.
    natal = chart["transformations"]["natal"]
    check([t["kind"] for t in natal] == list(KINDS), f"{school}: natal kinds {natal}")
    marks = {}
    for r, palace in enumerate(board.palaces):
        for name, _, mark in palace["stars"]:
            if mark:
                marks[mark] = (name, BRANCHES[r])
    for t in natal:
        check(marks.get(t["kind"]) == (t["star"], t["branch"]), f"{school}: natal {t} against the board")
    check([t["star"] for t in natal] in list(rows.values()), f"{school}: natal stars a row of the table")
    # The flights: each palace's stem (from its stem and branch on the board)
    # transforms the four stars of its row, which stand where the board shows.
    flights = chart["flights"]
    check([f["branch"] for f in flights] == list(BRANCHES), f"{school}: flights in 子..亥 order")
    for r, f in enumerate(flights):
        stem = board.palaces[r]["stem_branch"][0]
        check(f["stem"] == stem, f"{school}: {f['branch']} stem")
        expected = [{"kind": KINDS[k], "star": star, "branch": board.where(star)} for k, star in enumerate(rows[stem])]
        check(f["to"] == expected, f"{school}: {f['branch']} flights {f['to']} against {expected}")
    return flights


# The man born 1990-01-27 10:00 with the layers of 2020-06-15: the text, plain
# and Markdown, line by line against the board and the layers.
args = ["--birth", "1990-01-27 10:00", "--sex", "M", "--name", "张三", "--at", "2020-06-15"]
for markdown in (False, True):
    chart, lines = check_text(args, markdown)
    item = (lambda s: "- " + s) if markdown else (lambda s: s)
    h = chart["horoscope"]
    for label, key in [("大限", "decade"), ("流年", "year"), ("流月", "month"), ("流日", "day")]:
        layer = h[key]
        four = " ".join(layer["transformations"][k] + "化" + k for k in KINDS)
        palace = BRANCHES[layer["palaces"].index("命宫")]
        expected = item(f"{label} {layer['stem']}{layer['branch']}（命宫在{palace}）：{four}")
        check(expected in lines, f"text layer {expected}")
    check(item(f"小限 {h['minor']['branch']}") in lines, "text: minor period")
    check(item("四化：系统默认；出处：本程序历来所用的四化表") in lines, "text: the school")
    check(item("子时：23 点后算次日") in lines, "text: the 子 hour")

# Another chart, a woman abroad under true solar time and 中州派: the cast
# lines and the school are told.
args = ["--birth", "1966-08-15 06:30", "--sex", "F", "--place", "美国/纽约", "--transformations", "zhongzhou"]
chart, lines = check_text(args, False)
check("四化：中州派；出处：王亭之（中州派所传）" in lines, "text: 中州派")
check(any(l.startswith("真太阳时 ") for l in lines), "text: the correction")
check("节气按出生时刻（协调世界时）比较" in lines, "text: the terms by the instant")

# The four transformations and the flights, the system's and two schools'.
for school in ("system", "zhongzhou", "beipai"):
    check_transformations(["--birth", "1966-08-15 06:30", "--sex", "M", "--transformations", school], school)
flights = check_transformations(["--birth", "1990-01-27 10:00", "--sex", "M"], "system")
# 自化: 子's 戊 gives 天机 忌, and 天机 stands in 子.
check(flights[0]["to"][3] == {"kind": "忌", "star": "天机", "branch": "子"}, "1990 man: 子 忌 自化")
custom = "甲:廉破武阳,乙:机梁紫阴,丙:同机昌廉,丁:阴同机巨,戊:贪阴阳机,己:武贪梁曲,庚:阳武府同,辛:巨阳曲昌,壬:梁紫府武,癸:破巨阴贪"
chart = json.loads(run("--birth", "1966-08-15 06:30", "--sex", "M", "--transformations-table", custom, "--json"))
check(chart["transformations"]["table"] == "custom", "custom table name")
check(chart["flights"] == json.loads(run("--birth", "1966-08-15 06:30", "--sex", "M", "--transformations",
                                         "zhongzhou", "--json"))["flights"], "custom table as 中州派's")


# The lunar date of a birth at 23:30 on 1984-02-01. The lunar year 甲子 began
# on 1984-02-02 (正月初一); 腊月 of 癸亥 began on 1984-01-03 and had thirty
# days, so 02-01 is 一九八三年腊月三十. Under the next-day rule the chart is
# cast for 02-02: 正月初一 of 1984, the civil day's own date beside it; under
# the same-day rule it is the civil day's date alone.
args = ["--birth", "1984-02-01 23:30", "--sex", "M"]
for markdown in (False, True):
    item = (lambda s: "- " + s) if markdown else (lambda s: s)
    lines = run(*args, "--text", *(["--markdown"] if markdown else [])).splitlines()
    check(item("农历：一九八四年正月初一") in lines, f"1984-02-01 23:30 next day: lunar line {lines[:8]}")
    check(item("公历：一九八四年二月一日（农历一九八三年腊月三十）") in lines, f"1984-02-01 23:30: solar line {lines[:8]}")
lines = run(*args, "--zi-hour", "same-day", "--text").splitlines()
check("农历：一九八三年腊月三十" in lines, f"1984-02-01 23:30 same day: lunar line {lines[:8]}")
check("公历：一九八四年二月一日" in lines, f"1984-02-01 23:30 same day: solar line {lines[:8]}")
board = run(*args)
check("农历¨一九八四年正月初一" in board, "1984-02-01 23:30: the board's lunar line")
check("公历¨一九八四年二月一日（农历一九八三年腊月三十）" in board, "1984-02-01 23:30: the board's solar line")
# 1984-03-15 is 二月十三: at 23:30 the chart is 二月十四's.
lines = run("--birth", "1984-03-15 23:30", "--sex", "F", "--text").splitlines()
check("农历：一九八四年二月十四" in lines, f"1984-03-15 23:30: lunar line {lines[:8]}")
check("公历：一九八四年三月十五日（农历一九八四年二月十三）" in lines, f"1984-03-15 23:30: solar line {lines[:8]}")

# The cycles and the 长生 stage under each palace line. The man born
# 1984-03-15 08:30 (甲子 year, 火六局, 命宫 亥; yang man: forward): 博士 from
# 禄存 in 寅 gives 亥 大耗; 将前 from 将星 in 子 (申子辰) gives 亥 亡神; 岁前
# from 岁建 in 子 gives 亥 病符; 长生 of fire in 寅 gives 亥 绝.
lines = run("--birth", "1984-03-15 08:30", "--sex", "M", "--text").splitlines()
at = next((i for i, l in enumerate(lines) if l.startswith("命宫 乙亥")), None)
check(at is not None and lines[at + 1] == "　博士：大耗　将前：亡神　岁前：病符　长生：绝",
      f"1984-03-15 08:30 M: cycles of 命宫 {lines[at + 1] if at is not None else None}")
for markdown in (False, True):
    args = ["--birth", "1990-01-27 10:00", "--sex", "F"]
    chart = json.loads(run(*args, "--json"))
    lines = run(*args, "--text", *(["--markdown"] if markdown else [])).splitlines()
    for record in chart["palaces"]:
        slots = record["slots"]
        under = ("  - " if markdown else "　") + "　".join(
            f"{label}：{slots[k]['text']}" for label, k in [("博士", 50), ("将前", 51), ("岁前", 52), ("长生", 53)])
        at = next((i for i, l in enumerate(lines) if f" {slots[54]['text']}（大限 " in l), None)
        check(at is not None and lines[at + 1] == under, f"1990 F {record['branch']}: cycles line {under}")


def check_every_star(args):
    """The JSON's full star list of each palace and its 身 against the text."""
    chart = json.loads(run(*args, "--json"))
    lines = run(*args, "--text").splitlines()
    what = " ".join(args)
    palace_lines = {}
    for l in lines:
        if "（大限 " in l:
            head, _, stars = l.partition("：")
            title, stem_branch = head.split(" ")[:2]
            palace_lines[stem_branch[1]] = (title.endswith("·身宫"), stars.split(" ") if stars else [])
    check(len(palace_lines) == 12, f"{what}: twelve palace lines")
    bodies = []
    for r, record in enumerate(chart["palaces"]):
        body, words = palace_lines.get(BRANCHES[r], (False, []))
        listed = [star_word(s["name"], s["brightness"], s["transformation"]) for s in record.get("stars", [])]
        check(listed == words, f"{what}: {BRANCHES[r]} stars {listed} against the text's {words}")
        check(all(set(s) == {"name", "brightness", "transformation"} for s in record.get("stars", [])),
              f"{what}: {BRANCHES[r]} star keys")
        check(record.get("body", False) == body, f"{what}: {BRANCHES[r]} body {record.get('body')} against the text")
        if record.get("body"):
            bodies.append(BRANCHES[r])
    check(len(bodies) == 1, f"{what}: one palace of 身, not {bodies}")
    # The text board: each palace cell lists the same stars, 身 by its name.
    for branch, (title, tokens) in board_cells(run(*args)).items():
        record = chart["palaces"][BRANCHES.index(branch)]
        listed = [s["name"] + s["brightness"] + s["transformation"] for s in record["stars"]]
        check(tokens == listed, f"{what}: board {branch} {tokens} against {listed}")
        check(title.endswith("·身") == record.get("body", False), f"{what}: board {branch} title {title}")
    return chart, bodies


def board_cells(board):
    """The palace cells of the text board by branch: the title and the star tokens."""
    blocks, block = [], []
    for line in board.splitlines():
        if line.startswith("+"):
            if block:
                blocks.append(block)
            block = []
        elif line.startswith("|"):
            block.append(line.strip("|").split("|"))
    cells = {}
    for row, block in enumerate(blocks[:4]):
        columns = range(4) if row in (0, 3) else (0, len(block[0]) - 1)
        for c in columns:
            lines = [parts[c] for parts in block]
            title = lines[0].split()[0]
            branch = lines[0].split()[-1][-1]
            tokens = [t for l in lines[2:-1] for t in l.split()]
            cells[branch] = (title, tokens)
    return cells


# 1950-04-27 17:12, a woman: 庚寅年三月十一 酉时. 身 counts from 寅 forward to
# the third month (辰), then forward to the tenth hour (酉): 丑; 命 from 辰
# back ten hours: 未, so 身 stands in 迁移 丑. The board's slots have no room
# for the mark there; the JSON says it all the same.
chart, bodies = check_every_star(["--birth", "1950-04-27 17:12", "--sex", "F"])
check(bodies == ["丑"], f"1950-04-27 17:12 F: 身 in {bodies}, not 丑")
check(chart["palaces"][1]["slots"][55]["text"] == "迁移", "1950-04-27 17:12 F: 丑 is 迁移")
# More births whose slots lost 身, worked the same way (the lunar month, then
# the hour): 1959-05-02 19:36 三月 戌 寅; 1954-03-07 07:02 二月 辰 未;
# 1963-02-18 06:38 正月 卯 巳; 2012-07-02 04:10 五月 寅 申.
for birth, sex, branch in [("1959-05-02 19:36", "M", "寅"), ("1954-03-07 07:02", "F", "未"),
                           ("1963-02-18 06:38", "M", "巳"), ("2012-07-02 04:10", "F", "申")]:
    chart, bodies = check_every_star(["--birth", birth, "--sex", sex])
    check(bodies == [branch], f"{birth} {sex}: 身 in {bodies}, not {branch}")
    check(all(p["slots"][56]["text"] != "身" for p in chart["palaces"]), f"{birth} {sex}: the slots have 身")
# A hundred births drawn at random over the calendar's years, each palace's
# every star and its 身 as the text says.
import random
rng = random.Random(27)
for _ in range(100):
    y, m, d = rng.randint(1903, 2049), rng.randint(1, 12), rng.randint(1, 28)
    check_every_star(["--birth", f"{y:04d}-{m:02d}-{d:02d} {rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}",
                      "--sex", rng.choice("MF")])

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
print("starchart text and transformations: all checks passed")
