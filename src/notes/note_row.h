#pragma once
// Notes kept one row per note (shb of tjyxsjk.mdb): the header in columns of its own and seven
// item rows in numbered columns (hh1 … hh7, pmgg1 … pmgg7, …). Read into the same Note value as
// the note-line tables give, so that the same view and page serve both.
#include <QString>

#include "notes/note.h"

namespace db {
class DataSource;
}

namespace notes {

// The item rows a one-row note always has.
inline constexpr int kNoteRowItems = 7;
// The extras of a one-row note: its customer's address and its second and third remark lines
// (the first is the header's remark).
inline constexpr char kAddressExtra[] = "dz";
inline constexpr char kRemark2Extra[] = "ly2";
inline constexpr char kRemark3Extra[] = "ly3";

// The note in the current record of `notes`, a data source on a one-row note table: number
// (shdhm), customer (khmc), date (rq), capitals (jedx), total (hj), remark (ly1), maker (shrqm)
// and state (shdzt) into the header, the address and the further remark lines into the extras,
// and all seven item rows as the lines, each column's text as stored (NULL as an empty text),
// nothing computed. An empty note when there is no current record. Throws db::DbError.
Note readNoteRow(const db::DataSource& notes);

}  // namespace notes
