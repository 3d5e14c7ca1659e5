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

}  // namespace data
