/*
 * Describes the stock-out query as data and leaves running it to NoteQueryForm. kind() gathers the
 * table, the controls, the filters, the grid and the picker into one NoteQueryKind, and the
 * constructor passes it to the base class. The parts refer to each other by control name, so a box
 * renamed in controls() must be renamed in the filters too. The registration at the end connects
 * the picker's key with this form.
 */
#include "queries/ckcx.h"

#include "pickers/ckdmcxz.h"
#include "queries/query_picker_keys.h"

namespace queries {
namespace {

using ui::ControlRow;
using ui::Kind;

// Used both when the form opens the picker and when the key is registered below; sharing one
// constant keeps the two equal.
const QString kPickerKey = QStringLiteral("出库单选择名称");

std::vector<ui::Control> controls() {
  ui::Control heading = ControlRow(Kind::Label, "Label5", "出库查询", 240, 360, 1335, 375)
                            .colored("#0000ff");
  heading.font.size = 15.75;
  heading.font.bold = true;
  // The five filter boxes Text7, Text2, Text14, Text16 and Text17 are found by these names in
  // kind(), and Command1 is named again in the picker registration.
  return {heading,
          ControlRow(Kind::Label, "Label3", "请输入公司名称", 1800, 360, 1575, 255),
          ControlRow(Kind::TextBox, "Text1", "", 3480, 240, 2055, 375),
          ControlRow(Kind::Button, "Command2", "简码查询(&J)", 5640, 240, 1335, 495),
          ControlRow(Kind::Button, "Command5", "刷新(&R)", 6960, 240, 975, 495),
          ControlRow(Kind::Grid, "DataGrid2", "", 120, 840, 3375, 1695),
          ControlRow(Kind::Label, "Label1", "公司名称", 3600, 1080, 855, 255),
          ControlRow(Kind::TextBox, "Text7", "", 4560, 960, 2775, 375),
          ControlRow(Kind::Label, "Label2", "产品名称", 7440, 1080, 855, 255),
          ControlRow(Kind::TextBox, "Text2", "", 8400, 960, 1440, 375),
          ControlRow(Kind::Button, "Command3", "选择名称", 9840, 960, 1095, 495),
          ControlRow(Kind::Label, "Label6", "规格", 3600, 1680, 615, 255),
          ControlRow(Kind::TextBox, "Text14", "", 4440, 1560, 1575, 495),
          ControlRow(Kind::Label, "Label7", "备注", 6120, 1680, 495, 255),
          ControlRow(Kind::TextBox, "Text16", "", 6840, 1560, 1455, 495),
          ControlRow(Kind::Label, "Label8", "付款方式", 8400, 1680, 855, 375),
          ControlRow(Kind::TextBox, "Text17", "", 9360, 1560, 1575, 375),
          ControlRow(Kind::Label, "Label14", "开始日期", 3720, 2280, 855, 255),
          ControlRow(Kind::Date, "DTPicker1", "", 4680, 2160, 1455, 375),
          ControlRow(Kind::Label, "Label15", "结束日期", 6240, 2280, 855, 255),
          ControlRow(Kind::Date, "DTPicker2", "", 7200, 2160, 1455, 375),
          ControlRow(Kind::Button, "Command1", "查询(&F)", 6120, 2640, 1095, 495),
          ControlRow(Kind::Button, "Command8", "刷新(&S)", 7320, 2640, 1095, 495),
          ControlRow(Kind::Button, "Command16", "打印(&P)", 8520, 2640, 1095, 495),
          ControlRow(Kind::Button, "Command4", "退出(&X)", 9720, 2640, 1095, 495),
          ControlRow(Kind::Grid, "DataGrid1", "", 240, 3240, 11295, 4095),
          ControlRow(Kind::Label, "Label4", "总金额", 8160, 7560, 735, 255),
          ControlRow(Kind::TextBox, "Text13", "", 8880, 7440, 1335, 495),
          ControlRow(Kind::TextBox, "Text15", "", 240, 8040, 2175, 375),
          ControlRow(Kind::Button, "Command6", "选择保存位置", 2520, 7920, 1575, 495),
          ControlRow(Kind::Button, "Command7", "确认导出", 4200, 7920, 1335, 495)};
}

}  // namespace

// Static because the constructor needs the result for its base class, before a Ckcx object exists.
NoteQueryKind Ckcx::kind() {
  NoteQueryKind k;
  k.formName = QStringLiteral("ckcx");
  k.caption = QStringLiteral("出库查询");
  k.table = QStringLiteral("ckb");
  k.controls = controls();
  // Pairs a box with the column of ckb it filters: Text17, for example, goes with fkfs, the
  // payment method.
  k.filters = {
      {"Text7", "khmc"}, {"Text2", "pm"}, {"Text14", "gg"}, {"Text16", "bz"}, {"Text17", "fkfs"}};
  // Caption first, then column. The fourteen entries line up by position with the fourteen widths
  // below, so a column is added or removed in both.
  k.grid = {{"单号", "shdhm"}, {"客户名称", "khmc"}, {"日期", "rq"},     {"货号", "hh"},
            {"品名", "pm"},    {"规格", "gg"},       {"单位", "dw"},     {"数量", "sl"},
            {"单价", "dj"},    {"金额", "je"},       {"备注", "bz"},     {"送货人", "shr"},
            {"付款方式", "fkfs"}, {"", ""}};
  k.gridWidths = {800, 1200, 1100, 700, 900, 800, 500, 600, 600, 700, 800, 700, 900, 300};
  // The function is stored here, not called; it goes together with the key set on the next line.
  k.openPicker = pickers::pickStockItem;
  k.pickerKey = kPickerKey;
  return k;
}

Ckcx::Ckcx() : NoteQueryForm(kind()) {}

LEDGER_REGISTER_FORM(Ckcx, "ckcx");

}  // namespace queries

// This stands outside the namespace, hence the qualified names; kPickerKey is still reachable
// because its unnamed namespace belongs to the same file. It is also defined earlier in the file,
// so it is initialised before this registration.
LEDGER_PICKER_KEYS(ckcx, "ckdmcxz", "ckcx", [] {
  return queries::productFilterKey(queries::kPickerKey, "ckcx", "Command1");
});
