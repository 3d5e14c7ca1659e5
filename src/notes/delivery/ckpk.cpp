/*
 * Turns the configuration of Ckddy into the stocktaking-loss note by replacing names, captions,
 * picker keys and the job name; tables, page and stock handling follow changes made there.
 */
#include "notes/delivery/ckpk.h"

#include "notes/delivery/ckddy.h"

namespace notes {

NoteKind Ckpk::configuration() {
  NoteKind k = Ckddy::configuration();
  k.formName = QStringLiteral("ckpk");
  k.caption = QStringLiteral("仓库盘亏");
  k.noteName = QStringLiteral("盘亏单");
  for (ui::Control& c : k.controls) {
    // Controls are matched by name: one renamed in Ckddy would keep its delivery caption here.
    if (c.name == QLatin1String("SSTab1")) {
      c.items = {QStringLiteral("仓库盘亏(1/3)"), QStringLiteral("仓库盘亏打印设置")};
    } else if (c.name == QLatin1String("Label10")) {
      c.caption = QStringLiteral("仓库盘亏");
    }
  }
  k.pickerKeys = {"仓库盘亏1", "仓库盘亏2", "仓库盘亏3", "仓库盘亏4", "仓库盘亏5"};
  k.jobName = QStringLiteral("仓库盘亏");
  return k;
}

Ckpk::Ckpk() : NoteForm(configuration()) {}

LEDGER_REGISTER_FORM(Ckpk, "ckpk");
LEDGER_PRINT_TARGETS(ckpk, [] { return printTargets(Ckpk::configuration()); });
LEDGER_PICKER_KEYS(ckpk, "ckdmcxz", "ckpk", [] { return callerKeys(Ckpk::configuration()); });

}  // namespace notes
