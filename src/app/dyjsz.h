#pragma once
// The printer-adjustment form `dyjsz` ("打印机调节"): one pair of offsets of a test print, kept
// in twips in the table dytj of tjyxsjk.mdb (`djpzup` horizontal, `djpzleft` vertical) and
// typed in millimetres (57 twips each). "打印测试" prints a 20-point "T" at 1701, 1701 twips
// moved by the stored offsets.
#include <QString>
#include <memory>

#include "platform/db/datasource.h"
#include "platform/print/printer.h"
#include "platform/ui/form.h"

namespace app {

inline constexpr double kTwipsPerMillimetre = 57;
inline constexpr double kTestPrintBase = 1701;  // twips from the printable area's corner

// Millimetres shown for an offset stored as twips: the stored number ÷ 57 rounded down to a whole
// number (100 gives 1, -85.5 gives -2). A save of a box left as shown keeps the stored twips.
QString twipsToMillimetres(const QString& twips);
// The twips stored for typed millimetres: the plain decimal text of the number × 57.
QString millimetresToTwips(const QString& millimetres);
// The test print of `text` at the stored offsets: x = horizontal + 1701, y = vertical rounded to
// a whole twip (a half to the even neighbour) + 1701, in 20 points; then the job is ended.
// Returns whether the printer took the job.
bool printTest(print::Printer& printer, const QString& horizontalTwips,
               const QString& verticalTwips, const QString& text);

class Dyjsz : public ui::Form {
 public:
  Dyjsz();
  ~Dyjsz() override;

 protected:
  void load() override;

 private:
  void loadOffsets();  // Text1, Text2 from the current row of dytj
  void setFieldsEnabled(bool on);
  void Command1_Click();  // 修改
  void Command3_Click();  // 取消
  void Command4_Click();  // 保存
  void Command2_Click();  // 打印测试
  void Command5_Click();  // 退出

  std::unique_ptr<db::DataSource> adodc1_;
  // The text of each millimetre box that stands for the stored twips (shown at load, or saved):
  // a save of a box that still holds it keeps the twips instead of rewriting them from whole
  // millimetres.
  QString horizontalShown_, verticalShown_;
};

}  // namespace app
