#pragma once
// 查询(&F) of the query forms, one routine for all three: empties the total box, opens the result
// on the query and then
// - when nothing matches, asks "没有查询到您所要求的记录，是否重新查询？" (Yes/No, question icon,
//   Yes preselected, title "客户查询") and lists everything again either way: Yes runs
//   `afterYes`; No shows the first row and puts the focus on the query button; the total box
//   stays empty;
// - otherwise shows the first row found, binds the grid again and draws it (the rows found are on
//   screen before they are checked and summed), checks that the rows found are all the rows that
//   match (db::DataSource::checkIndexes: a damaged index is reported and no total written),
//   writes the total of `totalColumn` over the rows found into the total box, shows the last row
//   found with the first current again and says "查询结束，按确定后退出" (title "提示").
// A database failure (a damaged index among them) is told under the form's title and ends the
// query.
#include <QString>
#include <functional>

namespace db {
class DataSource;
struct RecordSource;
}  // namespace db
namespace ui {
class Form;
}

namespace queries {

struct QueryRun {
  // The form's controls: the query button (查询(&F)), the result grid and the total box.
  QString queryButton, grid, totalBox;
  QString totalColumn;                  // summed as a number ("je")
  std::function<void()> listAll;        // reopens the result on everything (throws db::DbError)
  std::function<void()> showCurrent;    // the current row into the form's boxes
  std::function<void()> resultChanged;  // binds the result grid again
  std::function<void()> afterYes;       // may be empty
};

void runQuery(ui::Form& form, db::DataSource& result, const db::RecordSource& query,
              const QueryRun& run);

}  // namespace queries
