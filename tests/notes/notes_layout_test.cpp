// The note forms, the note reprints and the stock item picker as a user sees them: no control off the form, no
// caption cut off, every grid column in view; on both tabs of the note.
#include <QLabel>
#include <functional>
#include <QTabWidget>
#include <QTableView>

#include "note_test_support.h"
#include "pickers/ckdmcxz.h"
#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/stjyx2.h"
#include "notes/preprinted/stjyx6.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy.h"
#include "notes/stockin/rkddy2.h"
#include "notes/reprint/delivery_reprints.h"
#include "notes/reprint/stock_reprints.h"
#include "support/layout_check.h"

using namespace note_testing;

namespace {

using testing_support::expectColumnsInView;
using testing_support::expectNoOverlaps;
using testing_support::expectTidyLayout;

// The note's title stands 375 twips high from 3120, over the top of the customer box at 3480.
const QStringList kPlacedOverOneAnother = {"Label37/Text3"};

class NotesLayoutTest : public NoteFormTest {};

// Where a control of a tab page stands, in pixels, measured from the tab control's top-left
// corner, the tab strip included, less the least offset that keeps the page's topmost and
// leftmost controls (at `corner`, in twips) clear of the strip.
QPoint placeInTabControl(QWidget* control, QPoint corner) {
  QWidget* page = control->parentWidget();
  auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
  EXPECT_NE(tabs, nullptr) << control->objectName().toStdString();
  if (!tabs) return {};
  const QPoint origin = page->mapTo(tabs, QPoint());
  const QPoint lift(std::max(0, origin.x() - ui::px(corner.x())),
                    std::max(0, origin.y() - ui::px(corner.y())));
  // The strip is taller than a page's topmost control allows on this platform, never by more.
  EXPECT_LT(lift.y(), origin.y());
  return control->mapTo(tabs, QPoint()) - lift;
}

TEST_F(NotesLayoutTest, EveryControlFitsOnItsForm) {
  addCustomer("青山建材", "QSJC", "山前街3号");
  notes::Stjyx2& note = shown<notes::Stjyx2>();
  auto* tabs = note.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  for (int page = 0; page < tabs->count(); ++page) {
    SCOPED_TRACE(tabs->tabText(page).toStdString());
    tabs->setCurrentIndex(page);
    expectTidyLayout(note);
    expectNoOverlaps(*tabs->widget(page), kPlacedOverOneAnother);
  }
  // The customer search box and 简码查找, the payment box and 现付: side by side, not touching.
  testing_support::expectApart(note, "Text29", "Command8");
  testing_support::expectApart(note, "Text62", "Option3");
  // The other note forms page by page (the pre-printed note and the half-page stock-in note
  // too): format one's tab control stands 135 twips taller than its window, as its description
  // gives them.
  for (ui::Form* form : {static_cast<ui::Form*>(&shown<notes::Ckddy>()),
                         static_cast<ui::Form*>(&shown<notes::Ckpk>()),
                         static_cast<ui::Form*>(&shown<notes::Rkddy2>()),
                         static_cast<ui::Form*>(&shown<notes::Ckpy>()),
                         static_cast<ui::Form*>(&shown<notes::Stjyx6>()),
                         static_cast<ui::Form*>(&shown<notes::Rkddy>())}) {
    SCOPED_TRACE(form->objectName().toStdString());
    auto* formTabs = form->findChild<QTabWidget*>();
    ASSERT_NE(formTabs, nullptr);
    for (int page = 0; page < formTabs->count(); ++page) {
      SCOPED_TRACE(formTabs->tabText(page).toStdString());
      formTabs->setCurrentIndex(page);
      expectTidyLayout(*formTabs->widget(page));
      expectNoOverlaps(*formTabs->widget(page), kPlacedOverOneAnother);
    }
    expectColumnsInView(*form->findChild<QTableView*>("DataGrid1"));
    form->unload();
  }
  for (ui::Form* reprint : {static_cast<ui::Form*>(&shown<notes::Ckdcd>()),
                            static_cast<ui::Form*>(&shown<notes::Rkdcd>()),
                            static_cast<ui::Form*>(&shown<notes::Hdcd2>()),
                            static_cast<ui::Form*>(&shown<notes::Hdcda4>())}) {
    SCOPED_TRACE(reprint->objectName().toStdString());
    expectTidyLayout(*reprint);
    expectNoOverlaps(*reprint, kPlacedOverOneAnother);
    expectColumnsInView(*reprint->findChild<QTableView*>());
  }
  pickers::StockItemPicker& picker = shown<pickers::StockItemPicker>();
  expectTidyLayout(picker);
  expectNoOverlaps(picker);
  if (auto* grid = picker.findChild<QTableView*>()) expectColumnsInView(*grid);
}

TEST_F(NotesLayoutTest, PaymentOptionsAndContentCaptionsStandInTheirPlaces) {
  notes::Stjyx2& note = shown<notes::Stjyx2>();
  auto at = [](int left, int top) { return QPoint(ui::px(left), ui::px(top)); };
  // The note page's topmost control stands at 120; the settings tab's at 480. Both stand well
  // right of the tab control's frame.
  EXPECT_EQ(placeInTabControl(note.control("Option3"), {120, 120}), at(3960, 7920));
  EXPECT_EQ(placeInTabControl(note.control("Option4"), {120, 120}), at(5160, 7920));
  QWidget* settings = note.findChild<QTabWidget*>()->widget(1);
  const std::pair<const char*, QPoint> captions[] = {
      {"内容设置", at(2640, 2400)}, {"内容一", at(1320, 2760)}, {"内容二", at(1320, 3240)},
      {"备注", at(1320, 3600)}};
  for (const auto& [caption, place] : captions) {
    QLabel* found = nullptr;
    for (QLabel* l : settings->findChildren<QLabel*>())
      if (l->text() == QString::fromUtf8(caption)) found = l;
    ASSERT_NE(found, nullptr) << caption;
    EXPECT_EQ(placeInTabControl(found, {1200, 480}), place) << caption;
  }
}

// The captions of the note pages and their settings tabs, by the labels' names, where they stand.
TEST_F(NotesLayoutTest, TheNoteFormsCaptionsStandInTheirPlacesUnderTheirNames) {
  struct Caption {
    const char* name;
    const char* caption;
    int left, top;
  };
  const std::vector<Caption> everyForm = {
      {"Label48", "№：", 7320, 3120},
      {"Label47", "日期：", 7320, 3480},
      {"Label18", "货号", 1320, 4080},
      {"Label38", "品 名 规 格", 3000, 4080},
      {"Label9", "单位", 4920, 4080},
      {"Label39", "数量", 5760, 4080},
      {"Label40", "单价", 6720, 4080},
      {"Label41", "金额", 7800, 4080},
      {"Label7", "备   注", 8880, 4080},
      {"Label50", "金额大写：", 360, 6360},
      {"Label49", "合计：", 5760, 6360},
      {"Label44", "备注：", 360, 6720},
      {"Label1", "左右", 2520, 720},
      {"Label5", "字体大小", 3240, 720},
      {"Label11", "本司名称", 1320, 1080},
      {"Label3", "左右", 2400, 1440},
      {"Label4", "上下", 3240, 1440},
      {"Label8", "整体调整", 1320, 1800},
      {"Label6", "内容设置", 2640, 3240},
      {"Label2", "备注", 1320, 3600},
      {"Label42", "注：数字减小为左或上，反之下或右，单位为毫米，可为负数", 1680, 4440}};
  const std::vector<Caption> stockOut = {
      {"Label30", "请输入收货人公司名称", 120, 960},
      {"Label37", "出           库         单", 2880, 3120},
      {"Label17", "客  户:", 480, 3480},
      {"Label46", "客户签名、盖章", 360, 7200},
      {"Label45", "制单人签名、盖章：", 6360, 7320}};
  const std::vector<Caption> stockIn = {{"Label30", "请输入公司名称", 240, 960},
                                        {"Label37", "入           库         单", 2880, 3120},
                                        {"Label17", "客  户:", 360, 3600}};
  const struct {
    std::function<ui::Form&()> open;
    const char* heading;
    const std::vector<Caption>& own;
  } forms[] = {
      {[this]() -> ui::Form& { return shown<notes::Ckddy>(); }, "出库单打印(1/3)", stockOut},
      {[this]() -> ui::Form& { return shown<notes::Ckpk>(); }, "仓库盘亏", stockOut},
      {[this]() -> ui::Form& { return shown<notes::Rkddy2>(); }, "入库单打印（1/3）", stockIn},
      {[this]() -> ui::Form& { return shown<notes::Ckpy>(); }, "仓库盘盈", stockIn}};
  for (const auto& form : forms) {
    ui::Form& f = form.open();
    SCOPED_TRACE(f.objectName().toStdString());
    std::vector<Caption> captions = everyForm;
    captions.insert(captions.end(), form.own.begin(), form.own.end());
    captions.push_back({"Label10", form.heading, 240, 360});
    for (const Caption& c : captions) {
      SCOPED_TRACE(c.name);
      QWidget* label = f.control(QString::fromLatin1(c.name));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(f.text(QString::fromLatin1(c.name)), QString::fromUtf8(c.caption));
      // The note page's topmost control stands at 360, its leftmost at 120; the settings tab's
      // at 480 and 1200.
      auto* tabs = f.findChild<QTabWidget*>();
      const QPoint corner =
          tabs->indexOf(label->parentWidget()) == 1 ? QPoint(1200, 480) : QPoint(120, 360);
      EXPECT_EQ(placeInTabControl(label, corner), QPoint(ui::px(c.left), ui::px(c.top)));
    }
    // The customer grid's columns keep their widths through a search.
    auto* grid = f.findChild<QTableView*>("DataGrid1");
    f.setText("Text29", "青");
    click(f, "Command5");
    for (auto [column, width] : {std::pair{0, 2205}, {1, 1515}, {2, 1005}}) {
      EXPECT_EQ(grid->columnWidth(column), ui::px(width)) << column;
    }
    f.unload();
  }
}

// The stock-out reprint's window is white; its labels stand on the button face all the same.
TEST_F(NotesLayoutTest, TheReprintsLabelsStandOnTheButtonFace) {
  for (ui::Form* f : {static_cast<ui::Form*>(&shown<notes::Ckdcd>()),
                      static_cast<ui::Form*>(&shown<notes::Rkdcd>())}) {
    SCOPED_TRACE(f->objectName().toStdString());
    const QColor face = f->palette().color(QPalette::Button);
    for (const char* name : {"Label4", "Label46", "Label2"}) {
      QWidget* label = f->control(QString::fromLatin1(name));
      ASSERT_NE(label, nullptr) << name;
      EXPECT_EQ(label->grab().toImage().pixelColor(label->width() - 2, label->height() - 2), face)
          << name;
    }
  }
  EXPECT_EQ(shown<notes::Ckdcd>().grab().toImage().pixelColor(2, 2), QColor(Qt::white));
}

}  // namespace
