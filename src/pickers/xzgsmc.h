#pragma once
// 选择收件人公司名称 (xzgsmc): the recipient picker, over khb of bnuwsjk.mdb, for a form that prints
// a waybill, parcel, envelope or receipt. The calling form shows the picker under its key and
// hands itself over; 确认选择(&Q) sends the chosen company name to it together with its company
// list narrowed to the names that begin with it, then hides and unloads the picker, so that the
// next showing loads it afresh. A caption that is no key sends nothing. The list is read at load;
// activations after the first read it again. No search: the name box `Text1` shows the current
// company, the key label is `Label2`.
#include <QString>
#include <QStringList>

#include "pickers/picker.h"

namespace pickers {

// What a form that asks for a recipient receives.
class RecipientCaller {
 public:
  virtual ~RecipientCaller() = default;
  // `name` for its recipient box; `companies` for its list of khb: the rows whose gsmc begins
  // with the name (when and how it lists them again is the caller's business).
  virtual void receiveRecipient(const QString& name, const db::RecordSource& companies) = 0;
};

// The 23 keys of the calling forms, in the order they are compared; a key matches only the whole
// caption, letter case and blanks included.
const QStringList& recipientKeys();

class Xzgsmc : public Picker {
  Q_OBJECT
 public:
  Xzgsmc();
  // The whole configuration (window, list, record box, keys).
  static PickerConfig configuration();

  // Shows the picker modally under `key` for `caller`; returns once it is hidden or closed.
  static void pick(const QString& key, RecipientCaller& caller);

  void ShowCurrentRecord() override;

 protected:
  void activate() override;
  void listUnavailable(const db::DbError& e) override;
  void handOver(const KeyAction& action) override;

 private:
  RecipientCaller* caller_ = nullptr;
};

}  // namespace pickers
