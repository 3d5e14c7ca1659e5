/*
 * Gathers the controls a kind names and looks through its configuration for what is left out or
 * contradictory. controlsOf turns a note kind or a reprint kind into one KindControls list, from
 * which come the names the built form lacks and the names owned in two roles. configurationFaults
 * needs no form: it collects the faults of window, settings, tables and prints. kindFaults joins
 * both through refusals. The functions return texts and change neither the kind nor the form; an
 * empty list means that nothing was found.
 */
#include "notes/kind_check.h"

#include <initializer_list>
#include <map>
#include <utility>

#include "notes/note_form.h"
#include "notes/note_lines.h"
#include "notes/page_layout.h"
#include "notes/print_settings.h"
#include "notes/reprint/reprint_form.h"
#include "notes/stock_engine.h"
#include "platform/ui/form.h"

namespace notes {

namespace {

// The control names a kind uses, each with its role: owned, or only referred to.
class KindControls {
 public:
  void owns(const QString& name, const QString& role);
  void owns(const std::optional<QString>& name, const QString& role);  // none: nothing listed
  void refers(const QString& name, const QString& role);
  void refers(const QStringList& names, const QString& role);
  // The boxes of `lines`, owned as "line k …" (k from 1): the picker where the line has one, the
  // seven boxes and the hidden boxes; the deciding box referred to.
  void ownLines(const std::vector<LineBoxes>& lines);

  // The names `built` has no control of, each once, in the order they were listed.
  QStringList missing(const ui::Form& built) const;
  // A control owned in a second role: its name, the role it had first, the other.
  struct TwoRoles {
    QString name, first, second;
  };
  std::vector<TwoRoles> inTwoRoles() const;

