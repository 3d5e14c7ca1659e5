#pragma once
// Building blocks of the note forms' control tables: rows for the labels, boxes, buttons and
// options of a tab page, the rows of the note lines, and the print settings tab that the note
// forms sharing the 14-key settings set carry.
#include <QString>
#include <vector>

#include "notes/note_lines.h"
#include "notes/print_settings.h"
#include "platform/ui/controls.h"

namespace notes {

// The platform's label and text box (ui::label, ui::box) on the tab page or frame `parent`.
ui::ControlRow label(const QString& parent, const QString& caption, int left, int top,
                     int width = 0);
ui::ControlRow box(const QString& parent, const QString& name, int left, int top, int width);
// A text box that is never shown (a working value of the form).
ui::ControlRow hidden(const QString& parent, const QString& name);
ui::ControlRow button(const QString& parent, const QString& name, const QString& caption,
                      int left, int top, int width, int height);
// An option button as wide as its caption needs.
ui::ControlRow option(const QString& parent, const QString& name, const QString& caption,
                      int left, int top);

// The note lines' table starts with the picker buttons at `left`; the captions and boxes follow at
// fixed distances from there.
inline constexpr int kLineTableLeft = 240;

// The column captions above the note lines ("货号" … "备   注"), at `top`.
std::vector<ui::Control> lineHeadings(const QString& parent, int top, int left = kLineTableLeft);

// The line rows of a note page: per line a picker button "··" and seven boxes, line k at
// firstTop + 360 × (k − 1), plus each line's hidden boxes.
std::vector<ui::Control> noteLineControls(const QString& parent, int firstTop,
                                          const std::vector<LineBoxes>& lines,
                                          int left = kLineTableLeft);

// The customer look-up of a note page: the label "请输入收货人公司名称", the search box Text29
// (its left edge at `left`, its top at `top`), the buttons Command8 简码查找, Command5 查找 and
// Command4 刷新 on its right, and the customer grid DataGrid1 below them.
std::vector<ui::Control> customerSearchControls(const QString& parent, int left, int top);

// The head of a delivery note page: the own company's name Text25, centred, with its top at
// `companyTop`, and the title "送           货         单" at 15 points with its top at `titleTop`.
std::vector<ui::Control> deliveryTitleControls(const QString& parent, int companyTop, int titleTop);

// The customer row at `top`: "客  户:" and Text3 on the left, "日期：" and Text32 with the box's
// left edge at `dateLeft`.
std::vector<ui::Control> customerAndDateControls(const QString& parent, int top, int dateLeft);

// The column heads of the note lines at `headTop`, then the line rows from 360 twips below.
std::vector<ui::Control> noteLineTableControls(const QString& parent, int headTop,
                                               const std::vector<LineBoxes>& lines,
                                               int left = kLineTableLeft);

// Under the lines: the capitals Text98 and the total Text99 on the row at `top`, the remark
// Text36 on the row below, each after its caption.
std::vector<ui::Control> noteTotalsControls(const QString& parent, int top);
// The rules that draw the note area like the printed table: a frame round the heading, the lines
// and the totals and remark, a rule above the column heads, rules between the column heads and
// one under them. The frame and the rule above the heads in `color`, `pixels` wide; the rest thin
// and black. Each edge stands just outside the boxes and the customer grid whose borders meet it.
std::vector<ui::Control> noteAreaRules(const QString& parent, const QString& color, int pixels);

// The box of `suffix`'s setting in `set` at (left, top), 375 twips high: for a font size the
// editable list of sizes ("6" … "48"), otherwise a text box.
ui::Control settingBox(const QString& parent, const SettingsSet& set, const QString& suffix,
                       int left, int top, int width);

// What every settings tab says under its boxes.
inline const QString kOffsetNote =
    QStringLiteral("注：数字减小为左或上，反之下或右，单位为毫米，可为负数");

// The settings tab of the 14-key set (noteSettingsSet: the company name's offset and size, the
// whole print's offsets, the content lines, the default remark, the six free texts hidden; the
// maker flag stands on the note page) with the maker choice and 修改 / 保存 (settingsButtons).
// Where `contentLines` is false the two content lines are hidden boxes too (carried, not shown).
std::vector<ui::Control> settingsTabControls(const QString& parent, bool contentLines = true);
// The maker choice Option1 打印制单人 / Option2 不打印制单人 and the buttons Command10 修改 and
// Command11 保存, at the top right of a settings tab.
std::vector<ui::Control> settingsButtons(const QString& parent);

}  // namespace notes
