/*
 * Keeps one table that ties each offset's caption to its text boxes and settings keys, and derives
 * the rest from it: the two blocks shown on the settings tab, the pairs of box and key, the list
 * of keys and the settings set. A renamed box or key is therefore changed in the table alone,
 * while a new row must also be put into one of the blocks.
 */
#include "notes/preprinted/preprinted_settings.h"

#include "data/files.h"

namespace notes {

const PreprintedOffsets& preprintedOffsets() {
  // Each row is the caption, the left/right box and key, then the up/down box and key. Rows are
  // matched to the members of PreprintedOffsets by position, so their order must follow the
  // struct. Empty strings mean that the value has no offset of its own in that direction.
  static const PreprintedOffsets rows{
      {"整体调整", "Text33", "text57", "Text34", "text58"},
      {"送货单号码", "Text1", "text59", "Text4", "text60"},
      {"客户名称", "Text5", "text61", "Text13", "text62"},
      {"日期", "Text20", "text63", "Text28", "text64"},
      {{"第一行货号", "Text30", "text65", "Text35", "text66"},
       {"第二行货号", "", "", "Text43", "text68"},
       {"第三行货号", "", "", "Text44", "text69"},
       {"第四行货号", "", "", "Text54", "text73"},
       {"第五行货号", "", "", "Text55", "text77"}},
      {"金额大写", "Text45", "text84", "Text46", "text85"},
      {"金额小写", "Text47", "text86", "Text49", "text87"},
      {"备注", "Text50", "text88", "Text51", "text89"},
      {"发货人签名", "Text52", "text90", "Text53", "text91"},
      {"品名规格", "Text37", "text92", "", ""},
      {"单位", "Text38", "text93", "", ""},
      {"数量", "Text39", "text94", "", ""},
      {"单价", "Text40", "text95", "", ""},
      {"金额", "Text56", "text96", "", ""},
      {"备注", "Text41", "text97", "", ""}};
  return rows;
}

// The order is that of the rows on the settings tab, from the top: four, then the five lines, then
// four more.
const std::vector<OffsetRow>& preprintedLeftBlock() {
  static const std::vector<OffsetRow> rows = [] {
    const PreprintedOffsets& o = preprintedOffsets();
    std::vector<OffsetRow> block{o.whole, o.number, o.customer, o.date};
    block.insert(block.end(), std::begin(o.lines), std::end(o.lines));
    block.insert(block.end(), {o.capitals, o.total, o.remark, o.maker});
    return block;
  }();
  return rows;
}

const std::vector<OffsetRow>& preprintedRightBlock() {
  const PreprintedOffsets& o = preprintedOffsets();
  static const std::vector<OffsetRow> rows{o.name,      o.unit,   o.quantity,
                                           o.unitPrice, o.amount, o.lineRemark};
  return rows;
}

const std::vector<std::pair<QString, QString>>& preprintedOffsetBoxes() {
  static const std::vector<std::pair<QString, QString>> boxes = [] {
    std::vector<std::pair<QString, QString>> out;
    for (const auto* block : {&preprintedLeftBlock(), &preprintedRightBlock()}) {
      for (const OffsetRow& row : *block) {
        // The key decides here, while the settings tab goes by the box, so a table row must leave
        // both empty or fill both.
        if (!row.xKey.isEmpty()) out.emplace_back(row.xBox, row.xKey);
        if (!row.yKey.isEmpty()) out.emplace_back(row.yBox, row.yKey);
      }
    }
    return out;
  }();
  return boxes;
}

QStringList preprintedOffsetKeys() {
  QStringList keys;
  for (const auto& [box, key] : preprintedOffsetBoxes()) keys << key;
  return keys;
}

SettingsSet preprintedSettingsSet() {
  SettingsSet set;
  set.file = QString::fromLatin1(data::kPreprintSettings);
  for (const auto& [box, key] : preprintedOffsetBoxes()) {
    set.settings.push_back({key, box, Setting::Kind::Offset, true, false, true});
  }
  // The maker flag and the default remark are no offsets: they are added by hand and do not appear
  // in preprintedOffsetKeys.
  set.settings.push_back(
      {kPreprintedMakerKey, QStringLiteral("Text74"), Setting::Kind::Flag, true, false, true});
  set.settings.push_back(
      {kPreprintedRemarkKey, QStringLiteral("Text48"), Setting::Kind::Text, true, false, true});
  set.remarkKey = kPreprintedRemarkKey;
  set.saveFillsNote = false;
  return set;
}

}  // namespace notes
