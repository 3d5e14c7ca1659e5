/*
 * Runs every stock query of the form on one data source, `result_`, which load opens and the grid,
 * the hidden boxes, the report and the export then share. A query button starts from wholeTable(),
 * adds its condition and hands the source to query(), which passes it to runQuery with the
 * callbacks that refresh the form. When load fails, `result_` stays null and the handlers that
 * need it do nothing.
 */
#include "queries/inventory_query.h"

#include <QTableView>

#include "pickers/pmggxz.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "queries/export_to_excel.h"
#include "queries/note_query_form.h"
#include "queries/query_picker_keys.h"
#include "queries/run_query.h"
#include "shared/list_search.h"
#include "data/files.h"

namespace queries {
namespace {

using ui::ControlRow;
using ui::Kind;

const QString kTitle = QStringLiteral("库存查询");
// pickProduct and the registration at the end must use the same key, so both take it from here.
// The title has a constant of its own, so changing it leaves the key alone.
const QString kPickerKey = QStringLiteral("库存查询");

// The hidden boxes of the current result row: (column, box).
const std::pair<const char*, const char*> kCurrentRow[] = {
    {"hh", "Text5"}, {"pm", "Text6"},  {"gg", "Text8"},  {"dw", "Text9"},
    {"sl", "Text10"}, {"dj", "Text11"}, {"je", "Text12"},
};

// The four numbers are left, top, width and height: Text2 starts at 2160 and is 1440 wide, so it
// ends at 3600, where Command3 begins.
std::vector<ui::Control> controls() {
  ui::Control heading = ControlRow(Kind::Label, "Label1", "库存查询", 240, 360, 1455, 375);
  heading.font.size = 15.75;
  heading.font.bold = true;
  ui::Control total = ControlRow(Kind::TextBox, "Text13", "", 9600, 6840, 1335, 495);
  // The total is written by the query, not typed.
  total.readOnly = true;
  std::vector<ui::Control> t = {
      heading,
      ControlRow(Kind::Label, "Label2", "产品名称", 840, 1320, 855, 255),
      ControlRow(Kind::TextBox, "Text2", "", 2160, 1200, 1440, 375),
      ControlRow(Kind::Button, "Command3", "选择名称", 3600, 1200, 1095, 495),
      ControlRow(Kind::Button, "Command1", "查询(&F)", 4800, 1200, 1095, 495),
      ControlRow(Kind::Button, "Command8", "刷新(&S)", 6000, 1200, 1095, 495),
      ControlRow(Kind::Button, "Command16", "打印(&P)", 7200, 1200, 1095, 495),
      ControlRow(Kind::Button, "Command4", "退出(&X)", 8400, 1200, 1095, 495),
      ControlRow(Kind::Button, "Command2", "查询低于最低库存", 1320, 1800, 2295, 615),
      ControlRow(Kind::Button, "Command5", "查询高于最高库存", 4080, 1800, 2535, 615),
      ControlRow(Kind::Grid, "DataGrid1", "", 240, 2640, 10695, 4095),
      ControlRow(Kind::Label, "Label4", "总金额", 8880, 6960, 735, 255),
      total,
      ControlRow(Kind::TextBox, "Text15", "", 600, 7680, 2175, 375),
      ControlRow(Kind::Button, "Command6", "选择保存位置", 2880, 7560, 1575, 495),
      ControlRow(Kind::Button, "Command7", "确认导出", 4560, 7560, 1335, 495)};
  // The boxes come from the same table ShowCurrentRecord reads, so a pair added to kCurrentRow
  // gets both its box and its value.
  for (const auto& [column, box] : kCurrentRow) {
    t.push_back(ControlRow(Kind::TextBox, box, QString(), 0, 0, 1000, 375).hidden());
  }
  return t;
}

// Each call gives a fresh source without conditions, so the filter of one query never carries over
// into the next.
db::RecordSource wholeTable() { return db::RecordSource{QStringLiteral("kcb"), {}, {}}; }

}  // namespace

const GridColumns& InventoryQuery::grid() {
  // The order matters beyond this list: resultChanged gives its ten widths by position, so a
  // column added or moved here needs the same change there.
  static const GridColumns columns = {
      {"货号", "hh"}, {"品名", "pm"}, {"规格", "gg"}, {"单位", "dw"},       {"数量", "sl"},
      {"单价", "dj"}, {"金额", "je"}, {"备注", "bz"}, {"最低库存", "zdkc"}, {"最高库存", "zgkc"}};
  return columns;
}

// The inventory's statistics report: the title alone heads it (the form has no company or
// dates), and its table holds the seven fields of the current-row boxes, 货号 to 金额, across the
// width of the note queries' table.
const ReportLayout& InventoryQuery::report() {
  // The last two arguments repeat the positions of 单价 (8379) and 金额 (9519), each shifted by
  // kReportTextDrop. Moving either column means changing its number in both places.
  static const ReportLayout layout = statisticsLayout(
      {{399, QStringLiteral("货号"), "hh"},     {1824, QStringLiteral("品 名 "), "pm"},
       {4389, QStringLiteral(" 规 格"), "gg"},  {6384, QStringLiteral("单 位"), "dw"},
       {7239, QStringLiteral("数 量"), "sl"},   {8379, QStringLiteral("单 价"), "dj"},
       {9519, QStringLiteral("金 额"), "je"}},
      QStringLiteral("je"), 8379 + kReportTextDrop, 9519 + kReportTextDrop);
  return layout;
}

InventoryQuery::InventoryQuery() {
  setObjectName(QStringLiteral("kccx"));  // the catalogue picker finds its caller by this name
  setWindowTitle(kTitle);
  build(controls());
  setClientSize(11880, 8490);
  const std::pair<const char*, void (InventoryQuery::*)()> buttons[] = {
      {"Command1", &InventoryQuery::Command1_Click}, {"Command2", &InventoryQuery::Command2_Click},
      {"Command5", &InventoryQuery::Command5_Click}, {"Command8", &InventoryQuery::Command8_Click},
      {"Command3", &InventoryQuery::Command3_Click}, {"Command6", &InventoryQuery::Command6_Click},
      {"Command7", &InventoryQuery::Command7_Click}, {"Command16", &InventoryQuery::Command16_Click},
      {"Command4", &InventoryQuery::Command4_Click}};
  for (const auto& [name, handler] : buttons) {
    // The lambda keeps its own copy of the member pointer, because `buttons` is gone once the
    // constructor returns while the click handlers live on.
    onClick(name, [this, handler = handler] { (this->*handler)(); });
  }
}

// Defined here because the header only declares db::DataSource, and the unique_ptr needs the
// complete type to delete it.
InventoryQuery::~InventoryQuery() = default;

void InventoryQuery::activate() {
  // There are no rows to read again before load has succeeded.
  if (result_) ui::rereadGrid(ctl<QTableView>("DataGrid1"));
}

void InventoryQuery::load() {
  // The save path is set here, not on every activation: a path chosen or typed before the picker
  // or another window stood in front is kept.
  setText("Text15", platform::appFolder());
  try {
    result_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kMainDb));
    listAll();
  } catch (const db::DbError& e) {
    // The source may already exist when listAll throws. Dropping it makes the later tests of
    // `result_` treat the form as having no data.
    result_.reset();
    ui::reportDatabaseFailure(kTitle, e);
    return;
  }
  resultChanged();
  ShowCurrentRecord();
}

