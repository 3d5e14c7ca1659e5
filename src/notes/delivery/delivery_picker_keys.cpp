// The keys that the delivery note of format one and the stocktaking-loss note write into the
// stock item picker: each of their five lines is a standard note line; line 1 also takes the
// item's stock into Text58. (Format two declares its own with its kind.)
#include "notes/note_picker_keys.h"

namespace notes {
namespace {

std::vector<pickers::CallerKey> stockOutKeys(const QString& form, const QString& stem) {
  QStringList keys;
  for (int k = 1; k <= 5; ++k) keys << stem + QString::number(k);
  return lineKeys(form, keys, standardNoteLines(), {.remark = false},
                  QStringLiteral("Text58"));
}

}  // namespace

LEDGER_PICKER_KEYS(ckddy, "ckdmcxz", "ckddy", [] { return stockOutKeys("ckddy", "出库单"); });
LEDGER_PICKER_KEYS(ckpk, "ckdmcxz", "ckpk", [] { return stockOutKeys("ckpk", "仓库盘亏"); });

}  // namespace notes
