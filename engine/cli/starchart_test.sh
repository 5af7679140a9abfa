#!/bin/sh
# Checks the starchart command line: refused arguments exit non-zero with a
# message, a chart and the two conversions print what the calendar says.
#   sh starchart_test.sh PATH-TO-STARCHART
bin=$1
failed=0

refuse() {  # refuse "expected message part" ARGS...
  expected=$1; shift
  if out=$("$bin" "$@" 2>&1); then
    echo "FAIL: accepted: $*"; failed=1; return
  fi
  case $out in
    *"$expected"*) ;;
    *) echo "FAIL: $*: message '$out' lacks '$expected'"; failed=1 ;;
  esac
}

expect() {  # expect "expected output part" ARGS...
  expected=$1; shift
  if ! out=$("$bin" "$@" 2>&1); then
    echo "FAIL: refused: $*: $out"; failed=1; return
  fi
  case $out in
    *"$expected"*) ;;
    *) echo "FAIL: $*: output lacks '$expected'"; failed=1 ;;
  esac
}

refuse "there is no date 1990-02-30" --birth "1990-02-30 10:00" --sex M
refuse "outside 1902-2050" --birth "1901-12-31 10:00" --sex M
refuse "outside 1902-2050" --birth "2051-01-01 10:00" --sex F
refuse "there is no time" --birth "1990-01-27 24:00" --sex M
refuse "not of the form" --birth "1990-1-27 10:00" --sex M
refuse "sex 'X' is unknown" --birth "1990-01-27 10:00" --sex X
refuse "needs --sex" --birth "1990-01-27 10:00"
refuse "cannot be written in GBK" --birth "1990-01-27 10:00" --sex M --name "한국"
refuse "longer than 30 bytes" --birth "1990-01-27 10:00" --sex M --name "一二三四五六七八九十一二三四五六"
refuse "there is no lunar date 2020 leap 4 30" --lunar 2020 4 30 --leap
refuse "lunar month 13" --lunar 2020 13 1
refuse "unknown argument" --birht "1990-01-27 10:00"
refuse "give one of" --lunar 2020 1 1 --solar 2020-01-01
refuse "longitude '400' is not" --birth "1990-01-27 10:00" --sex M --true-solar-time 400
refuse "longitude 'nan' is not" --birth "1990-01-27 10:00" --sex M --true-solar-time nan
refuse "longitude '116E' is not" --birth "1990-01-27 10:00" --sex M --true-solar-time 116E
refuse "longitude '0x78' is not" --birth "1990-01-27 10:00" --sex M --true-solar-time 0x78
refuse "不在地名表中" --birth "1990-01-27 10:00" --sex M --place 北京/伦敦
refuse "不在地名表中" --birth "1990-01-27 10:00" --sex M --place 北京
# Places abroad: the world place list, by Chinese or English name, alone or
# after the country; a name of several places lists them.
for name in 纽约 "New York" "new york" 美国/纽约 "United States/New York" US/纽约; do
  expect '"zone": "America/New_York"' --birth "1990-05-01 10:00" --sex M --place "$name" --json
  expect '"place": "美国/纽约"' --birth "1990-05-01 10:00" --sex M --place "$name" --json