 private:
  // One entry for each listing, repeats included. The order matters: missing() reports in it, and
  // inTwoRoles() takes the earliest owned role as the first one.
  struct Use {
    QString name, role;
    bool owns;
  };
  std::vector<Use> uses_;
};

// Each control owned in two roles, as "name: role / role".
QStringList twoRoles(const KindControls& c) {
  // Works on the list alone, so a clash shows up even when the built form has no such control.
  QStringList twice;
  for (const KindControls::TwoRoles& t : c.inTwoRoles()) {
    twice << QStringLiteral("%1: %2 / %3").arg(t.name, t.first, t.second);
  }
  return twice;
}

// The boxes of the note page that show a text setting, each owning it.
void ownNoteTexts(KindControls& c, const SettingsSet& set) {
  for (const auto& [box, suffix] : set.noteTexts) {
    c.owns(box, QStringLiteral("note text ") + set.key(suffix));
  }
}

// What every kind states: the window's size and the column its notes' numbers are read from.
QStringList windowFaults(int width, int height, const QString& numberColumn) {
  QStringList faults;
  if (width <= 0 || height <= 0) faults << QStringLiteral("no window size");
  if (numberColumn.isEmpty()) faults << QStringLiteral("no number column");
  return faults;
}

// Each of `used` (settings suffixes) that `set` lacks.
QStringList keyFaults(const SettingsSet& set, const QStringList& used) {
  QStringList faults;
  for (const QString& suffix : set.missing(used)) {
    faults << QStringLiteral("uses setting %1, not in its set").arg(set.key(suffix));
  }
  return faults;
}

// How a print prints: its variant given and printing a copy, its page naming the whole-print
// offsets and using only keys of `set`.
QStringList printFaults(const std::optional<PrintVariant>& variant, const PageLayout& page,
                        const SettingsSet& set) {
  QStringList faults;
  // The copies are looked at only once a variant is given, so an absent variant yields one fault
  // and is never dereferenced.
  if (!variant) {
    faults << QStringLiteral("does not say how it prints");
  } else if (variant->copyShifts.empty()) {
    faults << QStringLiteral("prints no copy");
  }
  if (page.offsetXKey.isEmpty() || page.offsetYKey.isEmpty()) {
    faults << QStringLiteral("its page names no whole-print offsets");
  }
  QStringList keys = pageKeys(page);
  // In Qt a null QString equals an empty one, so this drops both kinds of unnamed key. Left in,
  // they would be reported a second time, as settings the set lacks.
  keys.removeAll(QString());  // an offset not named is said above
  for (const QString& fault : keyFaults(set, keys)) {
    faults << QStringLiteral("its page ") + fault;
  }
  return faults;
}

// The settings suffixes a set's own rows use: the default remark's and the note texts'.
QStringList setKeysUsed(const SettingsSet& set) {
  // These suffixes stand in the set's own rows rather than in a page, so pageKeys does not bring
  // them; the callers check them against the set separately.
  QStringList used;
  if (set.remarkKey) used << *set.remarkKey;
  for (const auto& [box, suffix] : set.noteTexts) used << suffix;
  return used;
}

// A choice the kind leaves unsaid, for each (given, what it decides) not given.
QStringList unsaid(std::initializer_list<std::pair<bool, const char*>> choices) {
  QStringList faults;
  // `given` tells whether a choice was made, not what it is: a choice set to false counts as said.
  // The texts are UTF-8 literals that complete "does not say …".
  for (const auto& [given, what] : choices) {
    if (!given) faults << QStringLiteral("does not say %1").arg(QString::fromUtf8(what));
  }
  return faults;
}

// The controls named but lacking, those in two roles, then `faults`.
QStringList refusals(const KindControls& c, const ui::Form& built, const QStringList& faults) {
  // The order of the result is fixed: lacking controls in one entry, double roles in one entry,
  // then the configuration's faults one by one.
  QStringList all;
  if (const QStringList missing = c.missing(built); !missing.isEmpty()) {
    all << QStringLiteral("names controls it does not have: %1")
               .arg(missing.join(QStringLiteral(", ")));
  }
  if (const QStringList twice = twoRoles(c); !twice.isEmpty()) {
    all << QStringLiteral("gives controls two roles: %1").arg(twice.join(QStringLiteral("; ")));
  }
  return all << faults;
}

void KindControls::owns(const QString& name, const QString& role) { uses_.push_back({name, role, true}); }

void KindControls::owns(const std::optional<QString>& name, const QString& role) {
  // An optional control that the kind does without leaves no entry, so it can be neither missing
  // nor in two roles.
  if (name) owns(*name, role);
}

void KindControls::refers(const QString& name, const QString& role) {
  uses_.push_back({name, role, false});
}

void KindControls::refers(const QStringList& names, const QString& role) {
  for (const QString& name : names) refers(name, role);
}

void KindControls::ownLines(const std::vector<LineBoxes>& lines) {
  // The names follow the order of LineBoxes::visible() and are picked by index, so visible() must
  // not return more than these seven. A box added there needs its name added here at the same
  // place.
  const char* columns[] = {"item number", "name", "unit", "quantity", "unit price", "amount", "remark"};
  for (size_t k = 0; k < lines.size(); ++k) {
    const LineBoxes& line = lines[k];
    const QString role = QStringLiteral("line %1 ").arg(k + 1);
    // A line without a picker leaves the name empty; listing it would have the form searched for a
    // control without a name.
    if (!line.picker.isEmpty()) owns(line.picker, role + QStringLiteral("picker"));
    const QStringList visible = line.visible();
    for (int c = 0; c < visible.size(); ++c) owns(visible[c], role + QString::fromLatin1(columns[c]));
    // The hidden boxes of a line share one role text, so they are told apart by line but not from
    // one another.
    for (const QString& hidden : line.hidden()) owns(hidden, role + QStringLiteral("hidden"));
    // Only referred to, because the deciding box may be one of the boxes listed just above, and
    // owning it again would report a double role.
    refers(line.decidingBox(), role + QStringLiteral("deciding box"));
  }
}

// Looks at owned and referred names alike: a focus or a required box must exist just as a button
// must. A name listed five times is reported once, at its first place.
QStringList KindControls::missing(const ui::Form& built) const {
  QStringList missing;
  for (const Use& use : uses_) {
    if (!built.control(use.name) && !missing.contains(use.name)) missing << use.name;
  }
  return missing;
}

// Keeps the first owned role of each name and compares later ones with it. Owned as "date" and
// again as "date", a box gives nothing; owned as "date", "remark" and "total", it gives two
// entries, date / remark and date / total.
std::vector<KindControls::TwoRoles> KindControls::inTwoRoles() const {
  std::map<QString, QString> roles;
  std::vector<TwoRoles> twice;
  for (const Use& use : uses_) {
    if (!use.owns) continue;
    // emplace leaves an existing entry alone, so `it` then points at the role the name had first.
    auto [it, added] = roles.emplace(use.name, use.role);
    if (!added && it->second != use.role) twice.push_back({use.name, it->second, use.role});
  }
  return twice;
}

// The note-wide boxes, each owning its role (a number shown in the system number's box only
// refers to it).
void ownHeaderBoxes(KindControls& c, const HeaderBoxes& b) {
  c.owns(b.customer, QStringLiteral("customer"));
  c.owns(b.company, QStringLiteral("company"));
  c.owns(b.maker, QStringLiteral("maker"));
  c.owns(b.date, QStringLiteral("date"));
  c.owns(b.remark, QStringLiteral("remark"));
  // The number shown may be the system number's own box.
  if (b.number == b.systemNumber) {
    // Owned here too, the box would clash with the role "system number" it gets below, and a sound
    // kind would be refused.
    c.refers(b.number, QStringLiteral("number"));
  } else {
    c.owns(b.number, QStringLiteral("number"));
  }
  c.owns(b.systemNumber, QStringLiteral("system number"));
  c.owns(b.capitals, QStringLiteral("capitals"));
  c.owns(b.total, QStringLiteral("total"));
}

// Every control name a kind uses, with the role it plays.
KindControls controlsOf(const NoteKind& kind) {
  KindControls c;
  const NoteBoxes& b = kind.boxes;
  ownHeaderBoxes(c, b);
  c.owns(b.lastNumber, QStringLiteral("last number"));
  c.owns(b.stock, QStringLiteral("stock"));
  c.owns(b.search, QStringLiteral("search"));
  c.owns(b.customerGrid, QStringLiteral("customer grid"));
  c.owns(b.findByInitials, QStringLiteral("find by initials"));
  c.owns(b.findByName, QStringLiteral("find by name"));
  c.owns(b.refresh, QStringLiteral("refresh"));
  c.owns(b.print, QStringLiteral("print"));
  c.owns(b.exit, QStringLiteral("exit"));
  c.owns(b.editSettings, QStringLiteral("edit settings"));
  c.owns(b.saveSettings, QStringLiteral("save settings"));
  c.owns(b.makerOn, QStringLiteral("maker on"));
  c.owns(b.makerOff, QStringLiteral("maker off"));
  c.owns(b.clearPrices, QStringLiteral("clear prices"));
  c.ownLines(kind.lines);
  // The setting's key is part of the role, so two settings that name the same box are reported
  // with both keys.
  for (const Setting& setting : kind.settings.settings) {
    c.owns(setting.box, QStringLiteral("setting ") + setting.key);
  }
  ownNoteTexts(c, kind.settings);
  // A reference asks only that the control exists and never counts as a second role. The boxes
  // that are editable, required, focused, copied into or printed can therefore keep the role they
  // were given above.
  for (const QString& field : kind.settings.editableBoxes()) c.refers(field, QStringLiteral("editable"));
  for (const RequiredBox& r : kind.required) {
    c.refers(r.box, QStringLiteral("required"));
    c.refers(r.focus, QStringLiteral("focus"));
  }
  for (const PickerCheck& check : kind.pickerChecks) {
    c.refers(check.required.box, QStringLiteral("required"));
    c.refers(check.required.focus, QStringLiteral("focus"));
  }
  for (const RecordCopy& copy : kind.currentRecords) c.refers(copy.box, QStringLiteral("record copy"));
  if (kind.paymentBox) c.refers(*kind.paymentBox, QStringLiteral("payment"));
  c.refers(kind.printedBoxes, QStringLiteral("printed"));
  // A print command on the form's own print button is already owned as "print". An empty button
  // name is left to commandFaults, which reports it as "names no button".
  if (!kind.print.button.isEmpty() && kind.print.button != b.print) {
    c.owns(kind.print.button, QStringLiteral("print command"));
  }
  return c;
}

// The reprint form's list differs in its find controls and its focus and key orders; header boxes,
// lines and note texts go through the same helpers as a note kind's.
KindControls controlsOf(const ReprintKind& kind) {
  KindControls c;
  ownHeaderBoxes(c, kind.boxes);
  c.owns(kind.handles.numberBox, QStringLiteral("number to find"));
  c.owns(kind.handles.find, QStringLiteral("find"));
  c.owns(kind.handles.print, QStringLiteral("print"));
  c.owns(kind.handles.exit, QStringLiteral("exit"));
  c.owns(kind.handles.grid, QStringLiteral("grid"));
  c.owns(kind.refresh, QStringLiteral("refresh"));
  ownNoteTexts(c, kind.settings);
  c.ownLines(kind.lines);
  // An empty first focus means that none is named, so it is not looked up.
  if (!kind.firstFocus.isEmpty()) c.refers(kind.firstFocus, QStringLiteral("first focus"));
  if (kind.declinedPrintFocus) c.refers(*kind.declinedPrintFocus, QStringLiteral("declined print focus"));
  c.refers(kind.tabOrder, QStringLiteral("Tab order"));
  if (kind.enterChains) {
    for (const QStringList& chain : *kind.enterChains) c.refers(chain, QStringLiteral("Enter chain"));
  }
  return c;
}

}  // namespace

QStringList missingControls(const NoteKind& kind, const ui::Form& built) {
  return controlsOf(kind).missing(built);
}

QStringList missingControls(const ReprintKind& kind, const ui::Form& built) {
  return controlsOf(kind).missing(built);
}

QStringList controlsInTwoRoles(const NoteKind& kind) { return twoRoles(controlsOf(kind)); }

QStringList controlsInTwoRoles(const ReprintKind& kind) { return twoRoles(controlsOf(kind)); }

QStringList pageKeysMissing(const PageLayout& page, const SettingsSet& set) {
  return set.missing(pageKeys(page));
}

// Checks one command against the tables and settings of its kind. configurationFaults runs it for
// the kind's own print only; a further command has to be passed in by its caller.
QStringList commandFaults(const NoteKind& kind, const PrintCommand& command) {
  const QString& name = command.button;
  QStringList faults;
  if (name.isEmpty()) faults << QStringLiteral("names no button");
  // This and the payment choice below ask only whether a choice was made: a command that states it
  // does not save the payment passes.
  if (!command.checksRequired) {
    faults << QStringLiteral("does not say whether it checks the required boxes");
  }
  if (!command.savesPayment) faults << QStringLiteral("does not say whether it saves the payment");
  if (!command.stock) {
    faults << QStringLiteral("names no stock engine");
  } else if (command.stock->books()) {
    // The engine is known to be present here. Only one that books needs a stock table, and that
    // table must lie in the file of the note rows; file names differing only in case count as the
    // same file.
    if (!kind.tables.stock) {
      faults << QStringLiteral("books stock without a stock table");
    } else if (kind.tables.stock->file.compare(kind.tables.noteRows.file, Qt::CaseInsensitive) != 0) {
      faults << QStringLiteral("books stock in another file than the note rows");
    }
  }
  faults << printFaults(command.variant, command.page, kind.settings);
  // Puts the button's name before each fault: for Command14 without a variant the text is "print
  // command Command14: does not say how it prints". Passing both values to one arg() call keeps a
  // % in a name from being taken as a place to fill.
  for (QString& fault : faults) fault = QStringLiteral("print command %1: %2").arg(name, fault);
  return faults;
}

QStringList configurationFaults(const NoteKind& kind) {
  QStringList faults = commandFaults(kind, kind.print);
  faults << windowFaults(kind.clientWidth, kind.clientHeight, kind.numberColumn);
  if (kind.state.isEmpty() || kind.dz.isEmpty()) faults << QStringLiteral("no saved state or dz");
  if (kind.lines.empty()) faults << QStringLiteral("no note lines");
  if (kind.currentRecords.empty()) faults << QStringLiteral("copies no current records");
  // Each of these is an optional without a silent default here: a kind has to state it, even where
  // the answer is no.
  faults << unsaid(
      {{kind.stockAtLastRow.has_value(), "where the inventory stands"},
       {kind.pickerTakes.has_value(), "what a pick hands over"},
       {kind.firstQuantityKeepsFocus.has_value(), "where Enter in line 1's quantity goes"},
       {kind.settings.saveFillsNote.has_value(), "whether Save fills the note"}});
  const SettingsSet& set = kind.settings;
  if (set.file.isEmpty()) faults << QStringLiteral("no settings file");
  for (const Setting& setting : set.settings) {
    // Compares the full key, prefix included, and not the suffix by which pages and boxes name a
    // setting.
    if (!setting.key.startsWith(set.prefix)) {
      faults << QStringLiteral("setting %1 lies outside its set's prefix %2").arg(setting.key, set.prefix);
    }
  }
  QStringList used = setKeysUsed(set);
  // The maker choice is a settings suffix too, so it is checked together with the remark's and the
  // note texts' keys.
  if (kind.makerChoice) used << *kind.makerChoice;
  faults << keyFaults(set, used);
  for (const RecordCopy& copy : kind.currentRecords) {
    // Only copies whose source is the stock need that table; the fault names the box that would be
    // filled.
    if (copy.source == NoteSource::Stock && !kind.tables.stock) {
      faults << QStringLiteral("%1 copies from a stock table the kind does not have").arg(copy.box);
    }
  }
  return faults;
}

// Shares the window, print and settings checks with the note kinds but has no print command, so
// its variant and page are checked directly and their faults carry no button name.
QStringList configurationFaults(const ReprintKind& kind) {
  QStringList faults = windowFaults(kind.clientWidth, kind.clientHeight, kind.numberColumn);
  if (kind.findTitle.isEmpty()) faults << QStringLiteral("no title for the find's messages");
  if (kind.lines.empty()) faults << QStringLiteral("no view rows");
  faults << printFaults(kind.variant, kind.page, kind.settings);
  faults << unsaid(
      {{kind.whiteBackground.has_value(), "its background"},
       {kind.minMaxButtons.has_value(), "whether it has minimise and maximise buttons"},
       {kind.refuseNonNumbers.has_value(), "whether it refuses a number box that is not a number"},
       {kind.findFocusesNumber.has_value(), "where a find puts the focus"},
       {kind.makerWithHeader.has_value(), "whether the maker comes with the header"},
       {kind.savedAmounts.has_value(), "which amounts a note shows"}});
  faults << keyFaults(kind.settings, setKeysUsed(kind.settings));
  return faults;
}

// Needs the form already built, since the names are looked up in it. The result may hold several
// faults at once, so one run shows all that these checks find.
QStringList kindFaults(const NoteKind& kind, const ui::Form& built) {
  return refusals(controlsOf(kind), built, configurationFaults(kind));
}

QStringList kindFaults(const ReprintKind& kind, const ui::Form& built) {
  return refusals(controlsOf(kind), built, configurationFaults(kind));
}

}  // namespace notes
