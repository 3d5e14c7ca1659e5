#pragma once
// Every 是 / 否 question whose answer has weight, in one table (questions.cpp), with how it is
// guarded by what a wrong answer costs (platform/ui/prompts.h, Buttons):
// - routine (Buttons::RoutineYesNo): a wrong answer costs nothing. The question keeps its default
//   button; after its first second Enter answers the default and Esc 否.
// - guarded (Buttons::GuardedYesNo): the answer books or drops a note, or clears, replaces or
//   voids data, for good. No default: only a click or Alt+Y / Alt+N answers it.
// - a delete (Buttons::DeleteOkCancel): only 确定 destroys. 取消 is the default; after the first
//   second Enter, Esc and the close box answer 取消; 确定 takes only a click.
// Keys typed before either shows, or in its first second, are dropped.
//
// Questions that only move the focus or fill a box (a search that found nothing, 暂无 for an empty
// box, leaving the program) are plain message boxes and not listed here.
#include <QString>
#include <vector>

#include "platform/ui/prompts.h"

namespace questions {

enum class Question {
  ConfirmPrint,       // "是否确认打印？": every note form and the reprints
  NoteCameOut,        // "…打印出来了吗？": a print the print service could not confirm
  NoteCameOutAtStart, // the same of a print a kill left in doubt, asked at the start
  CameOutUnderAnotherNumber,  // the same where the books hold another note under its number: 是
                              // books it under the next free one
  StockChangedAtStart,        // the same where the stock it would book now differs from what its
                              // record says: 是 books it as planned now, 否 drops it
  AddItemToStock,     // "仓库里无此货号产品，是否加入？" where 是 adds the item and 否 leaves it out
  ItemNotInStock,     // the same words where neither answer changes the stock (stock-out)
  ClearTable,         // "是否确认清空客户所有数据?"
  RestoreOlderPair,   // "…要恢复这一对吗？": the older pair a backup kept, in place of a mixed one
  VoidNote,           // "您将表格中的本送货单作废，是否确认？"
  RestoreVoidedNote,  // "您将表格中的本送货单恢复，是否确认？"
  WaitForDisk,        // "这个磁盘还会接上吗？" / "还要等这个文件能读出吗？": 否 gives a cut-short
                      // backup or restore up for good
  DeleteCustomer,     // "是否确定删除当前客户?" (确定 / 取消): the customer list, and in the same
                      // words the inventory editor's row
  DeleteProduct,      // "是否确定删除?" (确定 / 取消): the product catalogue's row
};

struct Entry {
  Question question;
  // The whole text of a question asked always in the same words; for one composed where it is
  // asked (a note's number, what is known), its shape, "…" standing for what is filled in.
  const char* words;
  bool composed;
  ui::Buttons kind;       // RoutineYesNo, GuardedYesNo or DeleteOkCancel
  ui::Answer byDefault;   // routine and delete: the default button; guarded: none on screen,
                          // only what scripted prompts answer where a test queued nothing
  ui::Icon icon;
};

// The table, one entry for each Question.
const std::vector<Entry>& table();
const Entry& entry(Question q);

// Asks a question of fixed words; true for 是 (确定).
bool ask(Question q, const QString& title);
// Asks a composed question in the words `text`; true for 是 (确定).
bool ask(Question q, const QString& title, const QString& text);

}  // namespace questions
