/*
 * Derives the stocktaking gain note from the stock-in note: configuration() takes the finished
 * Rkddy2 configuration and overwrites what differs. Boxes, tables, lines, state and required
 * fields stay inherited, so a change to them in Rkddy2 reaches this note too. The constructor, the
 * print targets and the picker keys all start from this one configuration().
 */
#include "notes/stockin/ckpy.h"

#include "notes/stockin/rkddy2.h"
#include "notes/stockin/stockin_page.h"
#include "data/files.h"

namespace notes {

NoteKind Ckpy::configuration() {
  NoteKind k = Rkddy2::configuration();
  k.formName = QStringLiteral("ckpy");
  k.caption = QStringLiteral("仓库盘盈");
  k.clientWidth = 11880;
  k.clientHeight = 8490;
  k.controls = stockInControls({QStringLiteral("仓库盘盈打印(1/3)"), QStringLiteral("仓库盘盈打印设置")},
                               QStringLiteral("仓库盘盈"), 10440, 11880, 8490);
  // The own company and the customer are shown locked: the customer comes from the list.
  for (ui::Control& c : k.controls) {
    // The flags go onto the new control list, so this loop has to follow the assignment of
    // k.controls; set earlier, they would be lost with the inherited list.
    if (c.name == QLatin1String("Text25") || c.name == QLatin1String("Text3")) c.readOnly = true;
  }
  k.noteName = QStringLiteral("盘盈单");
  k.settings = noteSettingsSet(QString::fromLatin1(data::kNoteSettings), QStringLiteral("gs4"), true);
  k.pickerKeys = {"仓库盘盈1", "仓库盘盈2", "仓库盘盈3", "仓库盘盈4", "仓库盘盈5"};
  k.pickerTakes = PickerTakes{.remark = false, .focusQuantity = true};
  k.firstQuantityKeepsFocus = true;
  k.print.confirmTitle = QStringLiteral("仓库盘盈打印");
  k.print.stock = &stockInKeepingRemarks();
  k.jobName = QStringLiteral("仓库盘盈");
  return k;
}

Ckpy::Ckpy() : NoteForm(configuration()) {}

LEDGER_REGISTER_FORM(Ckpy, "ckpy");
LEDGER_PRINT_TARGETS(ckpy, [] { return printTargets(Ckpy::configuration()); });
LEDGER_PICKER_KEYS(ckpy, "pmggxz", "ckpy", [] { return callerKeys(Ckpy::configuration()); });

}  // namespace notes
