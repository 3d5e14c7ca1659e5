#pragma once
// The program's four database files, in the application folder.
namespace data {

inline constexpr const char* kMainDb = "mqzosjk.mdb";       // the shop's data
inline constexpr const char* kSecondDb = "tjyxsjk.mdb";     // printer adjustment, reprints, lookups
inline constexpr const char* kPreprintDb = "wvfesjk.mdb";   // pre-printed delivery note
inline constexpr const char* kRecipientDb = "bnuwsjk.mdb";  // recipient company picker
// All four, in that order.
inline constexpr const char* kDatabaseFiles[] = {kMainDb, kSecondDb, kPreprintDb, kRecipientDb};

// While a restore replaces mqzosjk.mdb and wvfesjk.mdb, and while a backup writes their copies,
// these files of the application folder name what is being done, so that a start after a kill
// finishes or undoes it.
inline constexpr const char* kRestoreJournal = "sjhf.pending";
inline constexpr const char* kBackupJournal = "sjbf.pending";
// The notes whose print is not settled yet (notes/print_journal.h): a start after a kill books or
// drops them, and tells what became of their jobs.
inline constexpr const char* kPrintJournal = "dysj.pending";

}  // namespace data
