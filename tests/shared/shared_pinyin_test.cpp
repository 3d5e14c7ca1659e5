// Pinyin initials: the boundary table, single-byte characters and characters outside GBK.
#include <gtest/gtest.h>
#include <iconv.h>

#include <QList>
#include <QString>

#include "shared/pinyin.h"

namespace {

// The character whose GBK code is `code` (double-byte), decoded with iconv.
QString fromGbk(int code) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  char in[2] = {char(code >> 8), char(code & 0xFF)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 2, outLeft = sizeof out;
  size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == size_t(-1)) return QString();
  return QString::fromUtf8(out, int(sizeof out - outLeft));
}

struct Boundary {
  const char* character;
  int code;
  const char* letter;       // initial of the boundary character
  const char* letterBelow;  // initial of the character one code below it
};

// Every first character of an initial, with the letter of the row before it.
const Boundary kBoundaries[] = {
    {"啊", 0xB0A1, "A", "0"}, {"芭", 0xB0C5, "B", "A"}, {"擦", 0xB2C1, "C", "B"},
    {"搭", 0xB4EE, "D", "C"}, {"蛾", 0xB6EA, "E", "D"}, {"发", 0xB7A2, "F", "E"},
    {"噶", 0xB8C1, "G", "F"}, {"哈", 0xB9FE, "H", "G"}, {"击", 0xBBF7, "J", "H"},
    {"喀", 0xBFA6, "K", "J"}, {"垃", 0xC0AC, "L", "K"}, {"妈", 0xC2E8, "M", "L"},
    {"拿", 0xC4C3, "N", "M"}, {"哦", 0xC5B6, "O", "N"}, {"啪", 0xC5BE, "P", "O"},
    {"期", 0xC6DA, "Q", "P"}, {"然", 0xC8BB, "R", "Q"}, {"撒", 0xC8F6, "S", "R"},
    {"塌", 0xCBFA, "T", "S"}, {"挖", 0xCDDA, "W", "T"}, {"昔", 0xCEF4, "X", "W"},
    {"压", 0xD1B9, "Y", "X"}, {"匝", 0xD4D1, "Z", "Y"},
};

TEST(PinyinTest, EachBoundaryCharacterStartsItsLetter) {
  for (const Boundary& b : kBoundaries) {
    QString c = QString::fromUtf8(b.character);
    SCOPED_TRACE(b.character);
    EXPECT_EQ(pinyin::gbkCode(c.toUcs4().front()), b.code);
    EXPECT_EQ(pinyin::py(c), QString::fromUtf8(b.letter));
    // The code just below a boundary (a valid GBK code in every case) belongs to the row before.
    QString below = fromGbk(b.code - 1);
    ASSERT_FALSE(below.isEmpty()) << std::hex << b.code - 1;
    EXPECT_EQ(pinyin::py(below), QString::fromUtf8(b.letterBelow));
  }
}

TEST(PinyinTest, SingleCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      // Latin letters, lower and upper case; i, u and v do give I, U and V.
      {"a", "A"},
      {"z", "Z"},
      {"q", "Q"},
      {"i", "I"},
      {"u", "U"},
      {"v", "V"},
      {"A", "A"},
      {"Z", "Z"},
      // Digits, blanks and ASCII punctuation come back unchanged, also just outside A-Z.
      {"0", "0"},
      {"9", "9"},
      {" ", " "},
      {"(", "("},
      {"-", "-"},
      {"%", "%"},
      {"'", "'"},
      {"@", "@"},
      {"[", "["},
      {"`", "`"},
      {"{", "{"},
      // Double-byte symbols, full-width forms and the pinyin letters of GBK lie below 啊.
      {"（", "0"},
      {"）", "0"},
      {"Ａ", "0"},
      {"１", "0"},
      {"ā", "0"},
      {"，", "0"},
      {"　", "0"},
      // Second-level characters (from D8A1) and the end of the table give Z.
      {"亍", "Z"},
      {"齄", "Z"},
      {"座", "Z"},
      // First-level characters in the middle of their rows.
      {"青", "Q"},
      {"禾", "H"},
      {"软", "R"},
      {"件", "J"},
      {"张", "Z"},
      {"北", "B"},
      {"京", "J"},
      // Characters GBK does not hold come back unchanged, one character for one.
      {"ñ", "ñ"},
      {"한", "한"},
      {"😀", "😀"},
      {"𠀀", "𠀀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(pinyin::py(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
  EXPECT_EQ(pinyin::gbkCode(U'ñ'), -1);
  EXPECT_EQ(pinyin::gbkCode(U'\U0001F600'), -1);
  EXPECT_EQ(pinyin::py(QString()), QString());
}

TEST(PinyinTest, InitialsOfWholeTexts) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"青禾软件", "QHRJ"}, {"张三(个人)", "ZS(GR)"}, {"a1-B", "A1-B"},
      {"（北京）", "0BJ0"}, {"abc 公司", "ABC GS"},   {" 青禾 ", " QH "},  // nothing is trimmed
      {"😀公司", "😀GS"},     {"한국公司", "한국GS"},   {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    QString in = QString::fromUtf8(c.in);
    QString out = pinyin::initials(in);
    EXPECT_EQ(out, QString::fromUtf8(c.out));
    EXPECT_EQ(out.toUcs4().size(), in.toUcs4().size());
  }
}

}  // namespace
