/*
 * Shows four database tables in grids and lets the user cut each one down to a single row. One
 * fixed table of names and columns drives everything: its index also picks the data source, the
 * grid model and the button's action. Loading opens and binds each source; a clear then reopens
 * the source, counts, asks, deletes in a transaction and reopens again so the grid follows the
 * database.
 */
#include "app/sjqk.h"

#include <QTableView>

#include "platform/ui/controls.h"
#include "platform/ui/prompts.h"
#include "shared/questions.h"
#include "data/files.h"

namespace app {
namespace {

using ui::Kind;

struct Table {
  const char* name;
  const char* grid;
  QStringList columns;
  QStringList captions;
};
// The order is fixed by the click handlers, which pass 0 to 3 to clear(); swapping two rows would
// make a button empty another table. Columns and captions pair by position, so gsmc is headed
// 客户名称. The name is put into the SQL text as it stands, so it must be a plain table name.
const Table kTables[4] = {
    {"khb",
     "DataGrid1",
     {"gsmc", "dzh", "lxr"},
     {"客户名称", "公司地址", "联系人"}},
    {"rkb", "DataGrid2", {"shdhm", "khmc"}, {"入库单号码", "客户名称"}},
    {"ckb", "DataGrid3", {"shdhm", "khmc"}, {"出库单号码", "客户名称"}},
    {"kcb", "DataGrid4", {"hh", "pm"}, {"货号", "产品名称"}},
};

std::vector<ui::Control> controls() {
  using R = ui::ControlRow;
  // The grid names must match those in kTables, and the button names those wired in the
  // constructor.
  return {
      R(Kind::Grid, "DataGrid1", "", 240, 240, 5415, 1815),
      R(Kind::Button, "Command2", "清空客户所有数据", 1440, 2400, 2175, 735),
      R(Kind::Grid, "DataGrid2", "", 6360, 240, 4335, 1815),
      R(Kind::Button, "Command1", "清空入库单所有数据", 7080, 2400, 2415, 735),
      R(Kind::Grid, "DataGrid3", "", 360, 3480, 4335, 1815),
      R(Kind::Button, "Command3", "清空出库单所有数据", 960, 5640, 3135, 735),
      R(Kind::Grid, "DataGrid4", "", 6120, 3480, 4335, 1815),
      R(Kind::Button, "Command5", "清空库存所有数据", 6480, 5640, 3375, 855),
      R(Kind::Button, "Command4", "退出(&X)", 9960, 7320, 1455, 735),
  };
}

}  // namespace

Sjqk::Sjqk() {
  setWindowTitle(QStringLiteral("清空数据"));
  build(controls());
  setClientSize(11880, 8490);
  onClick("Command2", [this] { Command2_Click(); });
  onClick("Command1", [this] { Command1_Click(); });
  onClick("Command3", [this] { Command3_Click(); });
  onClick("Command5", [this] { Command5_Click(); });
  onClick("Command4", [this] { Command4_Click(); });
}

Sjqk::~Sjqk() = default;

void Sjqk::load() {
  for (int i = 0; i < 4; ++i) {
    const Table& t = kTables[i];
    try {
      adodc_[i] = std::make_unique<db::DataSource>(QString::fromLatin1(data::kMainDb));
      adodc_[i]->open(db::RecordSource{QString::fromLatin1(t.name)});
      grids_[i] = ui::bindGrid(ctl<QTableView>(t.grid), adodc_[i].get(), t.columns, t.captions);
    } catch (const db::DbError& e) {
      // With no source, clear() returns at once for this table, while the loop goes on to the
      // others.
      adodc_[i].reset();
      ui::inform(QStringLiteral("无法打开数据表 %1：%2").arg(t.name, QString::fromUtf8(e.what())),
                 QStringLiteral("警告"), ui::Icon::Warning);
    }
  }
}

// On failure it returns before the model is reset.
bool Sjqk::reopen(int index) {
  try {
    adodc_[index]->open();
  } catch (const db::DbError& e) {
    ui::inform(QStringLiteral("无法读取数据表 %1：%2")
                   .arg(kTables[index].name, QString::fromUtf8(e.what())),
               QStringLiteral("警告"), ui::Icon::Warning);
    return false;
  }
  if (grids_[index]) grids_[index]->reset();
  return true;
}

void Sjqk::clear(int index) {
  db::DataSource* source = adodc_[index].get();
  // The count is taken from the table as it stands now.
  if (!source || !reopen(index)) return;
  // Zero rows or one leave nothing to delete; from here on a first row exists.
  if (source->recordCount() < 2) {
    ui::prompts().message(QStringLiteral("客户数据库不可为空"), QStringLiteral("警告"),
                          ui::Icon::None, ui::Buttons::Ok);
    return;
  }
  if (!questions::ask(questions::Question::ClearTable, QStringLiteral("清空客户数据"))) {
    focus(QStringLiteral("Command2"));
    return;
  }
  try {
    // The first row stays; all others go together or not at all.
    source->moveFirst();
    // Read before the delete, as it names the survivor: with rowids 3, 7 and 9 and 3 first, 7 and
    // 9 go.
    const qint64 first = source->rowid();
    db::Database& database = source->database();
    db::Transaction transaction(database);
    database.exec(QStringLiteral("delete from %1 where rowid <> ?").arg(kTables[index].name),
                  {first});
    transaction.commit();
  } catch (const db::DbError& e) {
    ui::inform(QStringLiteral("清空失败，数据未作改动：%1").arg(QString::fromUtf8(e.what())),
               QStringLiteral("警告"), ui::Icon::Warning);
  }
  // Runs after a failed delete too; reopen() reports its own errors, so the result is not needed.
  reopen(index);
}

void Sjqk::Command4_Click() { unload(); }

LEDGER_REGISTER_FORM(Sjqk, "sjqk");

}  // namespace app
