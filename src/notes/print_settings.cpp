/*
 * Describes which keys a settings form keeps and carries their values between the file and memory.
 * A SettingsSet is the table; PrintSettings copies its suffix lists and holds the values, which
 * loading fills for every key and saving writes back for the written ones. Both rest on one
 * convention: a value equal to its key's full name means not set, and the typed readers check for
 * that before they convert.
 */
#include "notes/print_settings.h"

#include "platform/ini/inifile.h"
#include "platform/numtext.h"

namespace notes {

// The pointer leads into `settings`, so it holds only until that vector is changed or destroyed.
const Setting* SettingsSet::find(const QString& suffix) const {
  for (const Setting& s : settings) {
    if (s.key == key(suffix)) return &s;
  }
  return nullptr;
}

QStringList SettingsSet::missing(const QStringList& suffixes) const {
  QStringList result;
  for (const QString& suffix : suffixes) {
    if (!find(suffix)) result << suffix;
  }
  return result;
}

QStringList SettingsSet::suffixes() const {
  QStringList result;
  // The prefix is cut off by length without a check, so each key must begin with it: "gs4text35"
  // under "gs4" gives "text35".
  for (const Setting& s : settings) result << s.key.mid(prefix.size());
  return result;
}

QStringList SettingsSet::writtenSuffixes() const {
  QStringList result;
  for (const Setting& s : settings) {
    if (s.written) result << s.key.mid(prefix.size());
  }
  return result;
}

QString SettingsSet::box(const QString& suffix) const {
  const Setting* s = find(suffix);
  return s && s->box ? *s->box : QString();
}

QStringList SettingsSet::editableBoxes() const {
  QStringList result;
  for (const Setting& s : settings) {
    if (s.editable && s.box) result << *s.box;
  }
  return result;
}

// Only the rows are filtered; remarkKey, noteTexts and saveFillsNote stay as they were.
SettingsSet SettingsSet::only(const QStringList& kept) const {
  SettingsSet set = *this;
  std::erase_if(set.settings,
                [&](const Setting& s) { return !kept.contains(s.key.mid(prefix.size())); });
  return set;
}

SettingsSet SettingsSet::readOnly() const {
  SettingsSet set = *this;
  // Key and kind survive, so the values still load, but with `written` false a save made from this
  // set has no entries.
  for (Setting& s : set.settings) s = {s.key, std::nullopt, s.kind, false, false, false};
  set.noteTexts.clear();
  return set;
}

SettingsSet noteSettingsSet(const QString& file, const QString& prefix, bool carriesTexts) {
  using K = Setting::Kind;
  // In the order in which the file takes them.
  const struct {
    const QString& suffix;
    const char* box;
    K kind;
  } rows[] = {{setting::kCompanySize, "Combo1", K::Size},   {setting::kContentOne, "Text51", K::Text},
              {setting::kContentTwo, "Text54", K::Text},    {setting::kFreeTexts[0], "Text55", K::Text},
              {setting::kFreeTexts[1], "Text56", K::Text},  {setting::kFreeTexts[2], "Text59", K::Text},
              {setting::kFreeTexts[3], "Text60", K::Text},  {setting::kFreeTexts[4], "Text61", K::Text},
              {setting::kFreeTexts[5], "Text64", K::Text},  {setting::kCompanyOffset, "Text52", K::Offset},
              {setting::kOffsetX, "Text33", K::Offset},     {setting::kOffsetY, "Text34", K::Offset},
              {setting::kRemark, "Text48", K::Text},        {setting::kMaker, "Text74", K::Flag}};
  SettingsSet set;
  set.file = file;
  set.prefix = prefix;
  for (const auto& row : rows) {
    // Covers the two content lines as well as the six free texts. The remark is left out, so its
    // box is empty rather than showing the key's name when it is not set.
    const bool freeText = row.kind == K::Text && row.suffix != setting::kRemark;
    set.settings.push_back({set.key(row.suffix), QString::fromLatin1(row.box), row.kind, true,
                            carriesTexts && freeText, row.kind != K::Flag});
  }
  set.remarkKey = setting::kRemark;
  set.saveFillsNote = true;
  return set;
}

// No value is held yet, so every key counts as not set until load() or setRaw() gives it one.
PrintSettings::PrintSettings(const SettingsSet& set)
    : file_(set.file),
      prefix_(set.prefix),
      suffixes_(set.suffixes()),
      written_(set.writtenSuffixes()) {}

QString PrintSettings::raw(const QString& suffix) const {
  auto it = values_.constFind(suffix);
  return it == values_.constEnd() ? key(suffix) : *it;
}

// The suffix is not checked against the set: a value under one outside writtenSuffixes() is held
// but never saved.
void PrintSettings::setRaw(const QString& suffix, const QString& value) { values_[suffix] = value; }

QString PrintSettings::text(const QString& suffix) const {
  return isSet(suffix) ? raw(suffix) : QString();
}

double PrintSettings::twips(const QString& suffix) const {
  return isSet(suffix) ? num::val(raw(suffix)) : 0.0;
}

QString PrintSettings::millimetres(const QString& suffix) const {
  // A stored "-142.5" is shown as "-2.5".
  return num::str(twips(suffix) / 57);
}

double PrintSettings::fontSize(const QString& suffix, double fallback) const {
  if (!isSet(suffix)) return fallback;
  // Text without a leading number reads as 0, so it takes the fallback just as "0" or "-3" does.
  const double size = num::val(raw(suffix));
  return size > 0 ? size : fallback;
}

QString PrintSettings::twipsFromMillimetres(const QString& typed) {
  return num::str(num::val(typed) * 57);
}

namespace {
PrintSettings load(PrintSettings settings) {
  for (const QString& suffix : settings.suffixes()) {
    const QString key = settings.key(suffix);
    // The key is passed as its own default, so a missing one comes back as its name and isSet() is
    // false for it.
    settings.setRaw(suffix, ini::read(settings.fileName(), QStringLiteral("Myapp"), key, key));
  }
  return settings;
}
}  // namespace

PrintSettings LoadPrintSettings(const SettingsSet& set) { return load(PrintSettings(set)); }

bool SavePrintSettings(const PrintSettings& settings, QString* why, bool* heldUnconfirmed) {
  // One write of the whole set: the file takes every key or, on a failure, keeps what it held.
  ini::Entries entries;
  for (const QString& suffix : settings.writtenSuffixes()) {
    // raw() rather than text(), so a key that is not set goes out as its own name and reads as not
    // set again at the next load; an empty text would count as set.
    entries.emplace_back(settings.key(suffix), settings.raw(suffix));
  }
  return ini::write(settings.fileName(), QStringLiteral("MyApp"), entries, why, heldUnconfirmed);
}

}  // namespace notes
