#pragma once
// The program's own files in the application folder: its four database files, its settings
// files, the journals of a backup or restore and its help page (own_files.h knows them all, and
// everything else the program keeps there).
namespace data {

inline constexpr const char* kMainDb = "mqzosjk.mdb";       // the shop's data
inline constexpr const char* kSecondDb = "tjyxsjk.mdb";     // printer adjustment, reprints, lookups
inline constexpr const char* kPreprintDb = "wvfesjk.mdb";   // pre-printed delivery note
inline constexpr const char* kRecipientDb = "bnuwsjk.mdb";  // recipient company picker
// All four, in that order.
inline constexpr const char* kDatabaseFiles[] = {kMainDb, kSecondDb, kPreprintDb, kRecipientDb};

// The settings files, in the application folder.
inline constexpr const char* kNoteSettings = "tjyx8.ini";       // print settings of the live notes
inline constexpr const char* kHalfPageSettings = "tjyx2.ini";   // half-page stock-in note, its reprints
inline constexpr const char* kPreprintSettings = "tjyxtd.ini";  // pre-printed delivery note
inline constexpr const char* kLookupSettings = "peruvix.ini";   // lookup forms; the program never writes it
// All four, in that order.
inline constexpr const char* kSettingsFiles[] = {kNoteSettings, kHalfPageSettings, kPreprintSettings,
                                                 kLookupSettings};

// While a restore replaces mqzosjk.mdb and wvfesjk.mdb, and while a backup writes their copies,
// these files of the application folder name what is being done, so that a start after a kill
// finishes or undoes it.
inline constexpr const char* kRestoreJournal = "sjhf.pending";
inline constexpr const char* kBackupJournal = "sjbf.pending";
// The notes whose print is not settled yet (notes/print_journal.h): a start after a kill books or
// drops them, and tells what became of their jobs.
inline constexpr const char* kPrintJournal = "dysj.pending";

// The help page shipped with the program, copied into the application folder where missing (the
// shop may have edited it).
inline constexpr const char* kHelpPage = "help.html";

}  // namespace data
