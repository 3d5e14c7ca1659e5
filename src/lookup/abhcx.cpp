/*
 * Finds a delivery note by part of its number, shows it and stamps a state on it. The constructor
 * hands the base classes a configuration and wires the buttons; load opens the list, find narrows
 * it, and mark writes to whichever row is current. That current row of the list source is the
 * state they share, so find and mark do nothing until load has opened the list.
 */
#include "lookup/abhcx.h"

#include "lookup/note_view.h"
#include "notes/note_state.h"
#include "platform/db/like.h"
#include "platform/db/datasource.h"

namespace lookup {
namespace {

using ui::ControlRow;
using ui::Kind;

using ui::kSong;

// The configuration leaves tabOrder empty, so the order of this table is also the order the Tab
// key follows.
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

// With no grid, a found note is seen in the boxes alone. The two marking buttons are the found
// buttons; the search button is not, as it has to work while the list is empty.
ListFormConfig configuration() {
  return {.formName = QStringLiteral("abhcx"),
          .caption = QStringLiteral("按编号查询"),
          .clientWidth = 11790,
          .clientHeight = 8370,
          .whiteBackground = true,
          .controls = controls(),
          .tabOrder = {},
          .file = kNotesFile,
          .fullList = kAllNotes,
          .grid = std::nullopt,
          .searchBox = QStringLiteral("Text7"),
          // Yes: the list stays empty and the view keeps the note it showed, nothing to mark.
          .noMatch = shared::NoMatch{shared::kNoCustomerQuestion, {true, false, false, QString()},
                                     {false, true, true, QStringLiteral("Command2")}},
          .foundButtons = {QStringLiteral("Command1"), QStringLiteral("Command4")},
          .exitButton = QStringLiteral("Command3")};
}

}  // namespace

Abhcx::Abhcx() : NoteLookupForm(configuration()) {
  onClick("Command1", [this] { mark(notes::kVoidState); });
  onClick("Command2", [this] { find(); });
  onClick("Command4", [this] { mark(notes::kPrintedState); });
}

void Abhcx::load() {
  QStringList margins;
  for (const QString& box : marginBoxes()) margins << box.toLower();
  loadSettings(*this, margins);
  if (openNotes()) showCurrent();
  // Runs after a failed opening too, so that the marking buttons do not stay enabled with no list
  // behind them.
  enableFoundButtons();
}

void Abhcx::find() {
  if (!listSource()) return;
  const std::optional<QString> number = searchText();
  if (!number) return;
  // A copy, so that the condition is added to this search alone and the configured full list stays
  // whole for the next one.
  db::RecordSource query = config().fullList;
  query.where(db::contains(QStringLiteral("shdhm"), *number));
  // The view is refreshed here only for a match. When nothing matched, search asks its question
  // and refreshes the view itself if the answer calls for it.
  if (search([&] { return openChecked(*listSource(), query); }) == Searched::Found) showCurrent();
}

void Abhcx::mark(const char* state) {
  // mark is public and can be called without its button, so the disabled button is not relied on.
  if (!hasFound()) return;
  try {
    listSource()->update(QStringLiteral("shdzt"), QString::fromUtf8(state));
  } catch (const std::exception& e) {
    failed(e);
    return;
  }
  // Reached only once the write has succeeded; after a failure the label keeps its former text
  // instead of showing a state that was not stored.
  setText("Label4", QString::fromUtf8(state));
}

LEDGER_REGISTER_FORM(Abhcx, "abhcx");

}  // namespace lookup
