#include "notes/kind_check.h"

#include <map>

#include "platform/ui/form.h"

namespace notes {

void KindControls::owns(const QString& name, const QString& role) { uses_.push_back({name, role, true}); }

void KindControls::owns(const std::optional<QString>& name, const QString& role) {
  if (name) owns(*name, role);
}

void KindControls::refers(const QString& name, const QString& role) {
  uses_.push_back({name, role, false});
}

void KindControls::refers(const QStringList& names, const QString& role) {
  for (const QString& name : names) refers(name, role);
}

void KindControls::ownLines(const std::vector<LineBoxes>& lines) {
  const char* columns[] = {"item number", "name", "unit", "quantity", "unit price", "amount", "remark"};
  for (size_t k = 0; k < lines.size(); ++k) {
    const LineBoxes& line = lines[k];
    const QString role = QStringLiteral("line %1 ").arg(k + 1);
    if (!line.picker.isEmpty()) owns(line.picker, role + QStringLiteral("picker"));
    const QStringList visible = line.visible();
    for (int c = 0; c < visible.size(); ++c) owns(visible[c], role + QString::fromLatin1(columns[c]));
    for (const QString& hidden : line.hidden()) owns(hidden, role + QStringLiteral("hidden"));
    refers(line.decidingBox(), role + QStringLiteral("deciding box"));
  }
}

QStringList KindControls::missing(const ui::Form& built) const {
  QStringList missing;
  for (const Use& use : uses_) {
    if (!built.control(use.name) && !missing.contains(use.name)) missing << use.name;
  }
  return missing;
}

std::vector<KindControls::TwoRoles> KindControls::inTwoRoles() const {
  std::map<QString, QString> roles;
  std::vector<TwoRoles> twice;
  for (const Use& use : uses_) {
    if (!use.owns) continue;
    auto [it, added] = roles.emplace(use.name, use.role);
    if (!added && it->second != use.role) twice.push_back({use.name, it->second, use.role});
  }
  return twice;
}

}  // namespace notes
