// The program's val() as a loadable extension for the sqlite3 shell, so that the shell runs the
// same SQL on the benchmark files (".load build/bench/ledger_val"): the leading number of a text
// by num::val, numbers passed through, NULL as 0.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "platform/numtext.h"

namespace {

void val(sqlite3_context* context, int, sqlite3_value** argv) {
  sqlite3_value* arg = argv[0];
  const int type = sqlite3_value_type(arg);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_value(context, arg);
  if (type == SQLITE_NULL) return sqlite3_result_double(context, 0.0);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arg));
  sqlite3_result_double(context, num::val(text, sqlite3_value_bytes(arg)));
}

}  // namespace

extern "C" int sqlite3_ledgerval_init(sqlite3* db, char**, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  return sqlite3_create_function_v2(db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, val,
                                    nullptr, nullptr, nullptr);
}
