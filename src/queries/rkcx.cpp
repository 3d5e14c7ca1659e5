/*
 * Builds the description of one query screen and hands it to the shared note-query form, which
 * does the rest. The static kind() joins the control list with the table, the filters, the grid
 * columns and the picker, and the constructor passes the result to NoteQueryForm. Two
 * registrations at the end tie the form and its picker key to the name "rkcx". Controls are
 * referred to by name as plain strings, so a renamed control must be renamed in the filters too.
 */
#include "queries/rkcx.h"

#include "pickers/pmggxz.h"
#include "queries/query_picker_keys.h"

namespace queries {
namespace {

using ui::ControlRow;
using ui::Kind;

// One constant serves both kind() and the key registration at the end, so the two cannot drift
// apart.
const QString kPickerKey = QStringLiteral("货单查询与统计选择名称");

std::vector<ui::Control> controls() {
  ui::Control heading = ControlRow(Kind::Label, "Label5", "入库查询", 240, 360, 2055, 495);
  heading.font.size = 15.75;
  heading.font.bold = true;
  // Built apart from the list because readOnly is set after ControlRow returns.
  ui::Control total = ControlRow(Kind::TextBox, "Text13", "", 9600, 7440, 1335, 495);
  total.readOnly = true;
  return {heading,
          ControlRow(Kind::Label, "Label3", "请输入公司名称", 360, 960, 1575, 255),
          ControlRow(Kind::TextBox, "Text1", "", 2040, 960, 2055, 375),
          ControlRow(Kind::Button, "Command2", "简码查询(&J)", 4200, 840, 1335, 495),
          ControlRow(Kind::Button, "Command5", "刷新(&R)", 5520, 840, 975, 495),
          ControlRow(Kind::Grid, "DataGrid2", "", 120, 1440, 3375, 1335),
          ControlRow(Kind::Label, "Label1", "公司名称", 3600, 1560, 855, 255),
          ControlRow(Kind::TextBox, "Text7", "", 4560, 1440, 2775, 375),
          ControlRow(Kind::Label, "Label2", "产品名称", 7440, 1560, 855, 255),
          ControlRow(Kind::TextBox, "Text2", "", 8400, 1560, 1440, 375),
          ControlRow(Kind::Button, "Command3", "选择名称", 9840, 1560, 1095, 495),
          ControlRow(Kind::Label, "Label14", "开始日期", 3600, 2040, 855, 255),
          ControlRow(Kind::Date, "DTPicker1", "", 4560, 1920, 1455, 375),
          ControlRow(Kind::Label, "Label15", "结束日期", 6120, 2040, 855, 255),
          ControlRow(Kind::Date, "DTPicker2", "", 7080, 2040, 1455, 375),
          ControlRow(Kind::Button, "Command1", "查询(&F)", 6960, 2520, 1095, 495),
          ControlRow(Kind::Button, "Command8", "刷新(&S)", 8160, 2520, 1095, 495),
          ControlRow(Kind::Button, "Command16", "打印(&P)", 9360, 2520, 1095, 495),
          ControlRow(Kind::Button, "Command4", "退出(&X)", 10560, 2520, 1095, 495),
          ControlRow(Kind::Grid, "DataGrid1", "", 120, 3120, 11535, 4095),
          ControlRow(Kind::Label, "Label4", "总金额", 8880, 7560, 735, 255),
          total,
          ControlRow(Kind::TextBox, "Text15", "", 600, 7920, 2175, 375),
          ControlRow(Kind::Button, "Command6", "选择保存位置", 2880, 7800, 1575, 495),
          ControlRow(Kind::Button, "Command7", "确认导出", 4560, 7800, 1335, 495)};
}

}  // namespace

NoteQueryKind Rkcx::kind() {
  NoteQueryKind k;
  k.formName = QStringLiteral("rkcx");
  k.caption = QStringLiteral("入库单查询与统计");
  k.table = QStringLiteral("rkb");
  k.controls = controls();
  // Each pair joins a control from controls() to a field of rkb. The company filter reads Text7,
  // not Text1, the box beside the 简码查询 button.
  k.filters = {{"Text7", "khmc"}, {"Text2", "pm"}};
  k.grid = {{"单号", "shdhm"}, {"客户名称", "khmc"}, {"日期", "rq"}, {"货号", "hh"},
            {"品名", "pm"},    {"规格", "gg"},       {"单位", "dw"}, {"数量", "sl"},
            {"单价", "dj"},    {"金额", "je"},       {"送货人", "shr"}, {"入库单状态", "shdzt"}};
  // One width for each grid column, in the same order: twelve of each, so 1500 belongs to 客户名称.
  // Adding or moving a column means changing both lists.
  k.gridWidths = {900, 1500, 1100, 800, 1100, 900, 600, 700, 700, 800, 800, 1100};
  k.openPicker = pickers::pickProduct;
  k.pickerKey = kPickerKey;
  return k;
}

// kind() is static, so it can run here before the base class is constructed.
Rkcx::Rkcx() : NoteQueryForm(kind()) {}

LEDGER_REGISTER_FORM(Rkcx, "rkcx");

}  // namespace queries

LEDGER_PICKER_KEYS(rkcx, "pmggxz", "rkcx",
                   [] { return queries::productFilterKey(queries::kPickerKey, "rkcx", ""); });
