#include <gtest/gtest.h>

#include "notes/note_numbering.h"

namespace {

TEST(NoteNumbering, ProposesTheLastSystemNumberPlusOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"1234", "1235"}, {"0099", "100"}, {"", "1"},        {"A12", "1"},
      {"12号", "13"},   {"35", "36"},    {"12.5", "13.5"}, {" 7", "8"}};
  for (auto [last, next] : cases) {
    EXPECT_EQ(notes::NextNoteNumber(QString::fromUtf8(last)), QString::fromUtf8(next)) << last;
  }
}

TEST(NoteNumbering, ANumberBoxWithoutANumberFollowsTheSystemNumber) {
  EXPECT_EQ(notes::advanceNoteNumber("800", "36"), "801");
  EXPECT_EQ(notes::advanceNoteNumber("-3", "36"), "-2");
  EXPECT_EQ(notes::advanceNoteNumber("", "36"), "36");
  EXPECT_EQ(notes::advanceNoteNumber("No.5", "36"), "36");
  EXPECT_EQ(notes::advanceNoteNumber("0", "36"), "1");
}

}  // namespace
