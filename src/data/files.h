#pragma once
// The program's four database files, in the application folder.
namespace data {

inline constexpr const char* kMainDb = "mqzosjk.mdb";       // the shop's data
inline constexpr const char* kSecondDb = "tjyxsjk.mdb";     // printer adjustment, reprints, lookups
inline constexpr const char* kPreprintDb = "wvfesjk.mdb";   // pre-printed delivery note
inline constexpr const char* kRecipientDb = "bnuwsjk.mdb";  // recipient company picker

}  // namespace data
