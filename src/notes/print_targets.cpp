/*
 * Keeps a program-wide list of the targets that prints may book into, answers whether a given
 * target is on it, and turns stock engines into names and back. declarePrintTargets() stores a
 * maker function without running it; the makers run at the next isDeclaredTarget(), and their
 * results are kept until another maker is added.
 */
#include "notes/print_targets.h"

#include <mutex>

#include "notes/stock_engine.h"

namespace notes {
namespace {

struct Declared {
  std::mutex lock;
  std::vector<std::function<std::vector<PrintTarget>()>> makers;
  std::vector<PrintTarget> targets;  // made at the first look
  bool made = false;
};

// A function-local static is built at the first call, so static initialisers in other source files
// can declare targets whatever order they run in.
Declared& declared() {
  static Declared all;
  return all;
}

}  // namespace

bool PrintTarget::sameRows(const PrintTarget& other) const {
  return file.compare(other.file, Qt::CaseInsensitive) == 0 &&
         table.compare(other.table, Qt::CaseInsensitive) == 0 &&
         numberColumn.compare(other.numberColumn, Qt::CaseInsensitive) == 0;
}

QString engineName(const StockEngine& engine) {
  if (&engine == &stockOut()) return QStringLiteral("stock-out");
  if (&engine == &stockIn()) return QStringLiteral("stock-in");
  if (&engine == &stockInKeepingRemarks()) return QStringLiteral("stock-in keeping remarks");
  if (&engine == &noStock()) return QStringLiteral("none");
  return {};
}

const StockEngine* engineNamed(const QString& name) {
  for (const StockEngine* engine : {&stockOut(), &stockIn(), &stockInKeepingRemarks(), &noStock()}) {
    if (engineName(*engine) == name) return engine;
  }
  return nullptr;
}

bool declarePrintTargets(std::function<std::vector<PrintTarget>()> targets) {
  Declared& d = declared();
  std::lock_guard<std::mutex> hold(d.lock);
  d.makers.push_back(std::move(targets));
  d.made = false;
  return true;
}

bool isDeclaredTarget(const PrintTarget& target) {
  Declared& d = declared();
  std::lock_guard<std::mutex> hold(d.lock);
  if (!d.made) {
    d.targets.clear();
    // The makers run with the lock held, so a maker must not call declarePrintTargets() or
    // isDeclaredTarget() itself.
    for (const auto& make : d.makers) {
      for (const PrintTarget& t : make()) d.targets.push_back(t);
    }
    d.made = true;
  }
  for (const PrintTarget& t : d.targets) {
    if (t == target) return true;
  }
  return false;
}

}  // namespace notes