done
expect '"zone": "America/Vancouver"' --birth "1988-07-20 14:45" --sex F --place 加拿大/温哥华 --json
refuse "地名“伦敦”不止一处" --birth "1990-05-01 10:00" --sex M --place 伦敦
refuse "英国/伦敦（United Kingdom / London" --birth "1990-05-01 10:00" --sex M --place 伦敦
expect '"zone": "Europe/London"' --birth "1970-01-15 12:00" --sex M --place 英国/伦敦 --json
refuse "give one of --true-solar-time or --place" --birth "1990-01-27 10:00" --sex M --place 北京/北京 --true-solar-time 116
refuse "--zi-hour 'tomorrow' is unknown" --birth "1990-01-27 10:00" --sex M --zi-hour tomorrow
refuse "--leap-month 'half' is unknown" --birth "1990-01-27 10:00" --sex M --leap-month half
refuse "go with --birth" --solar 2020-01-01 --zi-hour same-day
refuse "outside the supported span" --birth "1902-01-01 00:30" --sex M --true-solar-time 80
refuse "give one of --zone or --place" --birth "1990-01-27 10:00" --sex M --place 北京/北京 --zone Asia/Tokyo
refuse "go with --birth" --solar 2020-01-01 --zone Asia/Tokyo
refuse "takes the date alone" --birth "1990-01-27 10:00" --sex M --hour-unknown
refuse "go with --birth" --lunar 2020 1 1 --hour-unknown
refuse "--birth is given twice" --birth "1990-01-27 10:00" --sex M --birth "1991-01-27 10:00"
refuse "--at needs a date" --birth "1990-01-27 10:00" --sex M --at ""
# A name is written as text in Markdown, never read as markup.
expect '- 姓名：\#\*\|\<b\>　男' --birth "1990-01-27 10:00" --sex M --name '#*|<b>' --text --markdown
expect '姓名：#*|<b>　男' --birth "1990-01-27 10:00" --sex M --name '#*|<b>' --text

expect "2034-01-05" --lunar 2033 11 15 --leap
expect "2020-05-22" --lunar 2020 4 30
expect "2033 -11 15 闰冬月十五" --solar 2034-01-05
expect "1983 12 30 腊月三十" --solar 1984-02-01

json=$("$bin" --birth "1990-01-27 10:00" --sex M --name "张三" --json) || { echo "FAIL: chart"; failed=1; }
for part in '"header": ["姓名¨张三　男", "命局¨水二局", "农历¨一九九零年正月初一", "公历¨一九九零年一月二七日"' \
            '"branch": "酉", "slots": [' '{"text": "命宫", "code": 2}' '{"text": "身", "code": 13}' \
            '["己", "丁", "壬", "乙"]' '"luck": ["7", "丙子", "乙亥"'; do
  case $json in
    *"$part"*) ;;
    *) echo "FAIL: chart JSON lacks $part"; failed=1 ;;
  esac
done
expect "命宫" --birth "1990-01-27 10:00" --sex M
case $json in *cast_time*|*zi_hour*|*utc_time*|*terms_by*) echo "FAIL: default chart JSON carries casting options"; failed=1 ;; esac
expect "时辰不详：按丑时排盘（02:00）" --birth 1990-01-27 --sex M --hour-unknown

# True solar time. Summer time by tzdata's Asia/Shanghai: 1988-04-17 to
# 09-11 and 1941-03-15 to 11-01 ran an hour ahead, the clock UTC+9 (540
# minutes) in place of UTC+8. At 120°E (480 minutes from Greenwich) only the
# equation of time is left: about -3m47s on 1 July and -3m10s on 1 January
# (almanac).
expect '"clock_offset": 540.00, "longitude": 480.00, "equation_of_time": -3.7' \
  --birth "1988-07-01 12:00" --sex M --true-solar-time 120 --json
expect '"cast_time": "1988-07-01 10:56:' --birth "1988-07-01 12:00" --sex M --true-solar-time 120 --json
expect '"clock_offset": 480.00, "longitude": 480.00, "equation_of_time": -3.' \
  --birth "1988-01-01 12:00" --sex M --true-solar-time 120 --json
