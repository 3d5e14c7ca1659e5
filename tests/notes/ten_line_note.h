#pragma once
// A test kind of the note form: a ten-line note without stock over the pre-printed note's file,
// its settings set one key larger than the shared set by a key it only reads.
#include <tuple>

#include "data/files.h"
#include "notes/note_controls.h"
#include "notes/half_page.h"
#include "notes/note_form.h"
#include "notes/stockin/stockin_lines.h"

namespace note_testing {

// A ten-line note over the pre-printed note's file, which has no inventory: the number shown is
// the system number's box, no stock box, the print button beside the block; two copies a sheet.
inline notes::NoteKind tenLineKind() {
  using notes::box;
  using notes::button;
  using notes::hidden;
  notes::NoteKind k;
  k.formName = "tenline";
  k.caption = "十行单";
  k.clientWidth = 12000;
  k.clientHeight = 9600;
  k.noteName = "十行单";
  ui::Control tabs =
      ui::ControlRow(ui::Kind::Tabs, "SSTab1", QString(), 0, 0, 12000, 9600);
  tabs.items = {"单据", "设置"};
  k.controls.push_back(tabs);
  const QString p = "SSTab1:0";
  for (const ui::Control& c : notes::customerSearchControls(p, 2280, 360)) k.controls.push_back(c);
  for (auto [name, left, top] : {std::tuple{"Text25", 2880, 2160}, {"Text42", 7920, 2520},
                                 {"Text3", 1200, 2520}, {"Text32", 7920, 2880}}) {
    k.controls.push_back(box(p, name, left, top, 1455));
  }
  const std::vector<notes::LineBoxes> lines = notes::halfPageLines();
  for (const ui::Control& c : notes::noteLineTableControls(p, 3240, lines)) k.controls.push_back(c);
  for (const ui::Control& c : notes::noteTotalsControls(p, 7560)) k.controls.push_back(c);
  k.controls.push_back(box(p, "Text103", 8040, 8520, 1215));
  k.controls.push_back(button(p, "Command20", "打印(&P)", 10680, 3240, 975, 615));
  k.controls.push_back(button(p, "Command7", "退出(&X)", 10680, 4080, 975, 615));
  for (const char* name : {"Text2", "Text74"}) k.controls.push_back(hidden(p, name));
  for (const ui::Control& c : notes::settingsTabControls("SSTab1:1")) k.controls.push_back(c);

  k.boxes = notes::standardNoteBoxes();
  k.boxes.number = "Text42";
  k.boxes.stock.reset();
  k.boxes.print = "Command20";
  const QString file = QString::fromLatin1(data::kPreprintDb);
  k.tables = {{file, "bssz"}, {file, "khb"}, {file, "shdmx"}, std::nullopt};
  k.numberColumn = "shdxtbh";
  k.currentRecords = notes::standardRecordCopies(k);
  k.stockAtLastRow = false;
  k.state = "已打印";
  k.dz = "dz";
  k.settings = notes::noteSettingsSet("tjyx2.ini", "gs2");
  // Read for the page, never written.
  k.settings.settings.push_back(
      {"gs2text57", std::nullopt, notes::Setting::Kind::Offset, false, false, false});
  k.lines = lines;
  k.pickerTakes = notes::PickerTakes{.remark = true, .focusQuantity = true};
  k.firstQuantityKeepsFocus = false;
  k.print.button = k.boxes.print;
  k.print.confirmTitle = "十行单打印";
  k.print.checksRequired = true;
  k.print.savesPayment = true;
  k.print.stock = &notes::noStock();
  k.print.page.offsetXKey = notes::setting::kOffsetX;
  k.print.page.offsetYKey = notes::setting::kOffsetY;
  k.print.page.texts.push_back(notes::fieldText(9000, 1400, 12, notes::NoteField::SystemNumber));
  k.print.page.texts.back().xKey = "text57";
  notes::addLineTexts(k.print.page, {450, 2100, 5200}, 2500, 300, 10, 10);
  k.print.variant = notes::upperAndLowerCopies();
  k.jobName = "十行单";
  return k;
}

class TenLine : public notes::NoteForm {
 public:
  TenLine() : NoteForm(configuration()) {}
  static notes::NoteKind configuration() { return tenLineKind(); }
};

}  // namespace note_testing
