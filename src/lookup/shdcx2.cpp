/*
 * Searches notes by customer and period, then totals, prints or exports what was found. The form
 * has two lists on separate data sources: the customers, run by ListForm, from which showCurrent()
 * copies a name into the search box, and the notes in MS1, read through notes_. findNotes() points
 * notes_ at the result and lets the grid fetch rows from it on demand. printReport() works from
 * the grid, while exportList() reads notes_ again. load() has to succeed first, as searching and
 * exporting do nothing without the objects it creates.
 */
#include "lookup/shdcx2.h"

#include <QDate>
#include <QTableView>

#include "lookup/note_list_report.h"
#include "notes/note_state.h"
#include "platform/appfolder.h"
#include "data/files.h"
#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/numtext.h"
#include "platform/ui/cellgrid.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "queries/export_to_excel.h"
#include "queries/query_result.h"
#include "shared/customer_lookup.h"
#include "shared/list_search.h"

namespace lookup {
namespace {

using ui::ControlRow;
using ui::Kind;

using ui::kSong;
// The note list's fields from column 1 on, and the export's captions.
const QStringList kFields{"shdhm", "khmc", "rq", "hj", "shrqm"};

std::vector<ui::Control> controls() {
  const ui::Font big{kSong, 10.5};
  return {ControlRow(Kind::Label, "Label3", "请输入公司名称", 120, 240, 1575, 255).withFont(big),
          ControlRow(Kind::TextBox, "Text1", "", 1800, 120, 2055, 375),
          ControlRow(Kind::Grid, "DataGrid2", "", 3960, 120, 3375, 975),
          ControlRow(Kind::Button, "Command2", "简码查询", 7440, 120, 1095, 495),
          ControlRow(Kind::TextBox, "Text7", "", 840, 1200, 1815, 375),
          ControlRow(Kind::Label, "Label14", "开始日期", 3360, 1200, 735, 255),
          ControlRow(Kind::Date, "DTPicker1", "", 4200, 1200, 1335, 375),
          ControlRow(Kind::Label, "Label15", "结束日期", 5640, 1200, 735, 255),
          ControlRow(Kind::Date, "DTPicker2", "", 6480, 1200, 1335, 375),
          ControlRow(Kind::Button, "Command8", "查找送货单", 7920, 1200, 1215, 615),
          ControlRow(Kind::Grid, "MS1", "", 480, 1680, 6015, 3495),
          ControlRow(Kind::Button, "Command4", "打印报表", 7920, 1920, 1215, 495),
          ControlRow(Kind::Button, "Command9", "数据导出专用查找", 7920, 2640, 2055, 615),
          ControlRow(Kind::Button, "Command1", "退出(&X)", 7920, 3480, 1095, 615).withFont(big),
          ControlRow(Kind::Label, "Label1", "合计金额：", 3720, 5400, 975, 255),
          ControlRow(Kind::TextBox, "Text3", "", 4800, 5280, 1095, 375),
          ControlRow(Kind::Label, "Label2", "元", 6000, 5400, 255, 255),
          ControlRow(Kind::TextBox, "Text15", "", 360, 5880, 2175, 375).withFont(big),
          ControlRow(Kind::Button, "Command6", "选择保存位置", 2640, 5760, 1575, 495).withFont(big),
          ControlRow(Kind::Button, "Command7", "确认导出", 4320, 5760, 1335, 495).withFont(big),
          ControlRow(Kind::Label, "Label16", "注：导出数据为表格中的数据", 3000, 6480, 2535, 255)
              .colored(QStringLiteral("#0000ff"))};
}

// The file, full list and grid named here are those of the customers. MS1 is not mentioned because
// this class runs it itself, although the search box serves the note search.
ListFormConfig configuration() {
  return {.formName = QStringLiteral("shdcx2"),
          .caption = QStringLiteral("送货单查询"),
          .clientWidth = 10200,
          .clientHeight = 7530,
          .whiteBackground = true,
          .controls = controls(),
          .tabOrder = {"Text7", "Command1", "Command7", "Command6", "Text15", "DTPicker1",
                       "DTPicker2", "DataGrid2", "Text1", "Command2", "Command4", "MS1",
                       "Command8", "Command9", "Text3"},
          .file = QString::fromLatin1(data::kSecondDb),
          .fullList = shared::kAllCustomers,
          .grid = ListGrid{QStringLiteral("DataGrid2"),
                           {"gsmc", "dzh"},
                           {QStringLiteral("公司名称"), QStringLiteral("地址")},
                           {1800, 1500},
                           true},
          .searchBox = QStringLiteral("Text7"),
          // No note found is said by a message (findNotes).
          .noMatch = std::nullopt,
          .foundButtons = {},
          .exitButton = QStringLiteral("Command1")};
}

}  // namespace

// Command8 and Command9 run the same search and differ only in whether the total is computed.
Shdcx2::Shdcx2() : ListForm(configuration()) {
  list_ = ui::CellGrid::attach(ctl<QTableView>("MS1"));
  onClick("Command2", [this] { findByInitials(); });
  onClick("Command4", [this] { printReport(); });
  onClick("Command6", [this] { chooseSaveLocation(); });
  onClick("Command7", [this] { exportList(); });
  onClick("Command8", [this] { findNotes(true); });
  onClick("Command9", [this] { findNotes(false); });
}

Shdcx2::~Shdcx2() = default;

void Shdcx2::load() {
  // The dates and the path are set here, not at every activation: what the user chose survives
  // another window standing in front.
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  setText("DTPicker1", today);
  setText("DTPicker2", today);
  setText("Text15", platform::appFolder());
  // notes_ is opened inside the callback so that its failure counts as a failure of the whole
  // opening.
  const bool opened = openList([this] {
    notes_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kSecondDb));
    notes_->open(db::RecordSource{QStringLiteral("shbmx")});
  });
  // On this path lookup_ is not made either. findNotes, exportList and findByInitials each test
  // their pointer and return, so the buttons stay harmless.
  if (!opened) {
    notes_.reset();
    return;
  }
  // The lookup works on the customer list's own source, which is dereferenced here, so this must
  // come after a successful openList.
  lookup_ = std::make_unique<shared::CustomerLookup>(
      *this, shared::CustomerLookupBoxes{QStringLiteral("Text1"), QStringLiteral("Command1")},
      *listSource(), [this] { showCurrent(); });
  lookup_->setModel(listModel());
  showCurrent();
  focus("Text7");
}

