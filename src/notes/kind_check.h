#pragma once
// The checks of a kind's configuration, written once for the note form's kinds and the reprint
// form's kinds and run when the form is built:
// - the control names a kind uses, each with the role it plays there, as each engine lists them:
//   which of them the built form lacks, and which control is given two roles. A
//   name that owns its role (a box, a line's box, a button) is listed with owns(); a name that
//   only refers to a control owning another role (a focus, a required box, the Tab order) with
//   refers();
// - what every kind states: its window's size, the number column, how each print prints (a
//   variant that prints a copy), a page that names its whole-print offsets, every settings key
//   its pages and boxes use inside its settings set; and what only one engine needs (a note
//   kind's engines, tables, saved state, choices; a reprint kind's choices).
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ui {
class Form;
}

namespace notes {

struct NoteKind;
struct PageLayout;
struct PrintCommand;
struct ReprintKind;
struct SettingsSet;

// The controls of a kind's table that it names but `built` lacks (empty when it is sound).
QStringList missingControls(const NoteKind& kind, const ui::Form& built);
QStringList missingControls(const ReprintKind& kind, const ui::Form& built);
// The controls a kind gives two roles, each as "name: role / role" (empty when it is sound).
QStringList controlsInTwoRoles(const NoteKind& kind);
QStringList controlsInTwoRoles(const ReprintKind& kind);

// What makes a kind unsound beyond its controls. Both kinds: no window size, no number column, a
// print that does not say how it prints or prints no copy, a page without its whole-print
// offsets, a settings key a page or the form uses that the set lacks, a choice left unsaid. A
// note kind besides: a print command without its button, its engine or either choice, one that
// books stock without a stock table or with it in another file than the note rows, no saved
// state or dz, no lines, no current records, a settings set without a file, with a key outside
// its prefix or not saying whether Save fills the note. A reprint kind besides: no title for the
// find's messages, no view rows.
QStringList configurationFaults(const NoteKind& kind);
QStringList configurationFaults(const ReprintKind& kind);
// What makes one print command of a note kind unsound (a further command, as the kind's own).
QStringList commandFaults(const NoteKind& kind, const PrintCommand& command);

// Everything that refuses a kind when its form `built` is built: the controls it names but lacks,
// the controls it gives two roles, and its configuration's faults.
QStringList kindFaults(const NoteKind& kind, const ui::Form& built);
QStringList kindFaults(const ReprintKind& kind, const ui::Form& built);

// The settings suffixes `page` uses that `set` lacks.
QStringList pageKeysMissing(const PageLayout& page, const SettingsSet& set);

}  // namespace notes
