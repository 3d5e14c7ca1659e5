#include "notes/print_settings.h"

#include "platform/ini/inifile.h"
#include "platform/numtext.h"

namespace notes {

const QStringList& printSettingSuffixes() {
  static const QStringList suffixes{"text110", "text41", "text43", "text44",  "text45",
                                    "text46",  "text63", "text47", "text105", "text68",
                                    "text35",  "text39", "text36", "text37"};
  return suffixes;
}

const Setting* SettingsSet::find(const QString& suffix) const {
  for (const Setting& s : settings) {
    if (s.key == key(suffix)) return &s;
  }
  return nullptr;
}

QStringList SettingsSet::suffixes() const {
  QStringList result;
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

SettingsSet noteSettingsSet(const QString& file, const QString& prefix, bool carriesTexts) {
  using K = Setting::Kind;
  const std::pair<const char*, std::pair<const char*, K>> rows[] = {
      {"text110", {"Combo1", K::Size}},  {"text41", {"Text51", K::Text}},
      {"text43", {"Text54", K::Text}},   {"text44", {"Text55", K::Text}},
      {"text45", {"Text56", K::Text}},   {"text46", {"Text59", K::Text}},
      {"text63", {"Text60", K::Text}},   {"text47", {"Text61", K::Text}},
      {"text105", {"Text64", K::Text}},  {"text68", {"Text52", K::Offset}},
      {"text35", {"Text33", K::Offset}}, {"text39", {"Text34", K::Offset}},
      {"text36", {"Text48", K::Text}},   {"text37", {"Text74", K::Flag}}};
  SettingsSet set;
  set.file = file;
  set.prefix = prefix;
  for (const auto& [suffix, boxAndKind] : rows) {
    const QString key = prefix + QString::fromLatin1(suffix);
    const bool freeText = boxAndKind.second == K::Text && key != set.key(setting::kRemark);
    set.settings.push_back({key, QString::fromLatin1(boxAndKind.first), boxAndKind.second, true,
                            carriesTexts && freeText});
  }
  set.remarkKey = setting::kRemark;
  set.editable = {"Text48", "Text51", "Text52", "Combo1", "Text64", "Text55", "Text56",
                  "Text59", "Text60", "Text54", "Text33", "Text34", "Text61"};
  return set;
}

SettingsSet readOnlySet(const QString& file, const QString& prefix, const QStringList& suffixes) {
  SettingsSet set;
  set.file = file;
  set.prefix = prefix;
  for (const QString& suffix : suffixes) {
    set.settings.push_back({prefix + suffix, std::nullopt, Setting::Kind::Text, false});
  }
  return set;
}

PrintSettings::PrintSettings(QString fileName, QString prefix, QStringList suffixes)
    : file_(std::move(fileName)),
      prefix_(std::move(prefix)),
      suffixes_(std::move(suffixes)),
      written_(suffixes_) {}

PrintSettings::PrintSettings(const SettingsSet& set)
    : file_(set.file),
      prefix_(set.prefix),
      suffixes_(set.suffixes()),
      written_(set.writtenSuffixes()) {}

QString PrintSettings::raw(const QString& suffix) const {
  auto it = values_.constFind(suffix);
  return it == values_.constEnd() ? key(suffix) : *it;
}

void PrintSettings::setRaw(const QString& suffix, const QString& value) { values_[suffix] = value; }

QString PrintSettings::text(const QString& suffix) const {
  return isSet(suffix) ? raw(suffix) : QString();
}

double PrintSettings::twips(const QString& suffix) const {
  return isSet(suffix) ? num::val(raw(suffix)) : 0.0;
}

QString PrintSettings::millimetres(const QString& suffix) const {
  return num::str(twips(suffix) / 57);
}

double PrintSettings::fontSize(const QString& suffix, double fallback) const {
  if (!isSet(suffix)) return fallback;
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
    settings.setRaw(suffix, ini::read(settings.fileName(), QStringLiteral("Myapp"), key, key));
  }
  return settings;
}
}  // namespace

PrintSettings LoadPrintSettings(const QString& fileName, const QString& prefix,
                                const QStringList& suffixes) {
  return load(PrintSettings(fileName, prefix, suffixes));
}

PrintSettings LoadPrintSettings(const SettingsSet& set) { return load(PrintSettings(set)); }

bool SavePrintSettings(const PrintSettings& settings, QString* why) {
  // One write of the whole set: the file takes every key or, on a failure, keeps what it held.
  ini::Entries entries;
  for (const QString& suffix : settings.writtenSuffixes()) {
    entries.emplace_back(settings.key(suffix), settings.raw(suffix));
  }
  return ini::write(settings.fileName(), QStringLiteral("MyApp"), entries, why);
}

}  // namespace notes
