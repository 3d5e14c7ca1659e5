/*
 * Serves the different note queries with one form: a NoteQueryKind supplies the table, controls,
 * filters, grid columns and picker, and the code here stays the same. Two data sources work side
 * by side, `result_` for the note lines and `customers_` for the customer grid. ShowCurrentRecord
 * copies the current row of both into boxes, and the customer's name lands in Text7, where
 * queryFromBoxes can read it as a filter. load creates both sources or leaves both null, and the
 * handlers test for that before using them.
 */
#include "queries/note_query_form.h"

#include <QDate>
#include <QTableView>

#include "shared/customer_lookup.h"
#include "platform/appfolder.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/numtext.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"
#include "queries/export_to_excel.h"
#include "queries/run_query.h"
#include "queries/statistics_report.h"
#include "shared/list_search.h"
#include "data/files.h"

namespace queries {
namespace {

// The hidden boxes of the current result row: (column, box).
const std::pair<const char*, const char*> kCurrentRow[] = {
    {"shdhm", "Text4"}, {"rq", "Text3"}, {"hh", "Text5"},  {"pm", "Text6"},  {"gg", "Text8"},
    {"dw", "Text9"},    {"sl", "Text10"}, {"dj", "Text11"}, {"je", "Text12"},
};

}  // namespace

// `kind` is moved from, so everything below must read `kind_` instead.
NoteQueryForm::NoteQueryForm(NoteQueryKind kind) : kind_(std::move(kind)) {
  setObjectName(kind_.formName);
  setWindowTitle(kind_.caption);
  // A copy, so that the hidden boxes are added to the window but not to `kind_.controls`.
  std::vector<ui::Control> table = kind_.controls;
  for (const auto& [column, box] : kCurrentRow) {
    table.push_back(ui::ControlRow(ui::Kind::TextBox, box, QString(), 0, 0, 1000, 375).hidden());
  }
  build(table);
  setClientSize(11880, 8490);

  const std::pair<const char*, void (NoteQueryForm::*)()> buttons[] = {
      {"Command1", &NoteQueryForm::Command1_Click}, {"Command2", &NoteQueryForm::Command2_Click},
      {"Command3", &NoteQueryForm::Command3_Click}, {"Command4", &NoteQueryForm::Command4_Click},
      {"Command5", &NoteQueryForm::Command5_Click}, {"Command6", &NoteQueryForm::Command6_Click},
      {"Command7", &NoteQueryForm::Command7_Click}, {"Command8", &NoteQueryForm::Command8_Click},
      {"Command16", &NoteQueryForm::Command16_Click}};
  for (const auto& [name, handler] : buttons) {
    onClick(name, [this, handler = handler] { (this->*handler)(); });
  }
}

// The types the header only declares are complete here, as the unique_ptrs need. `lookup_` is
// declared after `customers_` and so is destroyed first, which matters because it was given a
// reference to that source.
NoteQueryForm::~NoteQueryForm() = default;

void NoteQueryForm::activate() {
  if (result_) ui::rereadGrid(ctl<QTableView>("DataGrid1"));
}

void NoteQueryForm::load() {
  // The dates and the save path are set here, not on every activation: a date range or a path
  // chosen before the picker or another window stood in front is kept.
  setText("DTPicker1", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  // Both ends start at today, so an unchanged range covers a single day, although load itself
  // lists every line.
  setText("DTPicker2", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
  setText("Text15", platform::appFolder());
  try {
    result_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kMainDb));
    customers_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kMainDb));
    listAllLines();
    shared::listAllCustomers(*customers_);
  } catch (const db::DbError& e) {
    // Both go even if only the second failed, so one is never set without the other.
    result_.reset();
    customers_.reset();
    ui::reportDatabaseFailure(kind_.caption, e);
    return;
  }
  customerModel_ = ui::bindGrid(ctl<QTableView>("DataGrid2"), customers_.get(), {"gsmc", "dzh"},
                                {QStringLiteral("公司名称"), QStringLiteral("地址")},
                                [this] { ShowCurrentRecord(); });
  ui::setColumnWidths(ctl<QTableView>("DataGrid2"), {1800, 1500});
  // The order counts: the lookup needs `customers_` filled in and the model that bindGrid returned
  // just above.
  lookup_ = std::make_unique<shared::CustomerLookup>(
      *this, shared::CustomerLookupBoxes{QStringLiteral("Text1"), QStringLiteral("Command1")},
      *customers_, [this] { ShowCurrentRecord(); });
  lookup_->setModel(customerModel_);
  resultChanged();
  // Set once, after the first binding; resultChanged does not set the widths again.
  ui::setColumnWidths(ctl<QTableView>("DataGrid1"), kind_.gridWidths);
  ShowCurrentRecord();
}

