// The delivery note, the note reprints and the stock item picker as a user sees them: no control off the form, no
// caption cut off, every grid column in view; on both tabs of the note.
#include <QLabel>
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

TEST_F(NotesLayoutTest, PaymentOptionsAndContentCaptionsStandInTheirPlaces) {
  notes::Stjyx2& note = shown<notes::Stjyx2>();
  auto at = [](int left, int top) { return QPoint(ui::px(left), ui::px(top)); };
  EXPECT_EQ(note.control("Option3")->pos(), at(3960, 7920));
  EXPECT_EQ(note.control("Option4")->pos(), at(5160, 7920));
  QWidget* settings = note.findChild<QTabWidget*>()->widget(1);
  const std::pair<const char*, QPoint> captions[] = {
      {"内容设置", at(2640, 2400)}, {"内容一", at(1320, 2760)}, {"内容二", at(1320, 3240)},
      {"备注", at(1320, 3600)}};
  for (const auto& [caption, place] : captions) {
    QLabel* found = nullptr;
    for (QLabel* l : settings->findChildren<QLabel*>())
      if (l->text() == QString::fromUtf8(caption)) found = l;
    ASSERT_NE(found, nullptr) << caption;
    EXPECT_EQ(found->pos(), place) << caption;
  }
}

}  // namespace
