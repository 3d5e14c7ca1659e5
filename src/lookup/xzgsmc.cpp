/*
 * Lets the user pick a company of khb and hands its name to the form that asked. pick() stores the
 * caller and the key and shows the window modally; load() reads the list and binds the grid, whose
 * current row fills the name box through ShowCurrentRecord(). Command1_Click() passes the name on
 * and closes the window. companies_ is null after a failed load, which activate() and
 * ShowCurrentRecord() test for.
 */
#include "lookup/xzgsmc.h"

#include <QTableView>
#include <utility>

#include "data/files.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/like.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/prompts.h"

namespace lookup {
namespace {

using ui::ControlRow;
using ui::Kind;

const QString kSong = QStringLiteral("宋体");

std::vector<ui::Control> controls() {
  // pick() replaces this caption with the key, and Command1_Click() reads the key back from it.
  ControlRow key(Kind::Label, "Label2", "Label2", 360, 360, 2535, 495);
  key.withFont({kSong, 14.25, true}).colored(QStringLiteral("#0000ff"));
  ControlRow name(Kind::TextBox, "Text1", "", 4080, 480, 2295, 375);
  name.withFont({kSong, 10.5});
  name.readOnly = true;
  return {key,
          ControlRow(Kind::Label, "Label1", "收件人名称", 3000, 600, 975, 255),
          name,
          ControlRow(Kind::Grid, "DataGrid1", "", 480, 1200, 3375, 3375).withFont({kSong, 10.5}),
          ControlRow(Kind::Button, "Command1", "确认选择(&Q)", 4440, 1080, 1455, 495).withFont({kSong, 10.5})};
}

}  // namespace

// Confirming works only for a key in this list, compared with case: "ems" is accepted, "EMS" is
// not.
const QStringList& recipientKeys() {
  static const QStringList keys{"中国邮政信封", "ems",        "ems国际",   "国内快递包裹",
                                "国内普通包裹", "全一快递",   "顺丰速运",  "申通快递",
                                "汇通快运",     "鑫飞鸿速递", "伟仕博国际捷运", "中通速递",
                                "韵达快运",     "长宇物流",   "大田快递",  "天天快递",
                                "圆通速递",     "宅急送",     "中铁快运",  "CCES",
                                "通用信封打印国内", "发票签收单", "DDS"};
  return keys;
}

Xzgsmc::Xzgsmc() {
  setObjectName(QStringLiteral("xzgsmc"));
  setWindowTitle(QStringLiteral("选择收件人公司名称"));
  ui::setWhiteBackground(*this);
  build(controls());
  setClientSize(7815, 6210);
  onClick("Command1", [this] { Command1_Click(); });
}

Xzgsmc::~Xzgsmc() = default;

void Xzgsmc::pick(const QString& key, RecipientCaller& caller) {
  Xzgsmc& picker = ui::form<Xzgsmc>();
  // The caller and the key are set before showModal(), since the confirmation reads both while
  // that call is running.
  picker.caller_ = &caller;
  picker.setText("Label2", key);
  picker.showModal();
  // Confirming unloads the form, so `picker` may no longer be valid. The form is looked up again
  // only if still loaded, and its pointer to the caller is cleared.
  if (ui::isLoaded<Xzgsmc>()) ui::form<Xzgsmc>().caller_ = nullptr;
}

void Xzgsmc::load() {
  try {
    companies_ = std::make_unique<db::DataSource>(QString::fromLatin1(data::kRecipientDb));
    listAll();
  } catch (const std::exception& e) {
    // The null source tells the later methods that there is no list.
    companies_.reset();
    ui::reportDatabaseFailure(windowTitle(), e);
    return;
  }
  ui::bindGrid(ctl<QTableView>("DataGrid1"), companies_.get(), {"gsmc", "dzh", "lxr"},
               {QStringLiteral("公司名称"), QStringLiteral("地址"), QStringLiteral("联系人")},
               [this] { ShowCurrentRecord(); });
  ui::fitColumnWidths(ctl<QTableView>("DataGrid1"), {1400, 1100, 700});
  ShowCurrentRecord();
  // Set only after a complete load; the next activation clears it and skips one reading, and later
  // activations read the list again.
  listedAtLoad_ = true;
}

void Xzgsmc::listAll() { companies_->open(QStringLiteral("select * from khb")); }

void Xzgsmc::activate() {
  if (!companies_) return;
  // The activation that follows the load shows the list the load has just read.
  if (std::exchange(listedAtLoad_, false)) return;
  try {
    listAll();
  } catch (const std::exception& e) {
    ui::reportDatabaseFailure(windowTitle(), e);
  }
  ui::bindGrid(ctl<QTableView>("DataGrid1"), companies_.get(), {"gsmc", "dzh", "lxr"});
  ShowCurrentRecord();
}

void Xzgsmc::ShowCurrentRecord() {
  try {
    setText("Text1", companies_ ? companies_->field(QStringLiteral("gsmc")) : QString());
  } catch (const std::exception& e) {
    ui::reportDatabaseFailure(windowTitle(), e);
  }
}

void Xzgsmc::Command1_Click() {
  // With an unknown key the button does nothing and the window stays open.
  if (!recipientKeys().contains(text("Label2"), Qt::CaseSensitive)) return;
  if (!caller_) {
    ui::inform(QStringLiteral("没有等待收件人名称的窗口，名称没有送出。"), QStringLiteral("提示"),
               ui::Icon::Warning);
    return;
  }
  const QString name = text("Text1");
  db::RecordSource companies{QStringLiteral("khb"), {}, {}};
  // The caller also receives a query for the companies whose name begins with the chosen one: "AB"
  // covers "ABC" too.
  companies.where(db::beginsWith(QStringLiteral("gsmc"), name));
  // The name is delivered before the form is unloaded, while caller_ is still usable.
  caller_->receiveRecipient(name, companies);
  hide();
  unload();
}

LEDGER_REGISTER_FORM(Xzgsmc, "xzgsmc");

}  // namespace lookup
