#pragma once
// A record source given as text, "select * from <table>[ where <condition>][ order by <order>]",
// taken apart into a RecordSource (the condition kept whole, its values bound to its '?'). Only
// for forms that still pass text; new code builds a RecordSource. A text of another shape is the
// program's mistake (platform::ProgramError).
#include <QString>
#include <QVariant>

#include "platform/db/record_source.h"

namespace db {

RecordSource recordSourceFromText(const QString& sql, const QVariantList& params = {});

}  // namespace db
