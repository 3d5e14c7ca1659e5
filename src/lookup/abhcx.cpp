#include "lookup/abhcx.h"

#include "lookup/note_view.h"
#include "notes/note_state.h"
#include "platform/db/datasource.h"
#include "shared/list_search.h"

namespace lookup {
namespace {

using ui::ControlRow;
using ui::Kind;

const QString kSong = QStringLiteral("宋体");

std::vector<ui::Control> controls() {
  const ui::Font song{kSong, 10.5};
  std::vector<ui::Control> c{
      ControlRow(Kind::Label, "Label3", "请输入送货单编号", 1080, 240, 1695, 255).withFont(song),
      ControlRow(Kind::TextBox, "Text7", "", 2880, 120, 1455, 375),
      ControlRow(Kind::Button, "Command2", "查询", 4440, 0, 855, 495).withFont(song)};
  ControlRow name(Kind::TextBox, "Text25", "", 3000, 600, 3930, 375);
  name.withFont({kSong, 15});
  name.alignment = int(Qt::AlignCenter);
  name.readOnly = true;
  c.push_back(name);
  ControlRow address(Kind::TextBox, "Text2", "", 2880, 960, 4410, 375);
  address.withFont({kSong, 14.25});
  address.alignment = int(Qt::AlignCenter);
  address.readOnly = true;
  c.push_back(address);
  for (auto [box, left] : {std::pair{"Text4", 2400}, {"Text5", 5400}}) {
    ControlRow phone(Kind::TextBox, box, "", left, 1320, 2415, 375);
    phone.withFont({kSong, 12});
    phone.alignment = int(Qt::AlignCenter);
    c.push_back(phone);
  }
  c.push_back(ControlRow(Kind::Label, "Label4", "", 8400, 1560, 1335, 495).withFont({kSong, 15.75, true}));
  for (const ui::Control& v : noteViewControls(-240, -600)) c.push_back(v);
  for (auto [button, caption, top] : {std::tuple{"Command1", "已作废", 3720},
                                      {"Command4", "已打印", 4560}, {"Command3", "退出", 5520}}) {
    c.push_back(ControlRow(Kind::Button, button, QString::fromUtf8(caption), 9960, top, 1215, 615)
                    .withFont(song));
  }
  return c;
}

}  // namespace

Abhcx::Abhcx() : NoteLookupForm(QStringLiteral("abhcx"), QStringLiteral("按编号查询")) {
  build(controls());
  setClientSize(11790, 8370);
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command2", [this] { Command2_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
}

void Abhcx::load() {
  QStringList margins;
  for (const QString& box : marginBoxes()) margins << box.toLower();
  loadSettings(*this, margins);
  if (openNotes()) showNote();
  enableMarks();
}

void Abhcx::enableMarks() {
  const bool shown = notes_ && !notes_->eof() && !notes_->bof();
  setEnabled("Command1", shown);
  setEnabled("Command4", shown);
}

void Abhcx::Command2_Click() {
  if (!notes_) return;
  if (shared::refuseOverlongSearch(*this, QStringLiteral("Text7"), text("Text7").trimmed())) return;
  try {
    if (findNotes(notesContaining(QStringLiteral("shdhm"), text("Text7").trimmed()))) {
      showNote();
    } else if (askAgain()) {
      // The list stays empty and the view keeps the note it showed: nothing to mark.
      setText("Text7", QString());
      focus("Text7");
    } else {
      listAllNotes();
      showNote();
      focus("Command2");
    }
  } catch (const std::exception& e) {
    failed(e);
  }
  enableMarks();
}

void Abhcx::mark(const char* state) {
  if (!notes_ || notes_->eof() || notes_->bof()) return;
  try {
    notes_->update(QStringLiteral("shdzt"), QString::fromUtf8(state));
  } catch (const std::exception& e) {
    failed(e);
    return;
  }
  setText("Label4", QString::fromUtf8(state));
}

void Abhcx::Command1_Click() { mark(notes::kVoidState); }

void Abhcx::Command4_Click() { mark(notes::kPrintedState); }

void Abhcx::Command3_Click() { unload(); }

LEDGER_REGISTER_FORM(Abhcx, "abhcx");

}  // namespace lookup
