// The delivery note, the note reprints and the stock item picker as a user sees them: no control off the form, no
// caption cut off, every grid column in view; on both tabs of the note.
#include <QTabWidget>
#include <QTableView>

#include "note_test_support.h"
#include "pickers/ckdmcxz.h"
#include "notes/delivery/stjyx2.h"
#include "notes/reprint/stock_reprints.h"
#include "support/layout_check.h"

using namespace note_testing;

namespace {

using testing_support::expectColumnsInView;
using testing_support::expectTidyLayout;

class NotesLayoutTest : public NoteFormTest {};

TEST_F(NotesLayoutTest, EveryControlFitsOnItsForm) {
  addCustomer("青山建材", "QSJC", "山前街3号");
  notes::Stjyx2& note = shown<notes::Stjyx2>();
  auto* tabs = note.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  for (int page = 0; page < tabs->count(); ++page) {
    SCOPED_TRACE(tabs->tabText(page).toStdString());
    tabs->setCurrentIndex(page);
    expectTidyLayout(note);
  }
  for (ui::Form* reprint : {static_cast<ui::Form*>(&shown<notes::Ckdcd>()),
                            static_cast<ui::Form*>(&shown<notes::Rkdcd>())}) {
    SCOPED_TRACE(reprint->objectName().toStdString());
    expectTidyLayout(*reprint);
    expectColumnsInView(*reprint->findChild<QTableView*>());
  }
  pickers::StockItemPicker& picker = shown<pickers::StockItemPicker>();
  expectTidyLayout(picker);
  if (auto* grid = picker.findChild<QTableView*>()) expectColumnsInView(*grid);
}

}  // namespace