expect '"clock_offset": 540.00' --birth "1941-06-01 12:00" --sex F --true-solar-time 120 --json
expect '"clock_offset": 480.00' --birth "1992-07-01 12:00" --sex F --true-solar-time 120 --json
# 乌鲁木齐 87.62°E: 4 minutes a degree, 350.48 minutes.
expect '"longitude": 350.48' --birth "1990-01-27 10:00" --sex M --true-solar-time 87.62 --json
# 台湾 kept summer time in 1975 (tzdata's Asia/Taipei); the mainland had none.
expect '"clock_offset": 540.00' --birth "1975-07-01 12:00" --sex M --place 台湾/台北 --json
expect '"clock_offset": 480.00' --birth "1975-07-01 12:00" --sex M --place 上海/上海 --json
expect '"place": "上海/上海"' --birth "1990-01-27 10:00" --sex M --place 上海/上海 --json
expect "真太阳时 1990-01-27 " --birth "1990-01-27 10:00" --sex M --place 上海/上海

# 1984-02-01 23:30 under the same-day 子 hour keeps its civil date: day
# pillar 乙丑 (not 丙寅), hour pillar 戊子 either way.
expect '["癸", "乙", "乙", "戊"]' --birth "1984-02-01 23:30" --sex M --zi-hour same-day --json
expect '["癸", "乙", "丙", "戊"]' --birth "1984-02-01 23:30" --sex M --zi-hour next-day --json
expect '"leap_month": "own"' --birth "2020-06-01 12:00" --sex M --leap-month own --json

# The overlays of 2020-06-15 (lunar 2020 leap 4-24) on the man born
# 1990-01-27 10:00, worked by hand: nominal age 31 in the decade of 亥 (丁),
# 小限 at 戌, 流年 庚子 at 子, 流月 辛巳 at 申 (the leap month as the 4th), 流日
# 己丑 at 未; 运禄 at 午 (禄存 of 丁), 流禄 at 申 (禄存 of 庚).
at=$("$bin" --birth "1990-01-27 10:00" --sex M --at 2020-06-15 --json) || { echo "FAIL: --at"; failed=1; }
for part in '"horoscope": {"date": "2020-06-15", "nominal_age": 31' \
            '"decade": {"branch": "亥", "stem": "丁", "palaces": ["父母", "福德"' \
            '"transformations": {"禄": "太阴", "权": "天同", "科": "天机", "忌": "巨门"}' \
            '"stars": [[], [], [], [], ["运鸾"], ["运陀", "运曲", "运马"], ["运禄"]' \
            '"minor": {"branch": "戌", "palaces": ["福德"' \
            '"year": {"branch": "子", "stem": "庚", "palaces": ["命宫", "父母"' \
            '["流羊", "流喜"]' \
            '"month": {"branch": "巳", "stem": "辛"' \
            '"day": {"branch": "丑", "stem": "己"'; do
  case $at in
    *"$part"*) ;;
    *) echo "FAIL: --at JSON lacks $part"; failed=1 ;;
  esac
done
expect '"decade": null' --birth "1990-01-27 10:00" --sex M --at 1990-06-01 --json
expect "流年 庚子 命宫在子" --birth "1990-01-27 10:00" --sex M --at 2020-06-15
expect "大限 （未起）" --birth "1990-01-27 10:00" --sex M --at 1990-06-01
expect "大限 （已过十二大限）" --birth "1902-03-01 00:00" --sex M --at 2051-12-31
expect '"nominal_age": 62' --birth "1990-01-27 10:00" --sex M --at 2051-12-31 --json
refuse "--at 1990-01-26 is not between the birth and 2051-12-31" --birth "1990-01-27 10:00" --sex M --at 1990-01-26
refuse "year 2052 is outside 1902-2051" --birth "1990-01-27 10:00" --sex M --at 2052-01-01
refuse "not of the form YYYY-MM-DD" --birth "1990-01-27 10:00" --sex M --at 2020-6-15

# The four transformations by school. The man born 1990-01-27 10:00 (a 庚
# year) has, by the system's 庚 (阳武同阴), 太阳 禄 in 戌 on the board; 子's
# stem 戊 gives 天机 忌, which stands in 子 itself (自化).
expect '"transformations": {"table": "system", "natal": [{"kind": "禄", "star": "太阳", "branch": "戌"}, {"kind": "权", "star": "武曲", "branch": "酉"}, {"kind": "科", "star": "天同", "branch": "申"}, {"kind": "忌", "star": "太阴", "branch": "辰"}]}' \
  --birth "1990-01-27 10:00" --sex M --json
