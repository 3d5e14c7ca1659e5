#pragma once
// A record source as a structure: one table, conditions joined with AND (each a piece of SQL
// with '?' placeholders and the values bound to them, in order), and an order. Forms that combine
// filters (dates, customer, product) build one of these instead of SQL text; a data source opens
// it without parsing anything back.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {

struct Condition {
  QString sql;          // e.g. "rq between ? and ?", "khmc like ?"
  QVariantList params;  // bound to the '?' of sql, in order
};

struct RecordSource {
  QString table;
  std::vector<Condition> conditions = {};  // all must hold; none: the whole table
  QString orderBy = {};                    // "" : rowid order

  RecordSource& where(const QString& sql, const QVariantList& params = {}) {
    conditions.push_back({sql, params});
    return *this;
  }
  RecordSource& where(Condition condition) {
    conditions.push_back(std::move(condition));
    return *this;
  }
  RecordSource& orderedBy(const QString& order) {
    orderBy = order;
    return *this;
  }

  // The conditions joined with " and ", each in parentheses ("" when there are none), and
  // their values in order.
  QString condition() const;
  QVariantList params() const;
  // "select * from <table>[ where ...][ order by ...]": for messages and tests.
  QString sql() const;
};

}  // namespace db
