// The print journal on the disk: what a power cut can leave of its writes (any page of a write
// kept and not another), and lines that are not the program's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>

#include "data/files.h"
#include "notes/print_journal.h"
#include "note_test_support.h"
#include "support/test_support.h"

namespace {

const QString kJournal = QString::fromLatin1(data::kPrintJournal);

// A five-line delivery note's record, as a form writes it before its print.
notes::PrintRecord record(const QString& number) {
  notes::Note note;
  notes::StockPlan plan;
  note.header.systemNumber = note.header.number = number;
  note.header.customer = QStringLiteral("星河五金");
  note.header.date = QStringLiteral("2026-12-14");
  for (int k = 1; k <= 5; ++k) {
    notes::NoteLine line;
    line.hh = QStringLiteral("A0%1").arg(k);
    line.nameAndSpecification = line.hiddenName = QStringLiteral("螺丝 M%1").arg(k);
    line.unit = QStringLiteral("个");
    line.qty = QString::number(k);
    line.price = QStringLiteral("0.5");
    line.amount = QString::number(k * 0.5);
    note.lines.push_back(line);
    notes::StockStep step;
    step.line = k;
    step.rowid = k;
    step.stock = 100;
    step.newStock = 100 - k;
    step.quantity = k;
    step.price = 0.5;
    plan.steps.push_back(step);
  }
  return note_testing::deliveryRecord(note, plan);
}

// The journal as it stood after one write of a traced sequence.
struct Version {
  QByteArray bytes;  // empty where there is no file
  ino_t inode = 0;
};

// The page of the model: a sector, so that every state a disk of 4 KB pages can leave is one of
// these too.
constexpr int kPage = 512;

// Every state of the file that a power cut can leave while the versions `from`..`to` are not all on
// the disk: `from` is, and each page holds the bytes of any one version from it to `to`, the file
// as long as any one of them (zeros where the version chosen had no bytes yet).
std::vector<QByteArray> tornStates(const std::vector<Version>& versions, size_t from, size_t to) {
  std::set<qsizetype> sizes;
  qsizetype longest = 0;
  for (size_t v = from; v <= to; ++v) {
    sizes.insert(versions[v].bytes.size());
    longest = std::max(longest, versions[v].bytes.size());
  }
  const qsizetype pages = (longest + kPage - 1) / kPage;
  // Each page's different contents.
  std::vector<std::vector<QByteArray>> choices(static_cast<size_t>(pages));
  for (qsizetype p = 0; p < pages; ++p) {
    for (size_t v = from; v <= to; ++v) {
      QByteArray page = versions[v].bytes.mid(p * kPage, kPage);
      page += QByteArray(kPage - page.size(), '\0');
      if (std::find(choices[size_t(p)].begin(), choices[size_t(p)].end(), page) == choices[size_t(p)].end()) {
        choices[size_t(p)].push_back(page);
      }
    }
  }
  std::vector<QByteArray> states;
  std::vector<size_t> pick(size_t(pages), 0);
  for (;;) {
    QByteArray whole;
    for (qsizetype p = 0; p < pages; ++p) whole += choices[size_t(p)][pick[size_t(p)]];
    for (const qsizetype size : sizes) states.push_back(whole.left(size));
    size_t p = 0;
    while (p < pick.size() && ++pick[p] == choices[p].size()) pick[p++] = 0;
    if (p == pick.size()) break;
    if (states.size() > 200000) throw std::runtime_error("too many torn states to try");
  }
  std::sort(states.begin(), states.end());
  states.erase(std::unique(states.begin(), states.end()), states.end());
  return states;
}

class PrintJournalTest : public testing_support::AppFolderTest {
 protected:
  void TearDown() override {
    notes::PrintJournal::setRewriteAboveForTesting(0);
    AppFolderTest::TearDown();
  }
  Version now() {
    struct stat st {};
    Version v;
    if (::stat(QFile::encodeName(file(kJournal)).constData(), &st) == 0) v.inode = st.st_ino;
    v.bytes = contents(kJournal);
    return v;
  }
  // The journal after `write` (which says why it failed, "" none), the file written anew first
  // where `compacts`.
  Version written(const Version& before, bool compacts, const std::function<QString()>& write) {
    if (compacts) notes::PrintJournal::setRewriteAboveForTesting(before.bytes.lastIndexOf('\n') + 2);
    const QString why = write();
    notes::PrintJournal::setRewriteAboveForTesting(0);
    EXPECT_EQ(why, "");
    return now();
  }
  // The records of the journal as `bytes`, read afresh, and why it could not be read whole.
  std::vector<notes::PrintRecord> readAs(const QByteArray& bytes, QString* why) {
    QFile::remove(file(kJournal));
    notes::PrintJournal::records();  // seen missing: what the journal saw before is let go
    put(kJournal, bytes);
    return notes::PrintJournal::records(why);
  }
};

// The records' file made new gets what an ordinary program's new file gets (0666 less the
// umask); the file written in its place when records are set aside keeps the permissions it had.
TEST_F(PrintJournalTest, TheFileMadeNewGetsTheUmasksPermissionsAndKeepsItsOwnAfter) {
  const auto modeOf = [&] {
    struct stat st {};
    return ::stat(QFile::encodeName(file(kJournal)).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
  };
  for (const mode_t mask : {mode_t(077), mode_t(002)}) {
    SCOPED_TRACE(mask);
    QFile::remove(file(kJournal));
    const mode_t was = ::umask(mask);
    const notes::PrintRecord a = record("36"), b = record("37");
    ASSERT_EQ(notes::PrintJournal::put(a), "");
    EXPECT_EQ(modeOf(), 0666 & ~mask);
    ASSERT_TRUE(QFile::setPermissions(file(kJournal), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_EQ(notes::PrintJournal::put(b), "");
    const QString aside = notes::PrintJournal::setAside({b});
    ::umask(was);
    EXPECT_NE(aside, "");
    EXPECT_EQ(modeOf(), 0640u);
    QFile::remove(aside);
  }
}

// A record reads back as it was put: texts with quotes, backslashes, line feeds and other control
// characters, characters beyond the basic plane; a text kept as null apart from an empty one; the
// plan's numbers and an added item's values.
TEST_F(PrintJournalTest, ARecordReadsBackAsItWasPut) {
  notes::PrintRecord r = record("36");
  const QString awkward = QString::fromUtf8("引号\"、反斜杠\\、换行\n、制表\t、\x01\x1f、😀、\xe2\x80\xa8");
  r.note.header.remark = awkward;
  r.note.lines[0].decider = QString();
  r.note.lines[1].decider = QStringLiteral("");
  r.note.lines[2].nameAndSpecification = awkward;
  r.note.extras.insert(QStringLiteral("Text7\""), awkward);
  r.plan.steps[0].newValue = 0.1 + 0.2;
  r.plan.steps[0].rowid = 9007199254740993;
  r.plan.steps[1].kind = notes::StockStep::Added;
  r.plan.steps[1].newRow = {QStringLiteral("A02"), 2.5, 7, QVariant()};
  r.plan.steps[1].newPrice = QStringLiteral("2.50");
  r.stage = notes::PrintRecord::Stage::Booked;
  ASSERT_EQ(notes::PrintJournal::put(r), "");
  ASSERT_EQ(notes::PrintJournal::noteJob(r.id, awkward, 12), "");
  QString why;
  const std::vector<notes::PrintRecord> read = readAs(contents(kJournal), &why);
  EXPECT_EQ(why, "");
  ASSERT_EQ(read.size(), 1u);
  const notes::PrintRecord& back = read[0];
  EXPECT_EQ(back.id, r.id);
  EXPECT_EQ(back.stage, notes::PrintRecord::Stage::Booked);
  EXPECT_EQ(back.queue, awkward);
  EXPECT_EQ(back.job, 12);
  EXPECT_EQ(back.note.header.remark, awkward);
  EXPECT_EQ(back.note.header.number, "36");
  EXPECT_TRUE(back.note.lines[0].decider.isNull());
  EXPECT_FALSE(back.note.lines[1].decider.isNull());
  EXPECT_EQ(back.note.lines[2].nameAndSpecification, awkward);
  EXPECT_EQ(back.note.extras, r.note.extras);
  ASSERT_EQ(back.plan.steps.size(), r.plan.steps.size());
  EXPECT_EQ(back.plan.steps[0].newValue, 0.1 + 0.2);
  EXPECT_EQ(back.plan.steps[0].rowid, 9007199254740993);
  EXPECT_EQ(back.plan.steps[1].kind, notes::StockStep::Added);
  // As Qt's JSON gives the values back.
  EXPECT_EQ(back.plan.steps[1].newRow, QJsonArray::fromVariantList(r.plan.steps[1].newRow).toVariantList());
  EXPECT_EQ(back.plan.steps[1].newPrice, "2.50");
  EXPECT_TRUE(back.plan.steps[2].newPrice.isNull());
  EXPECT_EQ(back.plan.steps[4].newStock, 95);
}

// A traced sequence of journal writes (two notes at a time, their jobs, booked, removed, a
// compaction, a record added after it), and every state a power cut can leave at each of them:
// a record whose removal was on the disk never comes back, a record whose print may have begun
// (its put returned) is never lost while it is not removed, nor the job noted for it; a journal
// read only in part is set aside keeping what was read. Lines are only ever added to the file.
TEST_F(PrintJournalTest, EveryStateAPowerCutCanLeaveKeepsWhatItMust) {
  const notes::PrintRecord a = record("36"), b = record("37"), c = record("38"), d = record("39"),
                           e = record("40");
  struct Step {
    const notes::PrintRecord* r;
    enum { Put, Job, Booked, Removed } what;
    bool compacts = false;
  };
  const std::vector<Step> steps{
      {&a, Step::Put},     {&a, Step::Job},    {&b, Step::Put},           {&a, Step::Booked},
      {&a, Step::Removed}, {&b, Step::Job},    {&b, Step::Booked},        {&b, Step::Removed},
      {&c, Step::Put},     {&c, Step::Job},    {&d, Step::Put, true},     {&c, Step::Booked},
      {&c, Step::Removed}, {&d, Step::Job},    {&d, Step::Removed},       {&e, Step::Put},
  };
  const auto jobOf = [&](const notes::PrintRecord* r) { return int(r->note.header.number.toInt()); };
  // The versions: before the first write (no file), then after each.
  std::vector<Version> versions{now()};
  std::vector<bool> synced;
  for (const Step& s : steps) {
    const Version v = written(versions.back(), s.compacts, [&] {
      switch (s.what) {
        case Step::Put: return notes::PrintJournal::put(*s.r);
        case Step::Job: return notes::PrintJournal::noteJob(s.r->id, "queue", jobOf(s.r));
        case Step::Booked: return notes::PrintJournal::markBooked(s.r->id);
        case Step::Removed: break;
      }
      return notes::PrintJournal::remove(s.r->id);
    });
    // A write either adds after the last line (where there were zeros, or nothing) or puts a new
    // file in the old one's place.
    if (v.inode == versions.back().inode) {
      const QByteArray& was = versions.back().bytes;
      const qsizetype lines = was.lastIndexOf('\n') + 1;
      EXPECT_TRUE(v.bytes.startsWith(was.left(lines)) && was.mid(lines).count('\0') == was.size() - lines)
          << "bytes that held a line written over at step " << versions.size();
    }
    EXPECT_EQ(v.inode != versions.back().inode && !versions.back().bytes.isEmpty(), s.compacts);
    versions.push_back(v);
    // On the disk when it returns: a put and a job, a new file renamed into place.
    synced.push_back(s.what == Step::Put || s.what == Step::Job || v.inode != versions[versions.size() - 2].inode);
  }
  size_t states = 0, partial = 0;
  size_t durable = 0;  // the last version on the disk before the write cut
  for (size_t k = 1; k < versions.size(); ++k) {
    SCOPED_TRACE("cut at step " + std::to_string(k));
    // The write of step k cut anywhere, or with a new file in place where it renames one.
    std::vector<QByteArray> cut = tornStates(versions, durable, versions[k].inode == versions[k - 1].inode ? k : k - 1);
    if (versions[k].inode != versions[k - 1].inode) cut.push_back(versions[k].bytes);
    for (const QByteArray& bytes : cut) {
      ++states;
      QString why;
      const std::vector<notes::PrintRecord> records = readAs(bytes, &why);
      std::map<QString, const notes::PrintRecord*> read;
      for (const notes::PrintRecord& r : records) read[r.id] = &r;
      for (const notes::PrintRecord* r : {&a, &b, &c, &d, &e}) {
        // The steps of r before step k (done), and the one of step k.
        size_t putAt = 0, jobAt = 0, removedAt = 0;
        for (size_t i = 1; i <= steps.size(); ++i) {
          if (steps[i - 1].r != r) continue;
          if (steps[i - 1].what == Step::Put) putAt = i;
          if (steps[i - 1].what == Step::Job) jobAt = i;
          if (steps[i - 1].what == Step::Removed) removedAt = i;
        }
        const bool there = read.count(r->id) > 0;
        const std::string name = r->note.header.number.toStdString();
        if (removedAt && removedAt <= durable) {
          EXPECT_FALSE(there) << "a removed record back: №" << name << " in\n" << bytes.toStdString();
        } else if (putAt < k && !(removedAt && removedAt <= k)) {
          ASSERT_TRUE(there) << "a record lost: №" << name << " (" << why.toStdString() << ") in\n"
                             << bytes.toStdString();
          if (jobAt && jobAt < k) {
            EXPECT_EQ(read[r->id]->job, jobOf(r)) << "its job lost: №" << name;
          }
          EXPECT_EQ(read[r->id]->note.lines.size(), 5u);
        }
      }
      if (why.isEmpty()) continue;
      // Read in part: set aside, and what was read kept in a new journal that takes records.
      ++partial;
      const QString aside = notes::PrintJournal::setAside(records);
      ASSERT_NE(aside, "");
      EXPECT_EQ(contents(QFileInfo(aside).fileName()), bytes);
      QString again;
      EXPECT_EQ(notes::PrintJournal::records(&again).size(), records.size());
      EXPECT_EQ(again, "");
      EXPECT_EQ(notes::PrintJournal::put(e), "");
      EXPECT_EQ(notes::PrintJournal::records().size(), records.size() + (read.count(e.id) ? 0 : 1));
      QFile::remove(aside);
    }
    if (synced[k - 1]) durable = k;
  }
  // The sequence reached the states it is about.
  EXPECT_GT(partial, 0u);
  RecordProperty("states", int(states));
  RecordProperty("read_in_part", int(partial));
}

// What the clerk is to do to a paper, kept with the change that settles its record: a traced
// sequence (a record dropped with a notice, one booked under another number with a notice, the
// first seen, the file written anew, the second record removed, then seen), and every state a
// power cut can leave at each write. A notice whose write returned is read in every state until
// its "seen" was written, after the record's removal too and across the file written anew; one
// seen on the disk never comes back; a file read in part is set aside keeping its notices.
TEST_F(PrintJournalTest, ANoticeIsKeptUntilSeenInEveryStateAPowerCutCanLeave) {
  const notes::PrintRecord a = record("36"), c = record("38");
  notes::PrintRecord b = record("37");
  b.paperNumber = "36";
  struct Step {
    const notes::PrintRecord* r;
    enum { Put, Job, DroppedWithNotice, BookedWithNotice, Removed, Seen } what;
    bool compacts = false;
  };
  const std::vector<Step> steps{
      {&a, Step::Put},  {&a, Step::Job},           {&a, Step::DroppedWithNotice}, {&b, Step::Put},
      {&b, Step::Job},  {&b, Step::BookedWithNotice}, {&a, Step::Seen},           {&c, Step::Put, true},
      {&b, Step::Removed}, {&b, Step::Seen},
  };
  const auto noticeOf = [](const notes::PrintRecord* r) { return QStringLiteral("请处理 №%1 的那张单").arg(r->number()); };
  std::vector<Version> versions{now()};
  std::vector<bool> synced;
  for (const Step& s : steps) {
    versions.push_back(written(versions.back(), s.compacts, [&] {
      switch (s.what) {
        case Step::Put: return notes::PrintJournal::put(*s.r);
        case Step::Job: return notes::PrintJournal::noteJob(s.r->id, "queue", 5);
        case Step::DroppedWithNotice: return notes::PrintJournal::remove(s.r->id, noticeOf(s.r));
        case Step::BookedWithNotice: return notes::PrintJournal::markBooked(s.r->id, noticeOf(s.r));
        case Step::Removed: return notes::PrintJournal::remove(s.r->id);
        case Step::Seen: break;
      }
      return notes::PrintJournal::seen(s.r->id);
    }));
    synced.push_back(s.what != Step::Removed && s.what != Step::Seen);
  }
  size_t durable = 0, partial = 0;
  for (size_t k = 1; k < versions.size(); ++k) {
    SCOPED_TRACE("cut at step " + std::to_string(k));
    std::vector<QByteArray> cut = tornStates(versions, durable, versions[k].inode == versions[k - 1].inode ? k : k - 1);
    if (versions[k].inode != versions[k - 1].inode) cut.push_back(versions[k].bytes);
    for (const QByteArray& bytes : cut) {
      QString why;
      const std::vector<notes::PrintRecord> records = readAs(bytes, &why);
      const std::vector<notes::PaperNotice> notices = notes::PrintJournal::notices();
      for (const notes::PrintRecord* r : {&a, static_cast<const notes::PrintRecord*>(&b)}) {
        size_t keptAt = 0, seenAt = 0;
        for (size_t i = 1; i <= steps.size(); ++i) {
          if (steps[i - 1].r != r) continue;
          if (steps[i - 1].what == Step::DroppedWithNotice || steps[i - 1].what == Step::BookedWithNotice) keptAt = i;
          if (steps[i - 1].what == Step::Seen) seenAt = i;
        }
        const auto it = std::find_if(notices.begin(), notices.end(), [r](const notes::PaperNotice& n) { return n.id == r->id; });
        if (seenAt <= durable) {
          EXPECT_TRUE(it == notices.end()) << "a notice seen came back: №" << r->number().toStdString();
        } else if (keptAt < k && seenAt > k) {
          ASSERT_TRUE(it != notices.end()) << "a notice lost: №" << r->number().toStdString() << " (" << why.toStdString()
                                           << ") in\n" << bytes.toStdString();
          EXPECT_EQ(it->text, noticeOf(r));
        }
      }
      for (const notes::PrintRecord& r : records) {
        if (r.id == b.id) EXPECT_EQ(r.paperNumber, "36");
      }
      if (why.isEmpty()) continue;
      ++partial;
      const QString aside = notes::PrintJournal::setAside(records, notices);
      ASSERT_NE(aside, "");
      EXPECT_EQ(notes::PrintJournal::notices().size(), notices.size());
      QFile::remove(aside);
    }
    if (synced[k - 1] || versions[k].inode != versions[k - 1].inode) durable = k;
  }
  EXPECT_GT(partial, 0u);
}

}  // namespace

namespace {

// A notice written into the file by another hand: one as long as the program's is said again; one
// longer than any the program writes (a file grown by hand to megabytes) is no line of its own,
// told as damage and never put on the screen.
TEST_F(PrintJournalTest, ANoticeLongerThanAnyTheProgramWritesIsToldAsDamage) {
  const auto noticeLine = [](const QString& text) {
    return QByteArray("{\"change\":\"notice\",\"id\":\"x1\",\"notice\":\"") + text.toUtf8() + "\"}\n";
  };
  for (const auto& [length, kept] : std::vector<std::pair<int, bool>>{{200, true}, {4 * 1024 * 1024, false}}) {
    SCOPED_TRACE(length);
    QString why;
    readAs(noticeLine(QString(length, QLatin1Char('a'))), &why);
    EXPECT_EQ(notes::PrintJournal::notices().size(), kept ? 1u : 0u);
    EXPECT_EQ(why.isEmpty(), kept) << why.toStdString();
  }
}

}  // namespace

namespace {

// The record writes nothing it cannot read back. A notice longer than a notice line takes (one
// naming a customer pasted by mistake, 17,000 characters long) is kept cut short, its end marked:
// the record's removal and the notice read back, never set aside as damage, at this start or the
// next. A record that would make the file larger than the program reads back is refused before
// anything is written, the file left as it was.
TEST_F(PrintJournalTest, NothingIsWrittenThatCannotBeReadBack) {
  const QString longText(17000, u'张');
  const notes::PrintRecord a = record("36");
  ASSERT_EQ(notes::PrintJournal::put(a), "");
  const QString notice = "如果打印机之后仍打印出送货单 №36（客户：" + longText + "），那张作废，请丢掉。";
  ASSERT_EQ(notes::PrintJournal::remove(a.id, notice), "");
  for (const bool fromTheDisk : {false, true}) {
    SCOPED_TRACE(fromTheDisk ? "read again from the disk" : "as written");
    if (fromTheDisk) readAs(contents(kJournal), nullptr);
    QString why;
    EXPECT_TRUE(notes::PrintJournal::records(&why).empty());
    EXPECT_EQ(why, "");
    const std::vector<notes::PaperNotice> kept = notes::PrintJournal::notices();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, a.id);
    EXPECT_TRUE(notice.startsWith(kept[0].text.chopped(1))) << kept[0].text.left(40).toStdString();
    EXPECT_TRUE(kept[0].text.endsWith(u'…'));
    EXPECT_LE(kept[0].text.size(), 16 * 1024);
  }
  ASSERT_EQ(notes::PrintJournal::seen(a.id), "");

  notes::PrintRecord huge = record("37");
  huge.note.header.customer = QString(9 << 20, QLatin1Char('x'));
  const QByteArray before = contents(kJournal);
  const QString why = notes::PrintJournal::put(huge);
  EXPECT_TRUE(why.contains("大于程序能读回的8 MB")) << why.left(200).toStdString();
  EXPECT_EQ(contents(kJournal), before);
  QString readWhy;
  EXPECT_TRUE(notes::PrintJournal::records(&readWhy).empty());
  EXPECT_EQ(readWhy, "");
  EXPECT_TRUE(notes::PrintJournal::notices().empty());
}

}  // namespace