// Without an open customer list the search box is emptied.
void Shdcx2::showCurrent() {
  try {
    setText("Text7", listSource() ? listSource()->field(QStringLiteral("gsmc")) : QString());
  } catch (const std::exception& e) {
    failed(e);
  }
}

// Lays out the note list after a clear: column 0 for the running number, then one caption for each
// entry of kFields in the same order. Widths are set for columns 0 to 4 only. findNotes calls it
// after a failed read too, so the captions stand over an empty list.
void Shdcx2::MSF1() {
  list_->setCols(8);
  // The date column is as wide as a whole date needs in the list's font.
  const int widths[] = {300, 900, 1800, std::max(900, list_->widthToShow(QStringLiteral("0000-00-00"))), 900};
  for (int k = 0; k < 5; ++k) list_->setColWidth(k, widths[k]);
  const char* captions[] = {"NO。", "送货单编号", "客户名称", "送货日期", "合计金额", "发 货 人"};
  for (int k = 0; k < 6; ++k) list_->setText(0, k, QString::fromUtf8(captions[k]));
  list_->setCol(6);
}

// The dates are read from their boxes at each call and bound as parameters, while the customer may
// match any part of khmc. Only notes in the printed state pass.
db::RecordSource Shdcx2::noteQuery(const QString& customer) const {
  db::RecordSource query{QStringLiteral("shb"), {}, {}};
  query.where(QStringLiteral("rq between ? and ?"), {text("DTPicker1"), text("DTPicker2")});
  query.where(db::contains(QStringLiteral("khmc"), customer));
  query.where(QStringLiteral("shdzt = ?"), {QString::fromUtf8(notes::kPrintedState)});
  return query;
}

