#pragma once
// The print settings of a note form: a set of keys in section MyApp of a settings file of the
// application folder, named by the set's prefix and a fixed suffix ("gs4" + "text35"); the note
// forms' set has 14 suffixes, a kind may name its own (the pre-printed note's 30 offsets).
//
// A key is read with its own name as the default, so a missing key, a missing file and a value
// equal to the key's name all mean "not set": an offset that is not set counts as 0, a text that
// is not set is empty wherever it is shown or printed. Offsets are typed in millimetres and stored
// as millimetres × 57, which is twips; they are shown again as the stored value ÷ 57, unrounded.
#include <QHash>
#include <QString>
#include <QStringList>

namespace notes {

// The 14 suffixes, in the order in which the forms read and write them.
const QStringList& printSettingSuffixes();

// Suffixes by role.
namespace setting {
inline const QString kCompanySize = QStringLiteral("text110");   // font size of the company name
inline const QString kContentOne = QStringLiteral("text41");     // content line one
inline const QString kContentTwo = QStringLiteral("text43");     // content line two
inline const QString kCompanyOffset = QStringLiteral("text68");  // company name, left/right (twips)
inline const QString kOffsetX = QStringLiteral("text35");        // whole print, left/right (twips)
inline const QString kOffsetY = QStringLiteral("text39");        // whole print, up/down (twips)
inline const QString kRemark = QStringLiteral("text36");         // default remark
inline const QString kMaker = QStringLiteral("text37");          // maker choice "1" / "0"
}  // namespace setting

// The size of the company name when its setting is not set or does not read as a size.
inline constexpr double kDefaultCompanySize = 12;

class PrintSettings {
 public:
  PrintSettings(QString fileName, QString prefix,
                QStringList suffixes = printSettingSuffixes());

  QString fileName() const { return file_; }
  QString prefix() const { return prefix_; }
  const QStringList& suffixes() const { return suffixes_; }
  // The key of a suffix, in lower case as written to the file ("gs4text35").
  QString key(const QString& suffix) const { return prefix_ + suffix; }

  // The value as held: the text read or last set, or the key's own name when not set.
  QString raw(const QString& suffix) const;
  void setRaw(const QString& suffix, const QString& value);
  bool isSet(const QString& suffix) const { return raw(suffix) != key(suffix); }

  // A text setting: empty when not set.
  QString text(const QString& suffix) const;
  // An offset in twips: its leading number, 0 when not set.
  double twips(const QString& suffix) const;
  // An offset as shown on a settings page: twips ÷ 57 as plain decimal text ("0" when not set).
  QString millimetres(const QString& suffix) const;
  // A font size in points; `fallback` when not set, not a number, or not above 0.
  double fontSize(const QString& suffix, double fallback = kDefaultCompanySize) const;

  // What a Save stores for an offset typed in millimetres: the typed number × 57 as plain
  // decimal text ("10" → "570", "-2.5" → "-142.5", "" or "abc" → "0").
  static QString twipsFromMillimetres(const QString& typed);

 private:
  QString file_, prefix_;
  QStringList suffixes_;
  QHash<QString, QString> values_;  // by suffix; missing means not set
};

// Reads the keys of the set (by default the 14 suffixes) from section "Myapp" of the file.
PrintSettings LoadPrintSettings(const QString& fileName, const QString& prefix,
                                const QStringList& suffixes = printSettingSuffixes());
// Writes the keys of the set to section "MyApp" of the file, each from its held value (a key that is not
// set is written as its own name), all at once: false when the write failed, and the file then
// holds what it held before.
bool SavePrintSettings(const PrintSettings& settings);

}  // namespace notes
