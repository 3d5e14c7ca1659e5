#include "queries/run_query.h"

#include <QTableView>

#include "platform/db/database.h"
#include "platform/numtext.h"
#include "platform/db/datasource.h"
#include "platform/db/record_source.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"
#include "queries/query_result.h"
#include "shared/list_search.h"

namespace queries {

void runQuery(ui::Form& form, db::DataSource& result, const db::RecordSource& query,
              const QueryRun& run) {
  form.setText(run.totalBox, QString());
  try {
    result.open(query);
    if (result.isEmpty()) {
      const shared::NoMatch noMatch{QStringLiteral("没有查询到您所要求的记录，是否重新查询？"),
                                    {false, true, false, QString()},
                                    {false, true, true, run.queryButton}};
      const auto listAll = [&run] {
        run.listAll();
        run.resultChanged();
      };
      if (shared::answerNoMatch(form, QString(), noMatch, listAll, run.showCurrent) && run.afterYes) {
        run.afterYes();
      }
      return;
    }
    run.showCurrent();
    run.resultChanged();
    // The rows found are on screen before the total, which reads every one of them, is summed.
    if (auto* grid = form.ctl<QTableView>(run.grid)) grid->viewport()->repaint();
    // A damaged index shows as a shorter list without any read failing: the rows found are
    // counted again from the table itself before a total is written or the query is said to be
    // complete.
    result.checkIndexes();
    form.setText(run.totalBox,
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
