#include "shared/pinyin.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace pinyin {

namespace {

struct Boundary {
  int code;  // GBK code of the first character of the initial
  char32_t letter;
};

// The first character of each initial, in code order: 啊 芭 擦 搭 蛾 发 噶 哈 击 喀 垃 妈 拿 哦 啪
// 期 然 撒 塌 挖 昔 压 匝.
constexpr std::array<Boundary, 23> kBoundaries{{
    {0xB0A1, U'A'}, {0xB0C5, U'B'}, {0xB2C1, U'C'}, {0xB4EE, U'D'}, {0xB6EA, U'E'}, {0xB7A2, U'F'},
    {0xB8C1, U'G'}, {0xB9FE, U'H'}, {0xBBF7, U'J'}, {0xBFA6, U'K'}, {0xC0AC, U'L'}, {0xC2E8, U'M'},
    {0xC4C3, U'N'}, {0xC5B6, U'O'}, {0xC5BE, U'P'}, {0xC6DA, U'Q'}, {0xC8BB, U'R'}, {0xC8F6, U'S'},
    {0xCBFA, U'T'}, {0xCDDA, U'W'}, {0xCEF4, U'X'}, {0xD1B9, U'Y'}, {0xD4D1, U'Z'},
}};

// One converter from UTF-32 to GBK per thread, opened on first use.
class GbkEncoder {
 public:
  GbkEncoder() : cd_(iconv_open("GBK", "UTF-32LE")) {}
  ~GbkEncoder() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  GbkEncoder(const GbkEncoder&) = delete;
  GbkEncoder& operator=(const GbkEncoder&) = delete;

  int code(char32_t c) {
    if (c < 0x80) return int(c);  // ASCII is the same in GBK
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return -1;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    unsigned char in[4] = {
        static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
        static_cast<unsigned char>((c >> 16) & 0xFF), static_cast<unsigned char>((c >> 24) & 0xFF)};
    unsigned char out[8] = {};
    char* inPtr = reinterpret_cast<char*>(in);
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof in, outLeft = sizeof out;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
    size_t written = sizeof out - outLeft;
    if (written == 1) return out[0];
    if (written == 2) return out[0] * 256 + out[1];
    return -1;
  }

 private:
  iconv_t cd_;
};

// The code point at i of text (a surrogate pair counts once); advances i past it.
char32_t nextCodePoint(const QString& text, qsizetype& i) {
  QChar c = text.at(i++);
  if (c.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate())
    return QChar::surrogateToUcs4(c, text.at(i++));
  return c.unicode();
}

void appendCodePoint(QString& text, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    text.append(QChar(QChar::highSurrogate(c)));
    text.append(QChar(QChar::lowSurrogate(c)));
  } else {
    text.append(QChar(char16_t(c)));
  }
}

bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

}  // namespace

int gbkCode(char32_t character) {
  thread_local GbkEncoder encoder;
  return encoder.code(character);
}

char32_t py(char32_t character) {
  int code = gbkCode(character);
  if (code < 0x8000) {
    // One byte in GBK, or not in GBK at all: letters become upper case, the rest stays.
    if (isAsciiLetter(character)) return character & ~char32_t(0x20);
    return character;
  }
  char32_t letter = U'0';
  for (const Boundary& b : kBoundaries) {
    if (code < b.code) break;
    letter = b.letter;
  }
  return letter;
}

QString py(const QString& character) {
  if (character.isEmpty()) return QString();
  qsizetype i = 0;
  QString result;
  appendCodePoint(result, py(nextCodePoint(character, i)));
  return result;
}

QString initials(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) appendCodePoint(result, py(nextCodePoint(text, i)));
  return result;
}

}  // namespace pinyin
