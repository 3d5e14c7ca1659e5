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

PrintSettings::PrintSettings(QString fileName, QString prefix, QStringList suffixes)
    : file_(std::move(fileName)), prefix_(std::move(prefix)), suffixes_(std::move(suffixes)) {}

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

PrintSettings LoadPrintSettings(const QString& fileName, const QString& prefix,
                                const QStringList& suffixes) {
  PrintSettings settings(fileName, prefix, suffixes);
  for (const QString& suffix : suffixes) {
    const QString key = settings.key(suffix);
    settings.setRaw(suffix, ini::read(fileName, QStringLiteral("Myapp"), key, key));
  }
  return settings;
}

bool SavePrintSettings(const PrintSettings& settings) {
  // One write of the whole set: the file takes every key or, on a failure, keeps what it held.
  ini::Entries entries;
  for (const QString& suffix : settings.suffixes()) {
    entries.emplace_back(settings.key(suffix), settings.raw(suffix));
  }
  return ini::write(settings.fileName(), QStringLiteral("MyApp"), entries);
}

}  // namespace notes
