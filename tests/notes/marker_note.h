#pragma once
// A note whose every value is the name of the box that holds it on the note pages, in brackets
// ("<Text3>"), so that a printed page shows which box each text came from: the ten lines of the
// half-page note, of which the five-line notes have the first five. Header only.
#include <QString>

#include "notes/note.h"

namespace note_testing {

// The boxes of the ten lines, left to right.
inline const char* const kLineBoxes[10][7] = {
    {"Text6", "Text8", "Text67", "Text9", "Text10", "Text11", "Text12"},
    {"Text14", "Text15", "Text100", "Text16", "Text17", "Text18", "Text19"},
    {"Text21", "Text22", "Text101", "Text23", "Text24", "Text26", "Text27"},
    {"Text31", "Text70", "Text102", "Text71", "Text72", "Text75", "Text76"},
    {"Text78", "Text79", "Text104", "Text80", "Text81", "Text82", "Text83"},
    {"Text37", "Text38", "Text39", "Text40", "Text41", "Text43", "Text44"},
    {"Text45", "Text46", "Text47", "Text49", "Text50", "Text53", "Text57"},
    {"Text58", "Text62", "Text63", "Text68", "Text73", "Text77", "Text84"},
    {"Text85", "Text86", "Text87", "Text88", "Text89", "Text90", "Text91"},
    {"Text92", "Text93", "Text94", "Text95", "Text96", "Text97", "Text105"}};

inline QString marker(const char* box) { return "<" + QString::fromLatin1(box) + ">"; }

// The number shown is `numberBox` (Text49 on format two, Text42 where the note has one number
// box); format two's content lines are its extras.
inline notes::Note markerNote(const char* numberBox = "Text49") {
  notes::Note note;
  notes::NoteHeader& h = note.header;
  h.company = marker("Text25");
  h.systemNumber = marker("Text42");
  h.number = marker(numberBox);
  h.customer = marker("Text3");
  h.date = marker("Text32");
  h.capitals = marker("Text98");
  h.total = marker("Text99");
  h.remark = marker("Text36");
  h.maker = marker("Text103");
  for (const auto& line : kLineBoxes) {
    notes::NoteLine l;
    l.hh = marker(line[0]);
    l.nameAndSpecification = marker(line[1]);
    l.unit = marker(line[2]);
    l.qty = marker(line[3]);
    l.price = marker(line[4]);
    l.amount = marker(line[5]);
    l.remark = marker(line[6]);
    note.lines.push_back(l);
  }
  note.extras.insert("gs4Text41", marker("gs4Text41"));
  note.extras.insert("gs4Text43", marker("gs4Text43"));
  return note;
}

}  // namespace note_testing
