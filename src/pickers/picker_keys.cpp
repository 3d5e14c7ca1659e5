/*
 * Collects the key declarations of the calling forms and turns them into the key table of one
 * picker. Declarations arrive through declareCallerKeys, usually while statics are initialised,
 * and are only stored; keyTable later selects, orders and expands them, running each key function
 * at that point.
 */
#include "pickers/picker_keys.h"

#include <algorithm>

namespace pickers {
namespace {

struct Declaration {
  QString picker, form;
  std::function<std::vector<CallerKey>()> keys;
};

// The list is a static inside a function because declarations come from static initialisers, whose
// order across source files is not fixed; the first call creates it.
std::vector<Declaration>& declarations() {
  static std::vector<Declaration> all;
  return all;
}

KeyAction keyAction(const CallerKey& caller, const Sources& sources) {
  KeyAction action{caller.key, caller.form, {}, caller.focus};
  const Targets& t = caller.targets;
  // The order of these pairs is the order in which the targets are written.
  const std::pair<const QString&, const QStringList&> values[] = {
      {t.itemNumber, sources.itemNumber},
      {t.nameAndSpecification, sources.nameAndSpecification},
      {t.unit, sources.unit},
      {t.unitPrice, sources.unitPrice},
      {t.name, sources.name},
      {t.specification, sources.specification},
      {t.initials, sources.initials},
      {t.stock, sources.stock},
      {t.remark, sources.remark}};
  for (const auto& [box, from] : values) {
    // A target needs both ends: a box in the calling form and at least one source box in the
    // picker.
    if (!box.isEmpty() && !from.isEmpty()) action.targets.push_back({box, from});
  }
  return action;
}

}  // namespace

bool declareCallerKeys(const QString& picker, const QString& form,
                       std::function<std::vector<CallerKey>()> keys) {
  declarations().push_back({picker, form, std::move(keys)});
  return true;
}

std::vector<KeyAction> keyTable(const QString& picker, const QStringList& callers,
                                const Sources& sources) {
  std::vector<const Declaration*> mine;
  for (const Declaration& d : declarations()) {
    if (d.picker == picker) mine.push_back(&d);
  }
  auto rank = [&callers](const Declaration* d) {
    const qsizetype i = callers.indexOf(d->form);
    // A form not named in callers ranks behind all the named ones: with six callers these have
    // ranks 0 to 5 and it gets 6.
    return i < 0 ? callers.size() : i;
  };
  // The sort is stable, so several declarations of one form keep the order in which they were
  // made.
  std::stable_sort(mine.begin(), mine.end(), [&](const Declaration* a, const Declaration* b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a->form < b->form;
  });
  std::vector<KeyAction> table;
  for (const Declaration* d : mine) {
    for (const CallerKey& key : d->keys()) table.push_back(keyAction(key, sources));
  }
  return table;
}

}  // namespace pickers
