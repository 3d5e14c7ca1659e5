#pragma once
// Pinyin initials of names, as the customer and product tables keep them beside each name
// (`gsmczmjc` of a company name, `pmzjm` of a product name) for the initials searches.
//
// A Chinese character gets its initial from its GBK code alone: the code is placed among the
// codes of the first character of each initial. There is no dictionary, so polyphones and
// second-level characters are not read: second-level characters all give "Z", symbols and
// full-width forms give "0", and no Chinese character gives I, U or V.
#include <QString>

namespace pinyin {

// The initial of one character (a Unicode code point):
//  - a Latin letter a-z or A-Z gives its upper-case letter;
//  - any other character of one byte in GBK (digits, blanks, ASCII punctuation) is returned
//    unchanged, and so is a character that GBK does not hold;
//  - a character of two bytes in GBK gives "0" below 啊 (B0A1), then "A" to "Z" by the
//    boundary table (no I, U or V), "Z" from 匝 (D4D1) to the end of the code space.
char32_t py(char32_t character);

// The initial of the first character of `character` (the empty text for an empty one).
QString py(const QString& character);

// The initials of a whole text, one character out per character in (code points, so that a
// character outside the basic plane counts once): "青禾软件" gives "QHRJ", "张三(个人)" gives
// "ZS(GR)", "a1-B" gives "A1-B". The text is taken as it is: nothing is trimmed.
QString initials(const QString& text);

// The GBK code of a character: its byte value for a single-byte character, lead × 256 + trail
// for a double-byte one, -1 when GBK does not hold it.
int gbkCode(char32_t character);

}  // namespace pinyin
