#include "queries/run_query.h"

#include <QTableView>

#include "platform/db/database.h"
#include "platform/numtext.h"
#include "platform/db/datasource.h"
#include "platform/db/record_source.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "queries/query_result.h"

namespace queries {

void runQuery(ui::Form& form, db::DataSource& result, const db::RecordSource& query,
              const QueryRun& run) {
  form.setText(QStringLiteral("Text13"), QString());
  try {
    result.open(query);
    if (result.isEmpty()) {
      const bool again = ui::askYesNo(QStringLiteral("没有查询到您所要求的记录，是否重新查询？"),
                                      QStringLiteral("客户查询"));
      run.listAll();
      run.resultChanged();
      if (again) {
        if (run.afterYes) run.afterYes();
      } else {
        run.showCurrent();
        form.focus(QStringLiteral("Command1"));
      }
      return;
    }
    run.showCurrent();
    run.resultChanged();
    // The rows found are on screen before the total, which reads every one of them, is summed.
    if (auto* grid = form.ctl<QTableView>(QStringLiteral("DataGrid1"))) grid->viewport()->repaint();
    // A damaged index shows as a shorter list without any read failing: the rows found are
    // counted again from the table itself before a total is written or the query is said to be
    // complete.
    result.checkIndexes();
    form.setText(QStringLiteral("Text13"),
                 num::str(result.sum("val(" + run.totalColumn + ")")));
    // The total has gone through every row found: the current-row boxes end on the last one,
    // and the first is current again.
    result.moveLast();
    run.showCurrent();
    result.moveFirst();
  } catch (const db::DbError& e) {
    ui::reportDatabaseFailure(form.windowTitle(), e);
    return;
  }
  ui::prompts().message(QStringLiteral("查询结束，按确定后退出"), QStringLiteral("提示"),
                        ui::Icon::Question, ui::Buttons::Ok);
}

}  // namespace queries