// Takes no account of the dates or filters in the boxes.
void NoteQueryForm::listAllLines() { result_->open(db::RecordSource{kind_.table, {}, {}}); }

void NoteQueryForm::resultChanged() {
  ui::bindResultGrid(ctl<QTableView>("DataGrid1"), result_.get(), fieldsOf(kind_.grid),
                     captionsOf(kind_.grid));
}

void NoteQueryForm::customersChanged() {
  // The model is null until load has bound the customer grid. The pointer is only borrowed; this
  // class never deletes it.
  if (customerModel_) customerModel_->reset();
}

// Each call replaces the text of Text7 with the current customer's name, so a query must read its
// boxes before this runs. Command1_Click does so by building the source before runQuery starts.
void NoteQueryForm::ShowCurrentRecord() {
  setText("Text7", customers_ ? customers_->field("gsmc") : QString());
  for (const auto& [column, box] : kCurrentRow) {
    setText(box, result_ ? result_->field(QString::fromLatin1(column)) : QString());
  }
}

db::RecordSource NoteQueryForm::queryFromBoxes() const {
  // The date range first: a scan then compares the texts of the filters only on its rows.
  db::RecordSource source{kind_.table, {}, {}};
  // The dates are compared as text, which works because yyyy-MM-dd sorts in date order: month 09
  // comes before 10 thanks to its leading zero. A first date later than the second finds nothing.
  source.where(QStringLiteral("rq between ? and ?"), {text("DTPicker1"), text("DTPicker2")});
  for (const auto& [box, column] : kind_.filters) {
    source.where(db::contains(column, text(box).trimmed()));
  }
  return source;
}

void NoteQueryForm::Command1_Click() {
  if (!result_) return;
  // Every filter is checked before the query starts, and the first one refused ends the click with
  // the result unchanged.
  for (const auto& [box, column] : kind_.filters) {
    if (shared::refuseOverlongSearch(*this, box, text(box).trimmed())) return;
  }
  runQuery(*this, *result_, queryFromBoxes(),
           {.queryButton = QStringLiteral("Command1"),
            .grid = QStringLiteral("DataGrid1"),
            .totalBox = QStringLiteral("Text13"),
            .totalColumn = QStringLiteral("je"),
            .listAll = [this] { listAllLines(); },
            .showCurrent = [this] { ShowCurrentRecord(); },
            .resultChanged = [this] { resultChanged(); },
            .afterYes =
                [this] {
                  // Text1 is the customer search box, not a filter on the lines, so the user can
                  // look up another company at once.
                  setText("Text1", QString());
                  focus("Text1");
                }});
}

void NoteQueryForm::Command2_Click() {
  // The lookup exists only after a successful load. It was given ShowCurrentRecord there, which
  // brings the found customer's name into Text7.
  if (!lookup_) return;
  try {
    lookup_->FindByInitials();
  } catch (const db::DbError& e) {
    ui::reportDatabaseFailure(kind_.caption, e);
  }
}

// A kind must set `openPicker`, since calling an empty std::function throws.
void NoteQueryForm::Command3_Click() { kind_.openPicker(kind_.pickerKey); }

void NoteQueryForm::Command4_Click() { unload(); }

void NoteQueryForm::Command5_Click() {
  if (!customers_) return;
  try {
    shared::listAllCustomers(*customers_);
  } catch (const db::DbError& e) {
    ui::reportDatabaseFailure(kind_.caption, e);
  }
  // Runs after a caught failure too, so the boxes and the grid follow `customers_` as it then
  // stands.
  ShowCurrentRecord();
  customersChanged();
}

void NoteQueryForm::Command6_Click() { chooseSaveLocation(*this, QStringLiteral("Text15")); }

void NoteQueryForm::Command7_Click() {
  // Writes the lines of the last listing; filters or dates changed since then count only after
  // another query.
  if (result_) ExportToExcel(*this, QStringLiteral("Text15"), *result_, kind_.grid);
}

// The dates and the product filter keep their values for the next query, while Text7 is filled
// again from the current customer.
void NoteQueryForm::Command8_Click() {
  if (!result_) return;
  try {
    listAllLines();
  } catch (const db::DbError& e) {
    ui::reportDatabaseFailure(kind_.caption, e);
  }
  ShowCurrentRecord();
  resultChanged();
}

void NoteQueryForm::Command16_Click() {
  if (!result_) return;
  // The heading takes the company box as it stands; the report then leaves in it the current
  // customer's name, and in the hidden boxes the last line printed.
  StatisticsReport(noteQueryHeading(text("Text7"), text("DTPicker1"), text("DTPicker2")),
                   noteQueryReport(), *result_, [this] { ShowCurrentRecord(); });
}

}  // namespace queries
