// The print settings of the note forms: what an unset, empty or non-numeric value means when a
// note is printed or the settings page shows it, and the 14 keys as a Save writes them.
#include <QFile>

#include "notes/print_settings.h"
#include "support/test_support.h"

namespace {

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

}  // namespace
