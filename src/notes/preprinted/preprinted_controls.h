#pragma once
// The control table of the delivery note on pre-printed stationery: the tab control SSTab1 with
// the note tab "货单打印（套打1/3）" (customer look-up, the own company, the title, number, customer
// and date, the five lines, the totals, remark and maker, the button column 打印(&P), 打印(不含单号)
// and 退出(&X)) and the settings tab "送货单打印设置" (the two blocks of offsets, the default
// remark, the maker options, 修改 and 保存, and the tab's four notes).
#include <vector>

#include "platform/ui/controls.h"

namespace notes {

std::vector<ui::Control> preprintedControls();

// The tabs' captions and the window's client size (twips).
inline constexpr int kPreprintedWidth = 12000, kPreprintedHeight = 8400;

}  // namespace notes