// A DbError passes through to the caller; load and Command8_Click catch it themselves.
void InventoryQuery::listAll() { result_->open(wholeTable()); }

void InventoryQuery::resultChanged() {
  ui::bindResultGrid(ctl<QTableView>("DataGrid1"), result_.get(), fieldsOf(grid()),
                     captionsOf(grid()));
  // Widths go by position in grid(): 1500 is 品名, 660 is 单位.
  ui::setColumnWidths(ctl<QTableView>("DataGrid1"),
                      {1020, 1500, 1020, 660, 900, 900, 1020, 1200, 1080, 1080});
}

// Without a result the boxes are emptied. The query and the report also call this, as a callback,
// whenever the boxes must follow the current row.
void InventoryQuery::ShowCurrentRecord() {
  for (const auto& [column, box] : kCurrentRow) {
    setText(box, result_ ? result_->field(QString::fromLatin1(column)) : QString());
  }
}

// Common path of the three query buttons. `afterYes` stays empty because this form has no extra
// step there, whereas the note queries clear and focus a box.
void InventoryQuery::query(const db::RecordSource& source) {
  if (!result_) return;
  runQuery(*this, *result_, source,
           {.queryButton = QStringLiteral("Command1"),
            .grid = QStringLiteral("DataGrid1"),
            .totalBox = QStringLiteral("Text13"),
            .totalColumn = QStringLiteral("je"),
            .listAll = [this] { listAll(); },
            .showCurrent = [this] { ShowCurrentRecord(); },
            .resultChanged = [this] { resultChanged(); },
            .afterYes = {}});
}

void InventoryQuery::Command1_Click() {
  // The length check and the filter both take the trimmed text, so spaces around the name count in
  // neither. An empty box matches each row whose pm is set.
  if (shared::refuseOverlongSearch(*this, QStringLiteral("Text2"), text("Text2").trimmed())) return;
  db::RecordSource byName = wholeTable();
  byName.where(db::contains(QStringLiteral("pm"), text("Text2").trimmed()));
  query(byName);
}

void InventoryQuery::Command2_Click() {
  // val() makes this a comparison of numbers: a stock of "9" with a minimum of "10" is listed,
  // though as text "9" sorts after "10".
  query(wholeTable().where(QStringLiteral("val(sl) < val(zdkc)")));
}

void InventoryQuery::Command5_Click() {
  // A stock of "100" with a maximum of "20" is listed, though as text "100" sorts before "20".
  query(wholeTable().where(QStringLiteral("val(sl) > val(zgkc)")));
}

void InventoryQuery::Command8_Click() {
  if (!result_) return;
  try {
    listAll();
  } catch (const db::DbError& e) {
    ui::reportDatabaseFailure(kTitle, e);
    // After a failure the boxes and the grid binding are left as they were.
    return;
  }
  ShowCurrentRecord();
  resultChanged();
}

// The chosen name reaches Text2 through the key registered at the end. This handler starts no
// query itself; Command1 does that.
void InventoryQuery::Command3_Click() { pickers::pickProduct(kPickerKey); }

void InventoryQuery::Command6_Click() { chooseSaveLocation(*this, QStringLiteral("Text15")); }

void InventoryQuery::Command7_Click() {
  // Exports the rows `result_` holds now, so a name typed in Text2 since the last query has no
  // effect.
  if (result_) ExportToExcel(*this, QStringLiteral("Text15"), *result_, grid());
}

void InventoryQuery::Command16_Click() {
  if (result_) StatisticsReport({reportTitle()}, report(), *result_, [this] { ShowCurrentRecord(); });
}

void InventoryQuery::Command4_Click() { unload(); }

LEDGER_REGISTER_FORM(InventoryQuery, "kccx");

}  // namespace queries

// The form name must equal the object name set in the constructor, by which the picker finds its
// caller. The empty last argument leaves the focus where it is.
LEDGER_PICKER_KEYS(kccx, "pmggxz", "kccx",
                   [] { return queries::productFilterKey(queries::kPickerKey, "kccx", ""); });
