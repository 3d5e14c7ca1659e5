#pragma once
// The keys a note kind writes into its picker, one per note line, built from the kind's line
// boxes (see pickers/picker_keys.h).
#include <QString>
#include <QStringList>
#include <vector>

#include "notes/note_lines.h"
#include "pickers/picker_keys.h"

namespace notes {

// What a pick hands over into a note line besides the item number, name and specification,
// unit, unit price and the hidden name, specification and (where the line keeps them) initials.
// A kind names both.
struct PickerTakes {
  bool remark;         // the record's remark into the line's remark box
  bool focusQuantity;  // the focus into the line's quantity box afterwards
};

// Key k (from 1) fills line k of `lines` on the form `form`; `stockBox` (where not empty)
// receives the record's stock on line 1.
std::vector<pickers::CallerKey> lineKeys(const QString& form, const QStringList& keys,
                                         const std::vector<LineBoxes>& lines,
                                         const PickerTakes& takes, const QString& stockBox = {});

}  // namespace notes
