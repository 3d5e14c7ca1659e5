#pragma once
// The key tables of the pickers, declared by their callers. A calling form declares, for every
// key it writes into a picker, which of its boxes receive which value of the chosen record (and
// where the focus goes); the picker turns the declarations into its key table with its own
// record boxes for each value. Both pickers build their tables this one way.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "pickers/picker.h"

namespace pickers {

// The boxes of a calling form that receive the values of the chosen record, "" where the form
// takes no such value.
struct Targets {
  QString itemNumber;
  QString nameAndSpecification;  // the name followed by the specification
  QString unit;
  QString unitPrice;
  QString name;
  QString specification;
  QString initials;
  QString stock;
  QString remark;
};

// One key a calling form writes into a picker.
struct CallerKey {
  QString key;
  QString form;  // the calling form's name
  Targets targets;
  QString focus;  // the control that gets the focus afterwards; "" leaves it
};

// A picker's record boxes for each value (the boxes whose texts, joined, make the value); an
// empty list where the picker offers no such value.
struct Sources {
  QStringList itemNumber, nameAndSpecification, unit, unitPrice, name, specification, initials,
      stock, remark;
};

// Declares the keys that `form` writes into the picker `picker` (its form name). The keys are
// built when the picker first asks for them. Returns true, so that a declaration can initialise
// a static (see LEDGER_PICKER_KEYS).
bool declareCallerKeys(const QString& picker, const QString& form,
                       std::function<std::vector<CallerKey>()> keys);

// The key table of `picker`: the keys of the callers named in `callers`, in that order (each
// caller's keys in its own order), then those of any other caller by form name. Every target is
// written from `sources` in the order item number, name and specification, unit, unit price,
// name, specification, initials, stock, remark; a value the picker does not offer is skipped.
std::vector<KeyAction> keyTable(const QString& picker, const QStringList& callers,
                                const Sources& sources);

}  // namespace pickers

// Declares a caller's keys from a function returning std::vector<pickers::CallerKey>.
#define LEDGER_PICKER_KEYS(id, picker, form, keys) \
  static const bool ledger_picker_keys_##id = ::pickers::declareCallerKeys(picker, form, keys)
