/*
 * Finds printed notes by customer name and period, shows the chosen one and reprints it. load()
 * fills the settings boxes, then opens the list and shows its current note. find() narrows a copy
 * of the full list's query, and the outcome decides whether the view changes. The form's boxes,
 * hidden ones included, carry everything reprint() needs.
 */
#include "lookup/shdcx.h"

#include <QDate>

#include "lookup/note_view.h"
#include "lookup/reprint_page.h"
#include "notes/note_state.h"
#include "platform/db/like.h"
#include "platform/db/datasource.h"

namespace lookup {
namespace {

using ui::ControlRow;
using ui::Kind;

using ui::kSong;

std::vector<ui::Control> controls() {
  const ui::Font song{kSong, 10.5};
  std::vector<ui::Control> c{
      ControlRow(Kind::Label, "Label3", "请输入公司名称", 600, 240, 1695, 255).withFont(song),
      ControlRow(Kind::TextBox, "Text7", "", 2520, 120, 1455, 375),
      // The date boxes are wider than 1335 twips, so that a whole date shows beside the calendar
      // button; the end date's label, box and the search button move right to make room.
      ControlRow(Kind::Label, "Label5", "开始日期：", 4200, 240, 975, 255).withFont(song),
      ControlRow(Kind::Date, "DTPicker1", "", 5160, 120, 1500, 375).withFont(song),
      ControlRow(Kind::Label, "Label6", "结束日期：", 6720, 240, 975, 255).withFont(song),
      ControlRow(Kind::Date, "DTPicker2", "", 7680, 120, 1500, 375).withFont(song),
      ControlRow(Kind::Button, "Command2", "查询", 9240, 120, 855, 495).withFont(song),
      ControlRow(Kind::Grid, "DataGrid1", "", 120, 600, 6375, 1695).withFont(song),
      ControlRow(Kind::Button, "Command1", "重新打印送货单", 7080, 840, 1695, 615).withFont(song),
      ControlRow(Kind::Button, "Command3", "退出", 9000, 840, 1215, 615).withFont(song),
      ControlRow(Kind::Label, "Label4", "", 7560, 1800, 1335, 615).withFont({kSong, 15.75, true})};
  for (const ui::Control& v : noteViewControls(0, 0)) c.push_back(v);
  // These boxes are never seen, but the form uses them as storage. ShowNote fills the first four
  // with the company's name, address, telephone and fax, and loadSettings fills the rest. The
  // reprint reads the company's details, offsets and sizes back from here, so dropping one as
  // unused would break it.
  for (const char* name : {"Text25", "Text2", "Text4", "Text5", "Text35", "Text39", "Text110",
                           "Text111", "Text68", "Text69", "Text65", "Text66"}) {
    c.push_back(ControlRow(Kind::TextBox, name, "", 0, 0, 1000, 375).hidden());
  }
  return c;
}

ListFormConfig configuration() {
  return {.formName = QStringLiteral("shdcx"),
          .caption = QStringLiteral("按公司名称查询"),
          .clientWidth = 11985,
          .clientHeight = 8595,
          .whiteBackground = true,
          .controls = controls(),
          .tabOrder = {},
          .file = kNotesFile,
          .fullList = kAllNotes,
          .grid = ListGrid{QStringLiteral("DataGrid1"),
                           {"khmc", "shdhm", "rq", "hj"},
                           {QStringLiteral("客户名称"), QStringLiteral("货号"),
                            QStringLiteral("送货日期"), QStringLiteral("合计")},
                           {1800, 900, 1300, 900},
                           false},
          .searchBox = QStringLiteral("Text7"),
          // Every note again either way; the view keeps the note it showed.
          .noMatch = shared::NoMatch{shared::kNoCustomerQuestion, {true, true, false, QString()},
                                     {false, true, false, QString()}},
          .foundButtons = {},
          .exitButton = QStringLiteral("Command3")};
}

}  // namespace

Shdcx::Shdcx() : NoteLookupForm(configuration()) {
  onClick("Command1", [this] { reprint(); });
  onClick("Command2", [this] { find(); });
}

// The settings do not depend on the database and are loaded even when the notes cannot be opened.
void Shdcx::load() {
  loadSettings(*this);
  if (openNotes()) showCurrent();
}

// Each call sets both dates back to today, replacing a period chosen earlier.
void Shdcx::activate() {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  setText("DTPicker1", today);
  setText("DTPicker2", today);
}

void Shdcx::find() {
  if (!listSource()) return;
  const std::optional<QString> name = searchText();
  if (!name) return;
  // A copy is narrowed, so the conditions of one search do not pile up on the configured full
  // list.
  db::RecordSource query = config().fullList;
  query.where(db::contains(QStringLiteral("khmc"), *name));
  // SQL's between includes both bounds, so the same date in both boxes searches that single day.
  query.where(QStringLiteral("rq between ? and ?"), {text("DTPicker1"), text("DTPicker2")});
  query.where(QStringLiteral("shdzt = ?"), {QString::fromUtf8(notes::kPrintedState)});
  switch (search([&] { return openChecked(*listSource(), query); })) {
    case Searched::Found:
      showCurrent();
      break;
    // The follow-up to an empty result is set by noMatch in the configuration, so the view is left
    // alone here.
    case Searched::NothingFound:
      break;
    case Searched::Failed:
      // Every note again, quietly: the failure has been told.
      try {
        listAll();
      } catch (const std::exception&) {
      }
      break;
  }
  // All three outcomes end here, since each may have left the source on other rows than the grid
  // shows.
  showList();
}

// The result can be dropped because reprintViewedNote reports its own failures.
void Shdcx::reprint() { reprintViewedNote(*this); }

LEDGER_REGISTER_FORM(Shdcx, "shdcx");

}  // namespace lookup
