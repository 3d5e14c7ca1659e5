/*
 * Configures the generic picker for the product catalogue. The record list copies the columns of
 * the current row into boxes, sources() says which boxes make up each value, and catalogueKeys()
 * joins these with the callers' declarations into the key table that confirming searches.
 * Searching, rereading and handing over are left to Picker.
 */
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
  // The hand-over reads boxes only, so the initials need one even though the user does not see it.
  c.push_back(ui::ControlRow(Kind::TextBox, "Text8", QString(), 0, 0, 1335, 375).hidden());
  // The right end, 8160 + 1695 = 9855, is that of the remark box above: 6480 + 600 + 2775.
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
  // Built once, at the first call; a declaration made after that no longer enters the table. The
  // list of names fixes only the order, and a caller missing from it is still included, at the
  // end.
  static const std::vector<KeyAction> keys = keyTable(
      "pmggxz", {"rkddy2", "ckpy", "rkddy", "stjyx6", "rkcx", "kccx"}, Pmggxz::sources());
  return keys;
}

PickerConfig Pmggxz::configuration() {
  return {.formName = QStringLiteral("pmggxz"),
          .caption = QStringLiteral("选择内件名称"),
          .clientWidth = 10035,
          .clientHeight = 7005,
          .controls = pickerWindow(),
          .dbFile = data::kMainDb,
          .fullList = shared::kAllProducts,
          .search = listPickerSearch(QStringLiteral("pmzjm"), shared::kProductSearchPrompt),
          .record = {{"hh", "Text1"}, {"pm", "Text2"}, {"gg", "Text7"},   {"dw", "Text3"},
                     {"dj", "Text4"}, {"bz", "Text6"}, {"pmzjm", "Text8"}},
          .gridColumns = {"hh", "pm", "gg", "dw", "dj"},
          .gridCaptions = {"货号", "品名", "规格", "单位", "单价"},
          .gridWidths = {},
          .keys = catalogueKeys(),
          .rereadAtShow = true,
          .handles = listPickerHandles()};
}

// The flags are set before the window is first shown, because Qt hides a visible window when its
// flags change.
Pmggxz::Pmggxz() : Picker(configuration()) {
  // A white window without maximize and minimize buttons.
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  ui::setWhiteBackground(*this);
}

void pickProduct(const QString& key) { pick<Pmggxz>(key); }

}  // namespace pickers