expect '{"branch": "子", "stem": "戊", "to": [{"kind": "禄", "star": "贪狼", "branch": "巳"}, {"kind": "权", "star": "太阴", "branch": "辰"}, {"kind": "科", "star": "右弼", "branch": "戌"}, {"kind": "忌", "star": "天机", "branch": "子"}]}' \
  --birth "1990-01-27 10:00" --sex M --json
# 中州派's 庚 is 阳武府同: 天府 科 in 卯.
expect '{"kind": "科", "star": "天府", "branch": "卯"}, {"kind": "忌", "star": "天同", "branch": "申"}]}' \
  --birth "1990-01-27 10:00" --sex M --transformations zhongzhou --json
expect '"table": "zhongzhou"' --birth "1990-01-27 10:00" --sex M --transformations zhongzhou --json
expect '"table": "custom"' --birth "1990-01-27 10:00" --sex M --json --transformations-table \
  "甲:廉破武阳,乙:机梁紫阴,丙:同机昌廉,丁:阴同机巨,戊:贪阴弼机,己:武贪梁曲,庚:阳武阴同,辛:巨阳曲昌,壬:梁紫左武,癸:破巨阴贪"
refuse "--transformations 'wangting' is unknown: give system, quanshu, quanji, zhongzhou, beipai or ziyun" \
  --birth "1990-01-27 10:00" --sex M --transformations wangting
table9="甲:廉破武阳,乙:机梁紫阴,丙:同机昌廉,丁:阴同机巨,戊:贪阴弼机,己:武贪梁曲,庚:阳武同阴,辛:巨阳曲昌,壬:梁紫左武"
refuse "癸 is missing" --birth "1990-01-27 10:00" --sex M --transformations-table "$table9"
refuse "甲 is given twice" --birth "1990-01-27 10:00" --sex M --transformations-table "$table9,甲:廉破武阳"
refuse "癸 names a star twice" --birth "1990-01-27 10:00" --sex M --transformations-table "$table9,癸:破巨阴破"
refuse "'魁' (癸) is not a star that takes a transformation" --birth "1990-01-27 10:00" --sex M \
  --transformations-table "$table9,癸:破巨阴魁"
refuse "'癸:破巨阴' is not of that form" --birth "1990-01-27 10:00" --sex M --transformations-table "$table9,癸:破巨阴"
refuse "'子' is not a stem" --birth "1990-01-27 10:00" --sex M --transformations-table "$table9,子:破巨阴贪"
refuse "give one of --transformations or --transformations-table" --birth "1990-01-27 10:00" --sex M \
  --transformations system --transformations quanshu
refuse "go with --birth" --solar 2020-01-01 --transformations system
refuse "--markdown goes with --text" --birth "1990-01-27 10:00" --sex M --markdown
refuse "give one of --text or --json" --birth "1990-01-27 10:00" --sex M --text --json
expect "命宫 乙酉（大限 2-11）：武曲(旺)化权 七杀(闲) 文曲(庙)" --birth "1990-01-27 10:00" --sex M --text
expect "- **命宫** 乙酉（大限 2-11）：" --birth "1990-01-27 10:00" --sex M --text --markdown

# The luck start at a 节's own minute: the woman born 1975-03-06 13:06 (惊蛰
# at 13:06 to the minute) runs forward to 清明, some ten years; the man runs
# back to 惊蛰 itself.
expect "起运¨十岁零月二十四天" --birth "1975-03-06 13:06" --sex F
expect "起运¨零岁零月零天" --birth "1975-03-06 13:06" --sex M

[ $failed -eq 0 ] && echo "starchart: all checks passed"
exit $failed
