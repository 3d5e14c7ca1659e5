/*
 * Lets the user choose a recipient company and passes it to a caller object instead of writing
 * into the boxes of a form. pick() stores the caller, sets the key and blocks in the modal
 * showing; confirming runs handOver, which calls the caller back and unloads the picker. The base
 * class still matches the key, so an unknown key never gets as far as handOver. Database failures
 * after the load are reported here and do not leave the event handlers.
 */
#include "pickers/xzgsmc.h"

#include "data/files.h"
#include "platform/db/like.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/ui/prompts.h"

namespace pickers {
namespace {

using ui::ControlRow;
using ui::Kind;

using ui::kSong;

std::vector<ui::Control> controls() {
  ControlRow key(Kind::Label, "Label2", "Label2", 360, 360, 2535, 495);
  key.withFont({kSong, 14.25, true}).colored(QStringLiteral("#0000ff"));
  ControlRow name(Kind::TextBox, "Text1", "", 4080, 480, 2295, 375);
  name.withFont({kSong, 10.5});
  // Read-only, so the name handed over is one that ShowCurrentRecord wrote and not a typed one.
  name.readOnly = true;
  return {key,
          ControlRow(Kind::Label, "Label1", "收件人名称", 3000, 600, 975, 255),
          name,
          ControlRow(Kind::Grid, "DataGrid1", "", 480, 1200, 3375, 3375).withFont({kSong, 10.5}),
          ControlRow(Kind::Button, "Command1", "确认选择(&Q)", 4440, 1080, 1455, 495).withFont({kSong, 10.5})};
}

}  // namespace

const QStringList& recipientKeys() {
  static const QStringList keys{"中国邮政信封", "ems",        "ems国际",   "国内快递包裹",
                                "国内普通包裹", "全一快递",   "顺丰速运",  "申通快递",
                                "汇通快运",     "鑫飞鸿速递", "伟仕博国际捷运", "中通速递",
                                "韵达快运",     "长宇物流",   "大田快递",  "天天快递",
                                "圆通速递",     "宅急送",     "中铁快运",  "CCES",
                                "通用信封打印国内", "发票签收单", "DDS"};
  return keys;
}

PickerConfig Xzgsmc::configuration() {
  // Every key is handed to the caller the picker was shown for, not to boxes of a form.
  std::vector<KeyAction> keys;
  // Form, targets and focus stay empty because handOver ignores the action; a row only makes its
  // key known to confirm().
  for (const QString& key : recipientKeys()) keys.push_back({key, QString(), {}, QString()});
  // There is no search, so the base class attaches no search handlers. Rereading at each showing
  // is off because activate() reads the whole list again. The grid widths add up to 3200 twips,
  // within the grid's 3375.
  return {.formName = QStringLiteral("xzgsmc"),
          .caption = QStringLiteral("选择收件人公司名称"),
          .clientWidth = 7815,
          .clientHeight = 6210,
          .controls = controls(),
          .dbFile = data::kRecipientDb,
          .fullList = db::RecordSource{QStringLiteral("khb")},
          .search = std::nullopt,
          .record = {{"gsmc", "Text1"}},
          .gridColumns = {"gsmc", "dzh", "lxr"},
          .gridCaptions = {"公司名称", "地址", "联系人"},
          .gridWidths = {1400, 1100, 700},
          .keys = std::move(keys),
          .rereadAtShow = false,
          .handles = {.keyLabel = QStringLiteral("Label2"),
                      .confirmButton = QStringLiteral("Command1"),
                      .grid = QStringLiteral("DataGrid1")}};
}

Xzgsmc::Xzgsmc() : Picker(configuration()) { ui::setWhiteBackground(*this); }

void Xzgsmc::pick(const QString& key, RecipientCaller& caller) {
  Xzgsmc& picker = ui::form<Xzgsmc>();
  // The caller is set before the modal showing, since handOver needs it while showModal is still
  // running.
  picker.caller_ = &caller;
  picker.setKey(key);
  picker.showModal();
  // A confirmed choice has unloaded the picker by now, so the reference above may no longer be
  // used, and asking for the form untested would create a new one. After a showing that left it
  // loaded, the caller is forgotten, as it may not outlive this call.
  if (ui::isLoaded<Xzgsmc>()) ui::form<Xzgsmc>().caller_ = nullptr;
}

void Xzgsmc::listUnavailable(const db::DbError& e) { ui::reportDatabaseFailure(windowTitle(), e); }

void Xzgsmc::activate() {
  // Without a list the load has already reported the failure.
  if (!hasList()) return;
  // The activation that follows the load shows the list the load has just read.
  if (activationCount() == 1) return;
  try {
    listAll();
  } catch (const std::exception& e) {
    ui::reportDatabaseFailure(windowTitle(), e);
  }
  ShowCurrentRecord();
}

// The grid's callback comes through here too, so the exception is caught at this point and does
// not pass through Qt's event handling.
void Xzgsmc::ShowCurrentRecord() {
  try {
    Picker::ShowCurrentRecord();
  } catch (const std::exception& e) {
    ui::reportDatabaseFailure(windowTitle(), e);
  }
}

void Xzgsmc::handOver(const KeyAction&) {
  // Without a caller the picker stays open and nothing is sent.
  if (!caller_) {
    ui::inform(QStringLiteral("没有等待收件人名称的窗口，名称没有送出。"), QStringLiteral("提示"),
               ui::Icon::Warning);
    return;
  }
  const QString name = text("Text1");
  // The company list the caller receives: gsmc beginning with the name.
  caller_->receiveRecipient(
      name, db::RecordSource(config().fullList).where(db::beginsWith(QStringLiteral("gsmc"), name)));
  hide();
  // Unloading comes last, after the final use of the picker's own members.
  unload();
}

LEDGER_REGISTER_FORM(Xzgsmc, "xzgsmc");

}  // namespace pickers