// Clears the list, reads the notes, then rebuilds captions and rows. With withTotal false no sum
// is computed and Text3 keeps what it held; with true it is written even when nothing was found.
void Shdcx2::findNotes(bool withTotal) {
  if (!notes_) return;
  const std::optional<QString> customer = searchText();
  if (!customer) return;
  // Rows of an earlier search are fetched from notes_, which is about to move to another result,
  // so the list is emptied first.
  list_->clear();
  int found = 0;
  double total = 0;
  // Lowered before the read and raised only after all of it succeeded, so a failed search leaves
  // exportList nothing to export.
  searched_ = false;
  try {
    // The notes and their total from one read of the period's rows.
    if (withTotal) {
      total = notes_->openWithSum(noteQuery(*customer), QStringLiteral("hj"));
    } else {
      notes_->open(noteQuery(*customer));
    }
    found = notes_->recordCount();
    notes_->checkIndexes();
    searched_ = true;
  } catch (const std::exception& e) {
    MSF1();
    failed(e);
    return;
  }
  MSF1();
  if (found == 0) {
    ui::inform(QStringLiteral("无此商品"), QStringLiteral("mqzo"), ui::Icon::None);
  } else {
    // One row more than the notes, for the captions in row 0: 25 notes make 26 rows.
    list_->setRows(found + 1);
    // Row i (from 1) numbers itself in column 0; its cells are read from the notes by range.
    list_->setRowSource([notes = notes_.get()](int from, int count) {
      // The lambda holds a bare pointer, so notes_ must not be replaced while the grid can still
      // ask for rows. The read has to come before the loop, which changes from.
      std::vector<QStringList> rows = queries::resultRows(*notes, kFields, from, count);
      // from counts notes from 0 and is raised before use: a request starting at 20 numbers its
      // rows 21, 22 and so on.
      for (QStringList& cells : rows) cells.prepend(QString::number(++from));
      return rows;
    });
  }
  if (withTotal) setText("Text3", num::str(total));
}

void Shdcx2::findByInitials() {
  if (!lookup_) return;
  try {
    lookup_->FindByInitials();
  } catch (const std::exception& e) {
    failed(e);
  }
}

// The rows are those in the grid, while the dates and the total are taken from their boxes at the
// moment of printing.
void Shdcx2::printReport() {
  printNoteList(*list_, text("DTPicker1"), text("DTPicker2"), text("Text3"));
}

void Shdcx2::chooseSaveLocation() { queries::chooseSaveLocation(*this, QStringLiteral("Text15")); }

// The save location is checked before the rows are counted. A missing search and a search without
// result both leave the count at 0 and get the same message.
void Shdcx2::exportList() {
  if (!notes_ || !queries::hasSaveLocation(*this, QStringLiteral("Text15"), true)) return;
  int count = 0;
  try {
    // Before a search the list's data source holds the rows it was opened on, not notes.
    if (searched_) count = notes_->recordCount();
  } catch (const std::exception& e) {
    failed(e);
    return;
  }
  if (count == 0) {
    ui::inform(QStringLiteral("没有可导出的送货单，请先查找送货单。"), QStringLiteral("信息提示"));
    return;
  }
  workbook::Sheet sheet;
  // Captions pair with kFields by position, so a field added or moved there has to be added or
  // moved here. The number column is counted from 0, which makes hj, the fourth field, column 3.
  sheet.captions = {QStringLiteral("送货单号码"), QStringLiteral("客户名称"), QStringLiteral("送货日期"),
                    QStringLiteral("合计"), QStringLiteral("送货人")};
  sheet.rowCount = count;
  sheet.numberColumns = {3};  // 合计
  // The rows of the last note list, as the list shows them without its number column.
  sheet.rows = [this](qint64 from, int n) { return queries::resultRows(*notes_, kFields, int(from), n); };
  // The sheet carries a function, not the rows: they are read from notes_ in ranges when asked
  // for, so notes_ must stay on the found notes meanwhile.
  queries::ExportToExcel(*this, QStringLiteral("Text15"), sheet, true);
}

LEDGER_REGISTER_FORM(Shdcx2, "shdcx2");

}  // namespace lookup
