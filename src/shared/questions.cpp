#include "shared/questions.h"

#include "platform/program_error.h"

namespace questions {

namespace {
using ui::Answer;
using ui::Buttons;
using ui::Icon;
constexpr Buttons routine = Buttons::RoutineYesNo;
constexpr Buttons guarded = Buttons::GuardedYesNo;
constexpr Buttons deletes = Buttons::DeleteOkCancel;

// Whether the answer was 是 (确定).
bool said(Answer a) { return a == Answer::Yes || a == Answer::Ok; }
}  // namespace

const std::vector<Entry>& table() {
  static const std::vector<Entry> entries{
      // 否 prints nothing; 是 goes on to the note's checks.
      {Question::ConfirmPrint, "是否确认打印？", false, routine, Answer::Yes, Icon::Question},
      // 是 books the note, 否 drops it.
      {Question::NoteCameOut, "…。\n… №…打印出来了吗？\n打印出来了按“是”，…", true, guarded, Answer::Yes,
       Icon::Question},
      {Question::NoteCameOutAtStart, "上次程序结束时… №…正在打印，…\n… №…打印出来了吗？\n…", true, guarded,
       Answer::Yes, Icon::Question},
      {Question::CameOutUnderAnotherNumber,
       "上次程序结束时… №…正在打印，它没有保存；账上的… №…是另一张单据（…），不是它。\n…它打印出来了吗？\n…", true,
       guarded, Answer::Yes, Icon::Question},
      {Question::StockChangedAtStart,
       "上次打印的… №…要保存，但它记下的库存改变和现在按单上的货号算出的不一样：\n…\n按“是”，…", true, guarded,
       Answer::Yes, Icon::Question},
      // Stock-in and stocktaking gain: 否 leaves the item out of the stock the note books.
      {Question::AddItemToStock, "仓库里无此货号产品，是否加入？", false, guarded, Answer::Yes, Icon::Question},
      // Stock-out: either answer leaves the stock as it is; it only moves the focus.
      {Question::ItemNotInStock, "仓库里无此货号产品，是否加入？", false, routine, Answer::Yes, Icon::Question},
      // 是 deletes every row but the first.
      {Question::ClearTable, "是否确认清空客户所有数据?", false, guarded, Answer::No, Icon::Warning},
      // 是 puts the older pair in place of the live files.
      {Question::RestoreOlderPair, "所选的两个文件不是同一次备份的…\n\n这个备份旁留着备份前的一对数据 …、…。要恢复这一对吗？",
       true, guarded, Answer::No, Icon::Warning},
      // 是 voids the note in the books, or makes it valid again.
      {Question::VoidNote, "您将表格中的本送货单作废，是否确认？", false, guarded, Answer::Yes, Icon::None},
      {Question::RestoreVoidedNote, "您将表格中的本送货单恢复，是否确认？", false, guarded, Answer::Yes, Icon::None},
      // 是 keeps the record of a cut-short backup or restore; 否 gives it up for good.
      {Question::WaitForDisk, "上次的…没有做完…\n\n这个磁盘还会接上吗？（还要等这个文件能读出吗？）\n选“是”：…\n选“否”：…",
       true, guarded, Answer::Yes, Icon::Warning},
      // 确定 deletes the row, 取消 changes nothing (and is the default).
      {Question::DeleteCustomer, "是否确定删除当前客户?", false, deletes, Answer::Cancel, Icon::Question},
      {Question::DeleteProduct, "是否确定删除?", false, deletes, Answer::Cancel, Icon::None},
  };
  return entries;
}

const Entry& entry(Question q) {
  for (const Entry& e : table())
    if (e.question == q) return e;
  throw platform::ProgramError(QStringLiteral("没有这个问题（%1）").arg(int(q)));
}

bool ask(Question q, const QString& title) {
  const Entry& e = entry(q);
  if (e.composed) {
    throw platform::ProgramError(QStringLiteral("问题“%1”要有它的全文").arg(QString::fromUtf8(e.words)));
  }
  return said(ui::prompts().message(QString::fromUtf8(e.words), title, e.icon, e.kind, e.byDefault));
}

bool ask(Question q, const QString& title, const QString& text) {
  const Entry& e = entry(q);
  return said(ui::prompts().message(text, title, e.icon, e.kind, e.byDefault));
}

}  // namespace questions
