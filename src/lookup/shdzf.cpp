/*
 * Lists the lines of one note by its number and writes a new state to them. find() and setState()
 * are joined by found_: a search sets or clears it through setFound(), and setState() does nothing
 * while it is empty. load() opens the full list with no note found, so a search has to come before
 * a void or a restore. The reads that fill the grid run inside a read transaction, and a failed
 * write is reported apart from a failed read that follows a good one.
 */
#include "lookup/shdzf.h"

#include <QRegularExpression>
#include <QTableView>

#include "notes/note_state.h"
#include "data/files.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/numtext.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"

namespace lookup {
namespace {

using ui::ControlRow;
using ui::Kind;

using ui::kSong;
const QString kNumberPrompt = QStringLiteral("请输入送货单单号！");

std::vector<ui::Control> controls() {
  return {ControlRow(Kind::Label, "Label1", "请输入送货单单号", 720, 240, 2415, 375).withFont({kSong, 14.25}),
          ControlRow(Kind::TextBox, "Text1", "", 3240, 120, 1575, 495),
          ControlRow(Kind::Button, "Command2", "开始查找(&F)", 4920, 120, 1335, 615),
          ControlRow(Kind::Button, "Command5", "作废此货单(&P)", 6360, 120, 1935, 615),
          ControlRow(Kind::Button, "Command1", "恢复送货单(&D)", 8400, 120, 1935, 615),
          ControlRow(Kind::Grid, "DataGrid1", "", 120, 1680, 11025, 4335),
          ControlRow(Kind::Button, "Command4", "退出(&X)", 5280, 6240, 1575, 615)};
}

// A note number as typed: digits, perhaps with a fraction, blanks around them allowed.
bool isPlainNumber(const QString& typed) {
  // The anchors make the whole text count: "12" and "12.5" pass, while "12.", "-3" and "1e3" do
  // not.
  static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
  return plain.match(typed.trimmed()).hasMatch();
}

// fullList serves beyond the first listing: find() narrows a copy of it, and setState() takes the
// table to write from it. The grid's columns, captions and widths are parallel lists of twelve
// entries, so a column is added to or removed from all three at the same place.
ListFormConfig configuration() {
  return {.formName = QStringLiteral("shdzf"),
          .caption = QStringLiteral("送货单作废与恢复"),
          .clientWidth = 11265,
          .clientHeight = 7305,
          .whiteBackground = false,
          .controls = controls(),
          .tabOrder = {},
          .file = QString::fromLatin1(data::kSecondDb),
          .fullList = db::RecordSource{QStringLiteral("shdmx")},
          .grid = ListGrid{QStringLiteral("DataGrid1"),
                           {"shdhm", "khmc", "rq", "hh", "pm", "gg", "dw", "sl", "dj", "je", "shr",
                            "shdzt"},
                           {QStringLiteral("送货单号码"), QStringLiteral("客户名称"),
                            QStringLiteral("日期"), QStringLiteral("货号"), QStringLiteral("品名"),
                            QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("数量"),
                            QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("送货人"),
                            QStringLiteral("送货单状态")},
                           {1100, 1500, 1100, 700, 1100, 800, 600, 700, 800, 800, 700, 1000},
                           true},
          .searchBox = QStringLiteral("Text1"),
          .noMatch = shared::NoMatch{QStringLiteral("没有查询到您所要的送货单，是否重新查询？"),
                                     {true, true, false, QString()},
                                     {false, true, false, QStringLiteral("Command2")}},
          .foundButtons = {QStringLiteral("Command5"), QStringLiteral("Command1")},
          .exitButton = QStringLiteral("Command4")};
}

}  // namespace

Shdzf::Shdzf() : ListForm(configuration()) {
  // Restoring does not look up an earlier state; it passes the printed state whatever the lines
  // held before.
  onClick("Command1", [this] {
    setState(questions::Question::RestoreVoidedNote, notes::kPrintedState);
  });
  onClick("Command2", [this] { find(); });
  onClick("Command5", [this] {
    setState(questions::Question::VoidNote, notes::kVoidState);
  });
  // Enter, on the main keys or the keypad, moves the focus to the search button without searching;
  // other keys return false.
  onKeyDown("Text1", [this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    focus("Command2");
    return true;
  });
}

void Shdzf::load() {
  openList({});
  setFound(QString());
}

void Shdzf::activate() { focus("Text1"); }

// The number is stored before the buttons are refreshed because hasFound() answers from found_.
// Assigning found_ elsewhere would leave the buttons out of step with it.
void Shdzf::setFound(const QString& number) {
  found_ = number;
  enableFoundButtons();
}

void Shdzf::find() {
  if (!listSource()) return;
  const QString typed = text("Text1");
  // A refused entry returns before the search starts, so the list and the note found earlier stay
  // as they were.
  if (typed.isEmpty() || !isPlainNumber(typed)) {
    ui::inform(kNumberPrompt, QStringLiteral("信息提示"));
    focus("Text1");
    return;
  }
  const QString number = typed.trimmed();
  const Searched searched = search([&] {
    // The note's lines listed and shown in one read of the file.
    db::Transaction read(listSource()->database(), db::Transaction::Read);
    // The condition goes on a copy of the full list, so searches do not pile up their conditions.
    // Both sides are compared as numbers: typing "007" finds a note stored as "7".
    listSource()->open(
        db::RecordSource(config().fullList).where(QStringLiteral("val(shdhm) = ?"), {num::val(number)}));
    focus("Text1");
    const bool found = !listSource()->isEmpty();
    // An empty result clears the earlier note, so a void or restore cannot reach a note that is no
    // longer listed.
    setFound(found ? number : QString());
    if (found) showList();
    read.commit();
    return found;
  });
  // A found note is already in the grid, shown inside the transaction. The other outcomes go on to
  // showList() below, and a failure first drops the found note.
  if (searched == Searched::Found) return;
  if (searched == Searched::Failed) setFound(QString());
  showList();
}

void Shdzf::setState(questions::Question question, const char* state) {
  if (!listSource() || found_.isEmpty()) return;
  if (!questions::ask(question, QStringLiteral("警告"))) return;
  // When the write fails the method ends before the success message, and found_ is kept, so the
  // same button can be tried again.
  try {
    notes::setNoteState(listSource()->database(), config().fullList.table, found_, QString::fromUtf8(state));
  } catch (const std::exception& e) {
    ui::reportDatabaseFailureUnchanged(windowTitle(), e);
    return;
  }
  ui::inform(QStringLiteral("成功，按确定后退出"), QStringLiteral("mqzo"), ui::Icon::None);
  // The note's first line current again, and the same lines shown with their new state (the rows
  // shown read again, the grid kept as it is), in one read of the file.
  try {
    // The new state is already written here, so an error goes to failed() and not to the report
    // that says nothing changed.
    db::Transaction read(listSource()->database(), db::Transaction::Read);
    listSource()->moveFirst();
    auto* grid = ctl<QTableView>("DataGrid1");
    ui::rereadGrid(grid);
    // Row 0 matches the record that moveFirst() made current in the source.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    read.commit();
  } catch (const std::exception& e) {
    failed(e);
  }
}

LEDGER_REGISTER_FORM(Shdzf, "shdzf");

}  // namespace lookup
