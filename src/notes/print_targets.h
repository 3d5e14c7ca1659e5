#pragma once
// Where the print of a note kind books its note: the note's name, the database file and table its
// rows go into (the stock table lying in the same file), the column its number is saved in and
// the stock engine, by engineName(). Each note form declares the targets of its print commands
// (LEDGER_PRINT_TARGETS), so that whatever reads a record of a print back (print_settling.h)
// acts only on a target one of the program's own note kinds has: a record naming anything else
// was not written by this program.
#include <QString>
#include <functional>
#include <vector>

namespace notes {

class StockEngine;

struct PrintTarget {
  QString noteName;      // "送货单"
  QString file, table;   // "mqzosjk.mdb", "ckb"
  QString numberColumn;  // "shdxtbh"
  QString engine;        // engineName() of the stock engine
  bool operator==(const PrintTarget&) const = default;
  // Whether a record for `other` goes into the same rows (file, table and number column).
  bool sameRows(const PrintTarget& other) const;
};

// The name a record keeps for one of the stock engines, and the engine of a name (nullptr when
// none has it).
QString engineName(const StockEngine& engine);
const StockEngine* engineNamed(const QString& name);

// Declares the targets of one note form (called once per form, at load time of the program).
bool declarePrintTargets(std::function<std::vector<PrintTarget>()> targets);
// Whether `target` is one a note form declared.
bool isDeclaredTarget(const PrintTarget& target);

#define LEDGER_PRINT_TARGETS(id, targets) \
  static const bool ledger_print_targets_##id = ::notes::declarePrintTargets(targets)

}  // namespace notes
