#pragma once
// The print settings of a note form: a set of keys in section MyApp of a settings file of the
// application folder, named by the set's prefix and a suffix (gs4text35). A settings set
// (SettingsSet) is the one table of a kind's keys: each key in full with its box, its kind
// (offset, text, size, flag), whether Save writes it and whether 修改 opens its box; loading,
// the editable boxes and Save all come from it, and a settings tab places each box by its key
// (settingBox). Pages and the form name keys by their suffix under the set's prefix.
//
// A key is read with its own name as the default, so a missing key, a missing file and a value
// equal to the key's name all mean "not set": an offset that is not set counts as 0, a text that
// is not set is empty wherever it is shown or printed. Offsets are typed in millimetres and stored
// as millimetres × 57, which is twips; they are shown again as the stored value ÷ 57, unrounded.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace notes {

// The suffixes of the shared note set by role: each key of the set is written here once, and the
// set's rows (noteSettingsSet), the pages and the reprints name it by its role.
namespace setting {
inline const QString kCompanySize = QStringLiteral("text110");   // font size of the company name
inline const QString kContentOne = QStringLiteral("text41");     // content line one
inline const QString kContentTwo = QStringLiteral("text43");     // content line two
// Six free texts, kept by the set and printed beside the content lines by the reprint of format
// two (their boxes hidden on every settings tab).
inline const QString kFreeTexts[] = {QStringLiteral("text44"), QStringLiteral("text45"),
                                     QStringLiteral("text46"), QStringLiteral("text63"),
                                     QStringLiteral("text47"), QStringLiteral("text105")};
inline const QString kCompanyOffset = QStringLiteral("text68");  // company name, left/right (twips)
inline const QString kOffsetX = QStringLiteral("text35");        // whole print, left/right (twips)
inline const QString kOffsetY = QStringLiteral("text39");        // whole print, up/down (twips)
inline const QString kRemark = QStringLiteral("text36");         // default remark
inline const QString kMaker = QStringLiteral("text37");          // maker choice "1" / "0"
}  // namespace setting

// The size of the company name when its setting is not set or does not read as a size.
inline constexpr double kDefaultCompanySize = 12;

// One key of a settings set: the one row from which its box is filled at load, opened by 修改
// and written by 保存. Every field is named where a setting is made.
struct Setting {
  enum class Kind {
    Offset,  // twips in the file, millimetres in its box
    Text,    // a text: empty when not set, unless its box carries it as stored
    Size,    // a font size in points
    Flag,    // "1" / "0", held as stored
  };
  QString key;                 // in full, as in the file ("gs4text35")
  std::optional<QString> box;  // its box on the form; none: read for the page only
  Kind kind;
  bool written;                // Save writes it from its box
  // A text whose box holds it as stored, one that is not set keeping its key's name: a box that
  // only carries the text from the load to the save, so that a save writes back what the file
  // held.
  bool asStored;
  bool editable;               // 修改 enables its box, 保存 and activation disable it
};

struct SettingsSet {
  QString file;    // "tjyx8.ini"
  QString prefix;  // what the keys begin with ("gs4"); the pages name keys by what follows it
  std::vector<Setting> settings;
  // The default remark's suffix: the note's remark box is filled from it (none: no default).
  std::optional<QString> remarkKey;
  // Boxes of the note page that show (and print) a text setting, as (box, suffix).
  std::vector<std::pair<QString, QString>> noteTexts;
  // Whether 保存 also puts what it saved into the note page (the default remark into the remark
  // box, the note texts into theirs); otherwise the note keeps its boxes and the next note takes
  // the new default remark. A set a form saves states it (the note form refuses one that does
  // not); a set only read leaves it unsaid.
  std::optional<bool> saveFillsNote;

  QString key(const QString& suffix) const { return prefix + suffix; }
  // The setting of a suffix; nullptr when the set has no such key.
  const Setting* find(const QString& suffix) const;
  // Those of `suffixes` the set has no setting of, in their order.
  QStringList missing(const QStringList& suffixes) const;
  // The box of a suffix's setting (empty when the set has no such key or it has no box).
  QString box(const QString& suffix) const;
  // The suffixes of every key, and of the keys Save writes.
  QStringList suffixes() const;
  QStringList writtenSuffixes() const;
  // The boxes 修改 enables, in the set's order.
  QStringList editableBoxes() const;
  // The same set with only the keys of `suffixes` (in the set's order).
  SettingsSet only(const QStringList& suffixes) const;
  // The same keys read for a page only: no box, nothing written.
  SettingsSet readOnly() const;
};

// The 14-key set of `prefix` in `file`, every key written, with their boxes: Combo1 size,
// Text52/Text33/Text34 offsets, Text51/Text54 content lines, Text55/56/59/60/61/64 free texts,
// Text48 default remark, Text74 maker flag; 修改 opens every box but the maker flag's. Where
// `carriesTexts`, the content lines and free texts are held as stored (see Setting::asStored).
// 保存 fills the note page (saveFillsNote).
SettingsSet noteSettingsSet(const QString& file, const QString& prefix, bool carriesTexts = false);

class PrintSettings {
 public:
  // The keys of `set`, of which Save writes the written ones.
  explicit PrintSettings(const SettingsSet& set);

  QString fileName() const { return file_; }
  QString prefix() const { return prefix_; }
  const QStringList& suffixes() const { return suffixes_; }
  const QStringList& writtenSuffixes() const { return written_; }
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
  QStringList suffixes_, written_;
  QHash<QString, QString> values_;  // by suffix; missing means not set
};

// Reads the keys of the set from section "Myapp" of the file.
PrintSettings LoadPrintSettings(const SettingsSet& set);
// Writes the written keys of the set to section "MyApp" of the file, each from its held value (a
// key that is not set is written as its own name), all at once: false when the write failed, and
// the file then holds what it held before, unless `heldUnconfirmed` is set: it holds the new
// values, and only the disk did not confirm them; `why` (when given) then holds the reason for the
// user (the value the file cannot keep, the system's reason, or that the disk did not confirm).
bool SavePrintSettings(const PrintSettings& settings, QString* why = nullptr, bool* heldUnconfirmed = nullptr);

}  // namespace notes
