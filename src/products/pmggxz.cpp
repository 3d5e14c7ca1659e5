#include "products/pmggxz.h"

#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "products/catalogue.h"
#include "shared/picker_window.h"

namespace products {
namespace {

using ui::Control;
using ui::Kind;

// The stock item picker's window without the stock box: units, price and remark in the second
// row, the confirm button below its right end, the initials hidden.
std::vector<Control> pickerWindow() {
  std::vector<Control> c = pickers::windowTop();
  pickers::addRecordBox(c, "Label6", "单位", "Text3", 240, 1740, 495, 1815, false);
  pickers::addRecordBox(c, "Label7", "单价", "Text4", 2880, 1740, 495, 2775, false);
  pickers::addRecordBox(c, "Label8", "备注", "Text6", 6480, 1740, 495, 2775, false);
  c.push_back(ui::ControlRow(Kind::TextBox, "Text8", QString(), 0, 0, 1335, 375).hidden());
  pickers::addButton(c, "Command1", "确认选择(&Q)", 8160, 2280, 1695);
  c.push_back(ui::ControlRow(Kind::Grid, "DataGrid1", QString(), 120, 2940, 9795, 3945));
  return c;
}

// The picker boxes each value comes from.
const QStringList kItemNumber{"Text1"}, kNameAndSpec{"Text2", "Text7"}, kUnit{"Text3"},
    kUnitPrice{"Text4"}, kName{"Text2"}, kSpec{"Text7"}, kInitials{"Text8"}, kRemark{"Text6"};

// One key and the boxes of its calling form, by the value they receive ("" where the form
// receives no such value), and the box that gets the focus.
struct KeyRow {
  const char* key;
  const char* form;
  const char* itemNumber;
  const char* nameAndSpec;
  const char* unit;
  const char* unitPrice;
  const char* name;
  const char* specification;
  const char* initials;
  const char* remark;
  const char* focus;
};

// clang-format off
const KeyRow kKeys[] = {
  // key              form      item     name+gg   unit      price     name      gg        initials  remark    focus
  // stock-in note
  {"入库单打印二1",   "rkddy2", "Text6",  "Text8",  "Text67",  "Text10", "Text37",  "Text38",  "Text62", "Text12", "Text9"},
  {"入库单打印二2",   "rkddy2", "Text14", "Text15", "Text100", "Text17", "Text39",  "Text40",  "Text68", "Text19", "Text16"},
  {"入库单打印二3",   "rkddy2", "Text21", "Text22", "Text101", "Text24", "Text41",  "Text43",  "Text73", "Text27", "Text23"},
  {"入库单打印二4",   "rkddy2", "Text31", "Text70", "Text102", "Text72", "Text44",  "Text45",  "Text77", "Text76", "Text71"},
  {"入库单打印二5",   "rkddy2", "Text78", "Text79", "Text104", "Text81", "Text46",  "Text47",  "Text84", "Text83", "Text80"},
  // stocktaking gain note: no remark
  {"仓库盘盈1",       "ckpy",   "Text6",  "Text8",  "Text67",  "Text10", "Text37",  "Text38",  "Text62", "",       "Text9"},
  {"仓库盘盈2",       "ckpy",   "Text14", "Text15", "Text100", "Text17", "Text39",  "Text40",  "Text68", "",       "Text16"},
  {"仓库盘盈3",       "ckpy",   "Text21", "Text22", "Text101", "Text24", "Text41",  "Text43",  "Text73", "",       "Text23"},
  {"仓库盘盈4",       "ckpy",   "Text31", "Text70", "Text102", "Text72", "Text44",  "Text45",  "Text77", "",       "Text71"},
  {"仓库盘盈5",       "ckpy",   "Text78", "Text79", "Text104", "Text81", "Text46",  "Text47",  "Text84", "",       "Text80"},
  // half-page stock-in note, ten lines: no initials, remark on lines 1 to 4, no focus
  {"货单格式二1",     "rkddy",  "Text6",  "Text8",  "Text67",  "Text10", "Text106", "Text107", "",       "Text12", ""},
  {"货单格式二2",     "rkddy",  "Text14", "Text15", "Text100", "Text17", "Text108", "Text109", "",       "Text19", ""},
  {"货单格式二3",     "rkddy",  "Text21", "Text22", "Text101", "Text24", "Text110", "Text111", "",       "Text27", ""},
  {"货单格式二4",     "rkddy",  "Text31", "Text70", "Text102", "Text72", "Text112", "Text113", "",       "Text76", ""},
  {"货单格式二5",     "rkddy",  "Text78", "Text79", "Text104", "Text81", "Text116", "Text117", "",       "",       ""},
  {"货单格式二6",     "rkddy",  "Text37", "Text38", "Text39",  "Text41", "Text118", "Text119", "",       "",       ""},
  {"货单格式二7",     "rkddy",  "Text45", "Text46", "Text47",  "Text50", "Text120", "Text121", "",       "",       ""},
  {"货单格式二8",     "rkddy",  "Text58", "Text62", "Text63",  "Text73", "Text122", "Text123", "",       "",       ""},
  {"货单格式二9",     "rkddy",  "Text85", "Text86", "Text87",  "Text89", "Text124", "Text125", "",       "",       ""},
  {"货单格式二十",    "rkddy",  "Text92", "Text93", "Text94",  "Text96", "Text126", "Text127", "",       "",       ""},
  // delivery note on pre-printed stationery: no initials, no remark, no focus
  {"货单格式套打1",   "stjyx6", "Text6",  "Text8",  "Text67",  "Text10", "Text107", "Text108", "",       "",       ""},
  {"货单格式套打2",   "stjyx6", "Text14", "Text15", "Text100", "Text17", "Text109", "Text110", "",       "",       ""},
  {"货单格式套打3",   "stjyx6", "Text21", "Text22", "Text101", "Text24", "Text111", "Text112", "",       "",       ""},
  {"货单格式套打4",   "stjyx6", "Text31", "Text70", "Text102", "Text72", "Text113", "Text116", "",       "",       ""},
  {"货单格式套打5",   "stjyx6", "Text78", "Text79", "Text104", "Text81", "Text117", "Text118", "",       "",       ""},
  // the stock-in query and the inventory query: the product name into the product filter
  {"货单查询与统计选择名称", "rkcx", "",  "",       "",        "",       "Text2",   "",        "",       "",       ""},
  {"库存查询",        "kccx",   "",       "",       "",        "",       "Text2",   "",        "",       "",       ""},
};
// clang-format on

std::vector<pickers::KeyAction> buildKeys() {
  std::vector<pickers::KeyAction> keys;
  for (const KeyRow& r : kKeys) {
    pickers::KeyAction a{
        QString::fromUtf8(r.key), QString::fromLatin1(r.form), {}, QString::fromLatin1(r.focus)};
    const std::pair<const char*, const QStringList&> targets[] = {
        {r.itemNumber, kItemNumber},
        {r.nameAndSpec, kNameAndSpec},
        {r.unit, kUnit},
        {r.unitPrice, kUnitPrice},
        {r.name, kName},
        {r.specification, kSpec},
        {r.initials, kInitials},
        {r.remark, kRemark},
    };
    for (const auto& [box, from] : targets) {
      if (*box) a.targets.push_back({QString::fromLatin1(box), from});
    }
    keys.push_back(std::move(a));
  }
  return keys;
}

}  // namespace

const std::vector<pickers::KeyAction>& catalogueKeys() {
  static const std::vector<pickers::KeyAction> keys = buildKeys();
  return keys;
}

pickers::PickerConfig Pmggxz::configuration() {
  pickers::PickerConfig c;
  c.formName = "pmggxz";
  c.caption = "选择内件名称";
  c.clientWidth = 10035;
  c.clientHeight = 7005;
  c.controls = pickerWindow();
  c.dbFile = db::kMainDb;
  c.fullList = kAllProducts;
  c.searchColumn = "pmzjm";
  c.emptySearchMessage = kSearchPrompt;
  c.record = {{"hh", "Text1"}, {"pm", "Text2"}, {"gg", "Text7"},   {"dw", "Text3"},
              {"dj", "Text4"}, {"bz", "Text6"}, {"pmzjm", "Text8"}};
  c.gridColumns = {"hh", "pm", "gg", "dw", "dj"};
  c.gridCaptions = {"货号", "品名", "规格", "单位", "单价"};
  c.keys = catalogueKeys();
  return c;
}

Pmggxz::Pmggxz() : pickers::Picker(configuration()) {
  // A white window without maximize and minimize buttons.
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  ui::setWhiteBackground(*this);
}

void pickProduct(const QString& key) { pickers::pick<Pmggxz>(key); }

}  // namespace products
