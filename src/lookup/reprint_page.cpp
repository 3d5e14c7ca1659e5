/*
 * Describes the reprinted page as rules and texts at fixed positions, and prints on it the note a
 * form is showing. reprintPage() builds the layout once. reprintViewedNote() gathers the note and
 * the print settings from the form's boxes and passes them with the layout to notes::printNote. No
 * database or settings file is read here, so the boxes must have been filled before.
 */
#include "lookup/reprint_page.h"

#include "lookup/note_view.h"
#include "notes/note_row.h"
#include "platform/print/printer.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"

namespace lookup {

using notes::extraText;
using notes::fieldText;
using notes::literalText;
using notes::NoteField;

const notes::PageLayout& reprintPage() {
  static const notes::PageLayout page = [] {
    notes::PageLayout p;
    p.offsetXKey = notes::setting::kOffsetX;
    p.offsetYKey = notes::setting::kOffsetY;
    // The horizontal rules 399 apart from the top of the table to under the total row, the
    // bottom of the remark box, then the verticals from left to right.
    for (int k = 0; k <= 9; ++k) p.rules.push_back({399, 3135.0 + 399 * k, 10830, 3135.0 + 399 * k});
    p.rules.push_back({399, 7581, 10830, 7581});
    p.rules.push_back({399, 3135, 399, 7581});
    // These separators end under the seventh item row, at 3135 + 399 * 8 = 6327. The one at 7638
    // goes on to 6726, because it also divides the total row.
    for (double x : {2508, 5073, 5928, 6783}) p.rules.push_back({x, 3135, x, 6327});
    p.rules.push_back({7638, 3135, 7638, 6726});
    p.rules.push_back({8778, 3135, 8778, 6327});
    p.rules.push_back({10830, 3135, 10830, 7581});

    notes::PageText address = extraText(3990, 1368, notes::kDefaultCompanySize,
                                        QString::fromLatin1(kCompanyAddress));
    // The address starts from the same default size as the company name but has a size key of its
    // own, so the two can be set apart.
    address.sizeKey = kAddressSize;
    p.texts = {notes::companyText(3990, 855),
               address,
               extraText(2565, 1710, 12, QString::fromLatin1(kCompanyPhone)),
               extraText(6840, 1710, 13, QString::fromLatin1(kCompanyFax)),
               literalText(3705, 2052, 14, QStringLiteral("送       货       单")),
               literalText(456, 2394, 12, QStringLiteral("客   户：")),
               fieldText(1767, 2394, 12, NoteField::Customer),
               literalText(456, 2793, 12, QStringLiteral("地   址：")),
               extraText(1767, 2793, 12, QString::fromLatin1(notes::kAddressExtra)),
               literalText(8550, 2394, 12, QStringLiteral("№：")),
               fieldText(9291, 2394, 12, NoteField::Number),
               literalText(8550, 2793, 12, QStringLiteral("日期：")),
               fieldText(9291, 2793, 12, NoteField::Date),
               literalText(912, 3249, 12, QStringLiteral("货 号")),
               literalText(3078, 3249, 12, QStringLiteral("品 名 规 格")),
               literalText(5244, 3249, 12, QStringLiteral("单 位")),
               literalText(6156, 3249, 12, QStringLiteral("数 量")),
               literalText(6954, 3249, 12, QStringLiteral("单 价")),
               literalText(7980, 3249, 12, QStringLiteral("金 额")),
               literalText(9120, 3249, 12, QStringLiteral("备 注"))};
    // Texts stand 57 to the right of their column's rule, as 2508 + 57 = 2565, and 57 below the
    // rule above their row. The row step of 399 has to equal that of the horizontal rules, or the
    // items drift off their lines.
    notes::addLineTexts(p, {456, 2565, 5130, 5985, 6840, 7695, 8835}, 3591, 399, 12, 7);
    for (const notes::PageText& t :
         {literalText(456, 6384, 12, QStringLiteral("金额大写：")),
          fieldText(1539, 6384, 12, NoteField::Capitals),
          literalText(7980, 6384, 12, QStringLiteral("合计：")),
          fieldText(8550, 6384, 12, NoteField::Total),
          literalText(456, 6783, 12, QStringLiteral("备注：")),
          fieldText(1140, 6783, 12, NoteField::Remark),
          extraText(1140, 7068, 12, QString::fromLatin1(notes::kRemark2Extra)),
          extraText(1140, 7353, 12, QString::fromLatin1(notes::kRemark3Extra)),
          literalText(456, 7695, 12, QStringLiteral("制单人签名.盖章：")),
          fieldText(2508, 7695, 12, NoteField::Maker),
          literalText(7467, 7695, 12, QStringLiteral("客户签名.盖章："))}) {
      p.texts.push_back(t);
    }
    // The keys match those noteView() gives the margin boxes. The texts start 57 outside the right
    // rule at 10830 and run down from 3990 to 5985.
    for (int k = 1; k <= 8; ++k) {
      p.texts.push_back(extraText(10887, 3990.0 + 285 * (k - 1), 9, marginExtra(k)));
    }
    return p;
  }();
  return page;
}

// Returns true without a message when the note was printed; otherwise it tells the user and
// returns false.
bool reprintViewedNote(ui::Form& form) {
  // The settings as the hidden boxes hold them: a key not set holds its own name, which counts
  // as 0 for an offset and as the default size for a font size.
  notes::PrintSettings settings(lookupSettings());
  for (const notes::Setting& setting : lookupSettings().settings) {
    settings.setRaw(setting.key, form.text(*setting.box));
  }
  QString error;
  bool mayHavePrinted = false;
  if (notes::printNote(QStringLiteral("送货单重打"), reprintPage(),
                       notes::readView(form, noteView()), settings, notes::singleCopy(),
                       &error, &mayHavePrinted)) {
    return true;
  }
  // The opening words depend on whether paper may already have come out. Both texts go into a
  // single arg call, so a percent sign with a digit in the error is not taken for a place marker.
  ui::inform(QStringLiteral("%1：%2").arg(print::failedPrintOpening(mayHavePrinted, QStringLiteral("送货单没有打印")), error),
             QStringLiteral("提示"), ui::Icon::Critical);
  return false;
}

}  // namespace lookup
