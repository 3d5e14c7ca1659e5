#include "pickers/pmggxz.h"

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "shared/catalogue_list.h"
#include "pickers/picker_window.h"
#include "data/files.h"

namespace pickers {
namespace {

using ui::Control;
using ui::Kind;

// The stock item picker's window without the stock box: units, price and remark in the second
// row, the confirm button below its right end, the initials hidden.
std::vector<Control> pickerWindow() {
  std::vector<Control> c = windowTop();
  addRecordBox(c, "Label6", "单位", "Text3", 240, 1740, 495, 1815, false);
  addRecordBox(c, "Label7", "单价", "Text4", 2880, 1740, 495, 2775, false);
  addRecordBox(c, "Label8", "备注", "Text6", 6480, 1740, 495, 2775, false);
  c.push_back(ui::ControlRow(Kind::TextBox, "Text8", QString(), 0, 0, 1335, 375).hidden());
  addButton(c, "Command1", "确认选择(&Q)", 8160, 2280, 1695);
  c.push_back(ui::ControlRow(Kind::Grid, "DataGrid1", QString(), 120, 2940, 9795, 3945));
  return c;
}

}  // namespace

Sources Pmggxz::sources() {
  Sources s = commonSources();
  s.initials = {"Text8"};
  return s;
}

const std::vector<KeyAction>& catalogueKeys() {
  static const std::vector<KeyAction> keys = keyTable(
      "pmggxz", {"rkddy2", "ckpy", "rkddy", "stjyx6", "rkcx", "kccx"}, Pmggxz::sources());
  return keys;
}

PickerConfig Pmggxz::configuration() {
  PickerConfig c;
  c.formName = "pmggxz";
  c.caption = "选择内件名称";
  c.clientWidth = 10035;
  c.clientHeight = 7005;
  c.controls = pickerWindow();
  c.dbFile = data::kMainDb;
  c.fullList = shared::kAllProducts;
  c.searchColumn = "pmzjm";
  c.emptySearchMessage = shared::kProductSearchPrompt;
  c.record = {{"hh", "Text1"}, {"pm", "Text2"}, {"gg", "Text7"},   {"dw", "Text3"},
              {"dj", "Text4"}, {"bz", "Text6"}, {"pmzjm", "Text8"}};
  c.gridColumns = {"hh", "pm", "gg", "dw", "dj"};
  c.gridCaptions = {"货号", "品名", "规格", "单位", "单价"};
  c.keys = catalogueKeys();
  return c;
}

Pmggxz::Pmggxz() : Picker(configuration()) {
  // A white window without maximize and minimize buttons.
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  ui::setWhiteBackground(*this);
}

void pickProduct(const QString& key) { pick<Pmggxz>(key); }

}  // namespace pickers
