// The print settings of the note forms: what an unset, empty or non-numeric value means when a
// note is printed or the settings page shows it, the 14 keys as a Save writes them, and every
// kind's settings tab from the file to its boxes, through 修改 and 保存 back to the file and into
// the next form that reads the same keys.
#include <QFile>
#include <functional>

#include "note_test_support.h"
#include "notes/delivery/ckddy.h"
#include "notes/delivery/ckpk.h"
#include "notes/delivery/stjyx2.h"
#include "notes/preprinted/stjyx6.h"
#include "notes/print_settings.h"
#include "notes/stockin/ckpy.h"
#include "notes/stockin/rkddy.h"
#include "notes/stockin/rkddy2.h"
#include "platform/ini/inifile.h"
#include "support/test_support.h"
#include "ten_line_note.h"

namespace {

using note_testing::click;
using notes::PrintSettings;
namespace setting = notes::setting;

class PrintSettingsTest : public testing_support::AppFolderTest {};

// Settings as a file holds them; nullptr: the key is missing.
PrintSettings withValue(const QString& suffix, const char* value) {
  PrintSettings s(notes::noteSettingsSet("tjyx8.ini", "gs4"));
  if (value) s.setRaw(suffix, QString::fromUtf8(value));
  return s;
}

TEST_F(PrintSettingsTest, TheCompanyNameSizeFallsBackTo12) {
  const struct {
    const char* stored;
    double size;
  } cases[] = {{nullptr, 12}, {"gs4text110", 12}, {"", 12},    {"abc", 12}, {"0", 12},
               {"-3", 12},    {"14", 14},         {"13", 13}, {"48", 48},  {"10.5", 10.5}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(withValue(setting::kCompanySize, c.stored).fontSize(setting::kCompanySize),
                     c.size)
        << (c.stored ? c.stored : "(missing)");
  }
}

TEST_F(PrintSettingsTest, OffsetsAreStoredInTwipsAndShownInMillimetres) {
  const struct {
    const char* typed;
    const char* stored;
  } saved[] = {{"10", "570"}, {"-2.5", "-142.5"}, {"1.1", "62.7"},
               {"", "0"},     {"abc", "0"},       {"10mm", "570"}};
  for (const auto& c : saved) {
    EXPECT_EQ(PrintSettings::twipsFromMillimetres(QString::fromUtf8(c.typed)),
              QString::fromUtf8(c.stored))
        << c.typed;
  }
  const struct {
    const char* stored;
    const char* shown;
    double twips;
  } shown[] = {{nullptr, "0", 0},       {"gs4text35", "0", 0},
               {"570", "10", 570},      {"-285", "-5", -285},
               {"100", "1.75438596491228", 100}, {"62.7", "1.1", 62.7},
               {"abc", "0", 0},         {"28.5", "0.5", 28.5}};
  for (const auto& c : shown) {
    const PrintSettings s = withValue(setting::kOffsetX, c.stored);
    const char* what = c.stored ? c.stored : "(missing)";
    EXPECT_EQ(s.millimetres(setting::kOffsetX), QString::fromUtf8(c.shown)) << what;
    EXPECT_DOUBLE_EQ(s.twips(setting::kOffsetX), c.twips) << what;
  }
}

TEST_F(PrintSettingsTest, ASaveWritesAllFourteenKeysAndTheNextLoadReadsThem) {
  const notes::SettingsSet set = notes::noteSettingsSet("tjyx8.ini", "gs4");
  ASSERT_EQ(set.suffixes().size(), 14);
  PrintSettings loaded = notes::LoadPrintSettings(set);  // no file yet
  for (const QString& suffix : set.suffixes()) {
    EXPECT_FALSE(loaded.isSet(suffix)) << suffix.toStdString();
    EXPECT_EQ(loaded.text(suffix), "");
  }
  loaded.setRaw(setting::kOffsetX, "570");
  loaded.setRaw(setting::kContentOne, "");  // set, and empty
  loaded.setRaw(setting::kRemark, "货物当面点清");
  ASSERT_TRUE(notes::SavePrintSettings(loaded));

  QFile stored(file("tjyx8.ini"));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(stored.readAll());
  EXPECT_TRUE(written.contains("[MyApp]"));
  for (const QString& suffix : set.suffixes())
    EXPECT_TRUE(written.contains("gs4" + suffix + "=")) << suffix.toStdString();

  const PrintSettings again = notes::LoadPrintSettings(set);
  EXPECT_DOUBLE_EQ(again.twips(setting::kOffsetX), 570);
  EXPECT_TRUE(again.isSet(setting::kContentOne));
  EXPECT_EQ(again.text(setting::kContentOne), "");
  EXPECT_EQ(again.text(setting::kRemark), "货物当面点清");
  EXPECT_FALSE(again.isSet(setting::kOffsetY));  // written as its own name: still not set
}

// --- the round trip of every kind's settings tab ----------------------------------------------

using Texts = std::vector<std::pair<const char*, const char*>>;  // (box or key, text)
using Opener = std::function<notes::NoteForm&()>;

struct Reopened {
  const char* form;
  Opener open;
  Texts shown;  // boxes as the form shows them once loaded
};

// A kind as the table names it: how its form opens, and its settings set.
struct KindUnderTest {
  Opener open;
  notes::SettingsSet set;
};

struct RoundTrip {
  const char* form;
  KindUnderTest kind;
  Texts before;      // keys the file holds before the form opens
  Texts shown;       // boxes as the form shows them once loaded
  QStringList carried;  // boxes that hold a setting, hidden
  Texts typed;       // typed after 修改
  const char* maker;    // the maker option clicked after 修改 (nullptr: none)
  Texts afterSave;   // boxes after 保存
  Texts stored;      // keys as the file holds them after 保存
  std::vector<Reopened> reopened;
};

class SettingsRoundTrip : public note_testing::NoteFormTest {
 protected:
  template <class F>
  Opener opener() {
    return [this]() -> notes::NoteForm& { return shown<F>(); };
  }
  template <class F>
  KindUnderTest kind() {
    return {opener<F>(), F::configuration().settings};
  }
  static void close(notes::NoteForm& f) {
    f.unload();
    testing_support::settle();
  }
  void expectShown(const notes::NoteForm& f, const Texts& boxes) {
    for (auto [box, text] : boxes) EXPECT_EQ(f.text(box).toStdString(), text) << box;
    // The maker options show no choice; the flag box holds it.
    EXPECT_FALSE(f.isChecked("Option1"));
    EXPECT_FALSE(f.isChecked("Option2"));
  }
  // The keys of the file's section, in the file's order.
  QStringList keysIn(const QString& name) {
    QFile ini(file(name));
    if (!ini.open(QIODevice::ReadOnly)) return {};
    QStringList keys;
    for (const QString& line : QString::fromUtf8(ini.readAll()).split('\n')) {
      if (line.contains('=')) keys << line.section('=', 0, 0).trimmed();
    }
    return keys;
  }
};

// Each kind: what the file holds shows in the boxes (offsets in millimetres, a text not set
// empty, a carried text as stored); 修改 opens exactly the editable boxes and 保存 closes them
// again, showing what it stored as a fresh load shows it; 保存 writes every key the set writes, each once, after the keys the file held and no key
// the set only reads, offsets in twips; the default remark goes into the note where the set says
// so; the next form over the same keys shows what was saved.
TEST_F(SettingsRoundTrip, EveryKindShowsSavesAndReadsBackItsSettings) {
  const RoundTrip cases[] = {
      {"ckddy", kind<notes::Ckddy>(),
       {{"gs4text41", "内容甲"}},
       {{"Text51", "内容甲"}, {"Text52", "0"}, {"Text33", "0"}, {"Text34", "0"}},
       {"Text51", "Text54"},
       {{"Text33", "10"}, {"Text34", "-1.5"}, {"Text52", "abc"}, {"Combo1", "16"},
        {"Text48", "盘点无误"}},
       "Option1",
       {{"Text36", "盘点无误"}},
       {{"gs4text35", "570"}, {"gs4text39", "-85.5"}, {"gs4text68", "0"}, {"gs4text110", "16"},
        {"gs4text37", "1"}, {"gs4text36", "盘点无误"}, {"gs4text41", "内容甲"},
        {"gs4text43", "gs4text43"}, {"gs4text105", "gs4text105"}},
       {{"stjyx2", opener<notes::Stjyx2>(),
         {{"Text33", "10"}, {"Text34", "-1.5"}, {"Combo1", "16"}, {"gs4Text41", "内容甲"},
          {"Text36", "盘点无误"}}},
        {"ckpk", opener<notes::Ckpk>(),
         {{"Text33", "10"}, {"Text48", "盘点无误"}, {"Text36", "盘点无误"}}}}},
      {"stjyx2", kind<notes::Stjyx2>(),
       {},
       {{"Text52", "0"}, {"Text33", "0"}, {"Text34", "0"}, {"Text51", ""}, {"Text54", ""},
        {"Text48", ""}, {"Combo1", ""}, {"gs4Text41", ""}, {"Text36", ""}},
       {},
       {{"Text33", "10"}, {"Text34", "-2.5"}, {"Text52", "1.1"}, {"Combo1", "14"},
        {"Text51", "内容甲"}, {"Text54", "内容乙"}, {"Text48", "货物当面点清"}},
       "Option2",
       {{"Text36", "货物当面点清"}, {"gs4Text41", "内容甲"}, {"Text33", "10"}},
       {{"gs4text35", "570"}, {"gs4text39", "-142.5"}, {"gs4text68", "62.7"},
        {"gs4text110", "14"}, {"gs4text37", "0"}, {"gs4text41", "内容甲"},
        {"gs4text43", "内容乙"}, {"gs4text36", "货物当面点清"}, {"gs4text44", ""},
        {"gs4text105", ""}},
       {{"stjyx2", opener<notes::Stjyx2>(),
         {{"Text33", "10"}, {"Text34", "-2.5"}, {"Text52", "1.1"}, {"Combo1", "14"},
          {"gs4Text43", "内容乙"}, {"Text36", "货物当面点清"}}}}},
      {"rkddy", kind<notes::Rkddy>(),
       {},
       {{"Text52", "0"}, {"Text33", "0"}, {"Text34", "0"}, {"Combo1", ""}, {"Text48", ""},
        {"Text36", ""}},
       {},
       {{"Text52", "1.5"}, {"Text33", "10"}, {"Text34", "-2.5"}, {"Combo1", "abc"},
        {"Text48", "入库备注"}},
       nullptr,
       {{"Text36", "入库备注"}},
       {{"gs4text110", "abc"}, {"gs4text68", "85.5"}, {"gs4text35", "570"},
        {"gs4text39", "-142.5"}, {"gs4text36", "入库备注"}, {"gs4text37", "gs4text37"}},
       {{"rkddy", opener<notes::Rkddy>(),
         {{"Text52", "1.5"}, {"Text33", "10"}, {"Text34", "-2.5"}, {"Combo1", "abc"},
          {"Text36", "入库备注"}}}}},
      // The gain note writes the shared gs4 set only, its free texts as read; the stock-in note
      // beside it keeps its own keys.
      {"ckpy", kind<notes::Ckpy>(),
       {{"rkddy2text35", "570"}, {"rkddy2text36", "入库备注"}, {"gs4text39", "-285"},
        {"gs4text41", "内容一"}},
       {{"Text33", "0"}, {"Text34", "-5"}, {"Text51", "内容一"}, {"Text36", ""}},
       {"Text51", "Text54"},
       {{"Text33", "5"}},
       "Option2",
       {{"Text36", ""}},
       {{"gs4text35", "285"}, {"gs4text39", "-285"}, {"gs4text37", "0"}, {"gs4text41", "内容一"},
        {"gs4text43", "gs4text43"}, {"rkddy2text35", "570"}, {"rkddy2text37", "rkddy2text37"}},
       {{"rkddy2", opener<notes::Rkddy2>(), {{"Text33", "10"}, {"Text36", "入库备注"}}}}},
      // Offsets without a prefix; a save puts nothing into the note.
      {"stjyx6", kind<notes::Stjyx6>(),
       {{"text57", "570"}, {"text58", "598.5"}, {"text61", "-171"}, {"text94", "100"},
        {"text105", "1"}, {"text106", "货到付款"}},
       {{"Text33", "10"}, {"Text34", "10.5"}, {"Text5", "-3"}, {"Text39", "1.75438596491228"},
        {"Text1", "0"}, {"Text48", "货到付款"}, {"Text36", "货到付款"}},
       {},
       {{"Text33", "1"}, {"Text34", "12abc"}, {"Text4", ""}, {"Text5", "abc"}, {"Text37", "-0.5"},
        {"Text48", "新备注"}, {"Text36", "这张单的备注"}},
       "Option2",
       {{"Text36", "这张单的备注"}},
       {{"text57", "57"}, {"text58", "684"}, {"text60", "0"}, {"text61", "0"},
        {"text92", "-28.5"}, {"text94", "100"}, {"text97", "0"}, {"text105", "0"},
        {"text106", "新备注"}},
       {{"stjyx6", opener<notes::Stjyx6>(),
         {{"Text33", "1"}, {"Text34", "12"}, {"Text4", "0"}, {"Text5", "0"}, {"Text37", "-0.5"},
          {"Text48", "新备注"}, {"Text36", "新备注"}}}}},
      // A set with a key it only reads.
      {"tenline", kind<note_testing::TenLine>(),
       {},
       {{"Text33", "0"}, {"Text48", ""}},
       {},
       {{"Text33", "10"}, {"Text48", "货到付款"}},
       nullptr,
       {{"Text36", "货到付款"}},
       {{"gs2text35", "570"}, {"gs2text36", "货到付款"}, {"gs2text57", "gs2text57"}},
       {}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.form);
    const notes::SettingsSet& set = c.kind.set;
    // The kinds share files: each starts from the keys it names.
    QFile::remove(file(set.file));
    for (auto [key, value] : c.before) ini::write(set.file, "MyApp", key, QString::fromUtf8(value));
    notes::NoteForm& g = c.kind.open();
    expectShown(g, c.shown);
    for (const QString& box : c.carried) EXPECT_TRUE(g.control(box)->isHidden()) << box.toStdString();
    // The boxes 修改 opens: every setting's box the tab shows, and those the set names.
    QStringList editable = set.editableBoxes();
    for (const notes::Setting& s : set.settings) {
      if (s.box && !g.control(*s.box)->isHidden() && !editable.contains(*s.box)) editable << *s.box;
    }
    auto expectEnabled = [&](bool on) {
      for (const QString& box : editable) {
        EXPECT_EQ(g.control(box)->isEnabled(), on) << box.toStdString();
      }
    };
    expectEnabled(false);
    click(g, "Command10");
    expectEnabled(true);
    for (auto [box, text] : c.typed) g.setText(box, QString::fromUtf8(text));
    if (c.maker) click(g, c.maker);
    click(g, "Command11");
    EXPECT_TRUE(prompts_.messages().empty());
    expectEnabled(false);
    for (auto [box, text] : c.afterSave) EXPECT_EQ(g.text(box).toStdString(), text) << box;
    // The tab shows what was stored, as the form loaded afresh shows it ("abc" typed for an
    // offset: the 0 saved).
    std::vector<std::pair<QString, QString>> tab;
    for (const notes::Setting& s : set.settings) {
      if (s.box) tab.emplace_back(*s.box, g.text(*s.box));
    }

    for (auto [key, value] : c.stored) {
      EXPECT_EQ(ini::read(set.file, "Myapp", key, key).toStdString(), value) << key;
    }
    QStringList keys;
    for (auto [key, value] : c.before) keys << QString::fromUtf8(key);
    for (const notes::Setting& s : set.settings) {
      if (s.written && !keys.contains(s.key)) keys << s.key;
    }
    EXPECT_EQ(keysIn(set.file), keys);
    close(g);
    notes::NoteForm& loaded = c.kind.open();
    for (const auto& [box, text] : tab) {
      EXPECT_EQ(text.toStdString(), loaded.text(box).toStdString()) << "after 保存: " << box.toStdString();
    }
    close(loaded);

    for (const Reopened& next : c.reopened) {
      SCOPED_TRACE(next.form);
      notes::NoteForm& h = next.open();
      expectShown(h, next.shown);
      close(h);
    }
  }
}

}  // namespace
